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
    // The output of step 0 is refused until the writers are dispatched.
    EXPECT_EQ(r.exit_code, 1) << r.output << r.errors;
    EXPECT_NE(r.output.find("***Start time steps\nError in OUTData: this build of pmx cannot "
                            "write the output requests of the .out file yet\n"),
              std::string::npos)
        << r.output;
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
