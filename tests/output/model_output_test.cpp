// The output request file in a whole run: read with the model, bound to
// the processes after they are created, and checked.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace
{
TEST(ModelOutput, RequestsAreReadBoundAndChecked)
{
    pmx_test::TempDir dir;
    const std::string model = std::string(PMX_TEST_DATA) + "/liquid_heat";
    for (const char* extension : {".pcs", ".msh", ".tim", ".mmp"})
        std::filesystem::copy_file(model + "/m" + extension, dir / (std::string("m") + extension));
    dir.Write("m.out",
              "#OUTPUT\n $NOD_VALUES\n  PRESSURE1\n  SATURATION1\n $PCS_TYPE\n  LIQUID_FLOW\n"
              " $DAT_TYPE\n  PVD\n"
              "#OUTPUT\n $NOD_VALUES\n  TEMPERATURE1\n"
              "#STOP\n");
    const ProgramResult r = pmx_test::RunPmxProgram({"m"}, "", dir.path());
    // The run writes the output of its start: the collection with the first
    // .vtu of the liquid flow, and the Tecplot domain file of the request
    // without process type.
    EXPECT_EQ(r.exit_code, 0) << r.output << r.errors;
    EXPECT_NE(r.output.find("***Start time steps\nData output: Domain\n"), std::string::npos)
        << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "m_LIQUID_FLOW0.vtu"));
    EXPECT_NE(pmx_test::ReadFile(dir / "m_LIQUID_FLOW.pvd").find("file=\"m_LIQUID_FLOW0.vtu\""),
              std::string::npos);
    EXPECT_EQ(pmx_test::ReadFile(dir / "m_domain_line.tec").rfind("VARIABLES  = \"X\",\"Y\",\"Z\", "
                                                                 "\"TEMPERATURE1\"\n",
                                                                 0),
              0u);
    const std::size_t read = r.output.find("OUTRead\n");
    const std::size_t checked = r.output.find(
        "Checking output data \n"
        "Warning - no PCS data for output variable SATURATION1 in DOMAIN \n"
        " Reducing output to variables with existing PCS-data \n");
    EXPECT_NE(read, std::string::npos) << r.output;
    EXPECT_NE(checked, std::string::npos) << r.output;
    EXPECT_LT(read, checked);
    // The second request names no process type and is bound to the only mesh.
    EXPECT_NE(r.errors.find("COutput::init(): trying to fetch process pointer using "
                            "msh_type_name ... \n failed\n"),
              std::string::npos)
        << r.errors;
}
}  // namespace
