// The Tecplot domain files: node files per element type, the element file,
// the PCON files, and what every Tecplot file shares (replacing, appending,
// an open failure).
#include <gtest/gtest.h>

#include <filesystem>

#include "control/base/step_state.h"
#include "mesh/mesh_list.h"
#include "output/tecplot_test_support.h"

namespace
{
using namespace tecplot_test;

class TecplotDomain : public TecplotModel
{
protected:
    // A groundwater flow on the mixed mesh: HEAD (old 0, new 1) and FLUX
    // (2); element values CONDUCTIVITY (0, 1), VOLUME (2, 3).
    void SetUp() override
    {
        TecplotModel::SetUp();
        ReadModel("#STOP\n", kMixedMesh);
        flow = &AddProcess(GROUNDWATER_FLOW, {"HEAD"}, {"FLUX"}, {"CONDUCTIVITY", "VOLUME"}, 7, 4);
        FillValues(*flow, 1);
    }
    // The coordinates of node n and the values given, as a node row.
    std::string NodeRow(long n, const std::vector<double>& values) const
    {
        const Mesh_Group::CNode& node = *mesh->node_list[n];
        std::vector<double> row = {node.x, node.y, node.z};
        row.insert(row.end(), values.begin(), values.end());
        return Row(row);
    }

    CNQProcess* flow = nullptr;
};

TEST_F(TecplotDomain, NodeFilePerElementType)
{
    COutput& o = Request(GROUNDWATER_FLOW, {"HEAD", "FLUX"});
    mesh->element_list[2]->mark = false;  // left out of the cells of its type
    o.NODWriteDOMDataTEC();

    std::string rows;
    for (long n = 0; n < 7; ++n) rows += NodeRow(n, {NodeValue(1, 1, n), NodeValue(1, 2, n)});
    const std::string header = "VARIABLES  = \"X\",\"Y\",\"Z\", \"HEAD\", \"FLUX\"\n";
    EXPECT_EQ(File("_domain_GROUNDWATER_FLOW_tri.tec"),
              header + "ZONE T=\"1.500000000000e+01s\", N=7, E=1, F=FEPOINT, ET=QUADRILATERAL\n" +
                  rows + "2  3  6  2  \n");
    EXPECT_EQ(File("_domain_GROUNDWATER_FLOW_quad.tec"),
              header + "ZONE T=\"1.500000000000e+01s\", N=7, E=1, F=FEPOINT, ET=QUADRILATERAL\n" +
                  rows + "1  2  5  4  \n");
    EXPECT_EQ(File("_domain_GROUNDWATER_FLOW_line.tec"),
              header + "ZONE T=\"1.500000000000e+01s\", N=7, E=1, F=FEPOINT, ET=QUADRILATERAL\n" +
                  rows + "3  7  7  3  \n");
    EXPECT_FALSE(std::filesystem::exists(base + "_domain_GROUNDWATER_FLOW_hex.tec"));
}

TEST_F(TecplotDomain, FileNames)
{
    struct Case
    {
        ProcessTypeId type;
        std::string msh_type, node_file, element_file;
    };
    const Case cases[] = {
        {GROUNDWATER_FLOW, "", "_domain_GROUNDWATER_FLOW_quad.tec", "_domain_ele_GROUNDWATER_FLOW.tec"},
        // The mesh type comes before the process type in node files, after
        // it in the element file.
        {GROUNDWATER_FLOW, "LIQUID_FLOW", "_domain_LIQUID_FLOW_GROUNDWATER_FLOW_quad.tec",
         "_domain_ele_GROUNDWATER_FLOW_LIQUID_FLOW.tec"},
        {INVALID_PROCESS, "", "_domain_quad.tec", "_domain_ele.tec"},
        // A one-letter mesh type stays out of the element file's name.
        {GROUNDWATER_FLOW, "M", "_domain_M_GROUNDWATER_FLOW_quad.tec",
         "_domain_ele_GROUNDWATER_FLOW.tec"},
    };
    for (const Case& c : cases)
    {
        COutput o;
        o.SetPcsType(c.type);
        o.msh_type_name = c.msh_type;
        o.nod_value_names = {"HEAD"};
        o.ele_value_names = {"CONDUCTIVITY"};
        o.file_base_name = base;
        o.mesh = mesh;
        o.NODWriteDOMDataTEC();
        o.WriteDomainElementValuesTEC();
        EXPECT_TRUE(std::filesystem::exists(base + c.node_file)) << c.node_file;
        EXPECT_TRUE(std::filesystem::exists(base + c.element_file)) << c.element_file;
    }
}

TEST_F(TecplotDomain, FirstOutputReplacesTheFileLaterOnesAppend)
{
    const std::string name = base + "_domain_GROUNDWATER_FLOW_quad.tec";
    dir.Write("m_domain_GROUNDWATER_FLOW_quad.tec", "an old run\n");
    COutput& o = Request(GROUNDWATER_FLOW, {"HEAD"});
    o.NODWriteDOMDataTEC();
    o.output_time = 20.0;
    o.NODWriteDOMDataTEC();
    const std::string text = pmx_test::ReadFile(name);
    EXPECT_EQ(text.rfind("VARIABLES", 0), 0u) << text;
    EXPECT_EQ(CountLines(text, "VARIABLES"), 2);
    EXPECT_EQ(CountLines(text, "ZONE T=\"1.500000000000e+01s\""), 1);
    EXPECT_EQ(CountLines(text, "ZONE T=\"2.000000000000e+01s\""), 1);
    // A request of a new run starts the file afresh.
    COutput& again = Request(GROUNDWATER_FLOW, {"HEAD"});
    again.NODWriteDOMDataTEC();
    EXPECT_EQ(CountLines(pmx_test::ReadFile(name), "VARIABLES"), 1);
}

TEST_F(TecplotDomain, ColumnsOfTheNames)
{
    // HEAD is a secondary value of the liquid flow listed first, and the
    // primary variable of the groundwater flow the request names: the
    // request's process gives it, at its new level. SATURATION1 of a
    // multiphase flow brings the complement; NOTHING has no process and
    // is left out of header and rows alike.
    process_list.clear();
    CNQProcess& liquid = AddProcess(LIQUID_FLOW, {"PRESSURE1"}, {"HEAD"}, {}, 7, 4);
    CNQProcess& ground = AddProcess(GROUNDWATER_FLOW, {"HEAD"}, {}, {}, 7, 4);
    CNQProcess& multi = AddProcess(MULTI_PHASE_FLOW, {"PRESSURE1", "SATURATION1"}, {}, {}, 7, 4);
    multi.type_code = 1212;
    FillValues(liquid, 1);
    FillValues(ground, 2);
    FillValues(multi, 3);
    COutput& o = Request(GROUNDWATER_FLOW, {"HEAD", "NOTHING", "SATURATION1"});
    o.NODWriteDOMDataTEC();
    const std::vector<std::string> lines = Lines(File("_domain_GROUNDWATER_FLOW_tri.tec"));
    ASSERT_EQ(lines.size(), 2u + 7u + 2u);
    EXPECT_EQ(lines[0], "VARIABLES  = \"X\",\"Y\",\"Z\", \"HEAD\", \"SATURATION1\", SATURATION2");
    for (long n = 0; n < 7; ++n)
    {
        const double s = NodeValue(3, 3, n);
        EXPECT_EQ(lines[2 + n] + "\n", NodeRow(n, {NodeValue(2, 1, n), s, 1.0 - s}));
    }
}

TEST_F(TecplotDomain, DisplacedCoordinates)
{
    // A plane deformation: x and y move by the amplifier times the new
    // displacement, z stays.
    process_list.clear();
    CNQProcess& solid =
        AddProcess(DEFORMATION, {"DISPLACEMENT_X1", "DISPLACEMENT_Y1"}, {}, {}, 7, 4);
    FillValues(solid, 1);
    const bool saved_present = deformation_present;
    const int saved_dimension = problem_dimension_index;
    deformation_present = true;
    problem_dimension_index = 1;
    COutput& o = Request(DEFORMATION, {"DISPLACEMENT_X1"});
    o.amplifier = 1000.0;
    o.NODWriteDOMDataTEC();
    deformation_present = saved_present;
    problem_dimension_index = saved_dimension;
    const std::vector<std::string> lines = Lines(File("_domain_DEFORMATION_quad.tec"));
    ASSERT_GE(lines.size(), 9u);
    for (long n = 0; n < 7; ++n)
    {
        const Mesh_Group::CNode& node = *mesh->node_list[n];
        const double ux = NodeValue(1, 1, n), uy = NodeValue(1, 3, n);
        EXPECT_EQ(lines[2 + n] + "\n",
                  Row({node.x + 1000.0 * ux, node.y + 1000.0 * uy, node.z, ux}));
    }
}

TEST_F(TecplotDomain, FluidPropertiesOnly)
{
    dir.Write("m.mfp", "#FLUID_PROPERTIES\n $DENSITY\n  1 998.5\n#STOP\n");
    testing::internal::CaptureStdout();
    MFPRead(base);
    testing::internal::GetCapturedStdout();
    COutput& o = Request(GROUNDWATER_FLOW, {});
    o.mfp_value_names = {"DENSITY1"};
    o.NODWriteDOMDataTEC();
    const std::vector<std::string> lines = Lines(File("_domain_GROUNDWATER_FLOW_quad.tec"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "VARIABLES  = \"X\",\"Y\",\"Z\", \"DENSITY1\"");
    EXPECT_EQ(lines[2] + "\n", NodeRow(0, {998.5}));
}

TEST_F(TecplotDomain, AFileThatCannotBeOpenedLeavesTheOthers)
{
    // A folder of that name, which is not removed.
    std::filesystem::create_directory(base + "_domain_GROUNDWATER_FLOW_quad.tec");
    dir.Write("m_domain_GROUNDWATER_FLOW_quad.tec/x", "x");
    COutput& o = Request(GROUNDWATER_FLOW, {"HEAD"});
    testing::internal::CaptureStdout();
    o.NODWriteDOMDataTEC();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in COutput::NODWriteDOMDataTEC - cannot open the file " + base +
                  "_domain_GROUNDWATER_FLOW_quad.tec\n");
    EXPECT_NE(File("_domain_GROUNDWATER_FLOW_tri.tec"), "");
    EXPECT_NE(File("_domain_GROUNDWATER_FLOW_line.tec"), "");

    COutput without_mesh;
    without_mesh.nod_value_names = {"HEAD"};
    testing::internal::CaptureStdout();
    without_mesh.NODWriteDOMDataTEC();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in COutput::NODWriteDOMDataTEC() - no MSH data\n");
}

TEST_F(TecplotDomain, ElementFile)
{
    COutput& o = Request(GROUNDWATER_FLOW, {});
    o.ele_value_names = {"VOLUME", "NOTHING", "CONDUCTIVITY"};
    mesh->element_list[1]->mark = false;  // every element has its row
    o.WriteDomainElementValuesTEC();
    const std::vector<std::string> lines = Lines(File("_domain_ele_GROUNDWATER_FLOW.tec"));
    ASSERT_EQ(lines.size(), 2u + 4u);
    EXPECT_EQ(lines[0], "VARIABLES = \"X\",\"Y\",\"Z\",VOLUME,CONDUCTIVITY");
    EXPECT_EQ(lines[1], "ZONE T=\"1.500000000000e+01s\", I=4, F=POINT, C=BLACK");
    for (long e = 0; e < 4; ++e)
    {
        const std::array<double, 3>& c = mesh->element_list[e]->centroid;
        EXPECT_EQ(lines[2 + e] + "\n",
                  Row({c[0], c[1], c[2], ElementValue(1, 2, e), ElementValue(1, 0, e)}));
    }
}

TEST_F(TecplotDomain, ElementVelocitiesOfTheFluidMomentum)
{
    CNQProcess& momentum =
        AddProcess(FLUID_MOMENTUM, {}, {}, {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"}, 7, 4);
    FillValues(momentum, 4);
    COutput& o = Request(FLUID_MOMENTUM, {});
    o.ele_value_names = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
    o.WriteDomainElementValuesTEC();
    const std::vector<std::string> lines = Lines(File("_domain_ele_FLUID_MOMENTUM.tec"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "VARIABLES = \"X\",\"Y\",\"Z\",\"VX\",\"VY\",\"VZ\"");
    for (long e = 0; e < 4; ++e)
    {
        const std::array<double, 3>& c = mesh->element_list[e]->centroid;
        // The new level of each component.
        EXPECT_EQ(lines[2 + e] + "\n", Row({c[0], c[1], c[2], ElementValue(4, 1, e),
                                            ElementValue(4, 3, e), ElementValue(4, 5, e)}));
    }
}

TEST_F(TecplotDomain, ElementVelocitiesAtTheFirstGaussPoint)
{
    // A mesh in the x-y plane has no z velocity.
    mesh->coordinate_code = 21;
    SetElementVelocities(*mesh, [](long e) { return Point{0.5 + e, -2.0 * e, 7.0}; });
    COutput& o = Request(GROUNDWATER_FLOW, {});
    o.ele_value_names = {"VELOCITY1_X", "VELOCITY1_Y", "CONDUCTIVITY"};
    o.WriteDomainElementValuesTEC();
    const std::vector<std::string> lines = Lines(File("_domain_ele_GROUNDWATER_FLOW.tec"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "VARIABLES = \"X\",\"Y\",\"Z\",\"VX\",\"VY\",\"VZ\",CONDUCTIVITY");
    for (long e = 0; e < 4; ++e)
    {
        const std::array<double, 3>& c = mesh->element_list[e]->centroid;
        EXPECT_EQ(lines[2 + e] + "\n",
                  Row({c[0], c[1], c[2], 0.5 + e, -2.0 * e, 0.0, ElementValue(1, 0, e)}));
    }
}

TEST_F(TecplotDomain, PconFiles)
{
    // Pyramids get no PCON file; the PCON names have no values and are
    // left out; the node columns are written as in the node files.
    COutput& o = Request(GROUNDWATER_FLOW, {"HEAD"});
    o.pcon_value_names = {"C1"};
    o.WriteDomainPCONValuesTEC();
    const std::vector<std::string> lines = Lines(File("_domain_PCON_GROUNDWATER_FLOW_tri.tec"));
    ASSERT_EQ(lines.size(), 2u + 7u + 2u);
    EXPECT_EQ(lines[0], "VARIABLES  = \"X\",\"Y\",\"Z\", \"HEAD\"");
    EXPECT_EQ(lines[2] + "\n", NodeRow(0, {NodeValue(1, 1, 0)}));
}

TEST_F(TecplotDomain, ViewerReadsTheValuesOfTheVtu)
{
    // The same names as a Tecplot and as a VTK XML request, at two steps.
    const std::string request =
        "#OUTPUT\n $NOD_VALUES\n  HEAD\n  FLUX\n $PCS_TYPE\n  GROUNDWATER_FLOW\n"
        " $TIM_TYPE\n  STEPS 1\n";
    ReadRequests(request + request + " $DAT_TYPE\n  PVD\n#STOP\n");
    testing::internal::CaptureStdout();
    OUTData(0.0, 0);
    FillValues(*flow, 2);
    OUTData(3.0, 1);
    testing::internal::GetCapturedStdout();
    std::vector<ZoneAndGrid> checks;
    for (const char* type : {"_quad", "_tri", "_line"})
        for (int step = 0; step < 2; ++step)
            checks.push_back({base + "_domain_GROUNDWATER_FLOW" + type + ".tec", step,
                              base + "_GROUNDWATER_FLOW" + std::to_string(step) + ".vtu"});
    EXPECT_EQ(RunTecplotCheck(checks), 0);
    // The zones of the two steps differ.
    EXPECT_NE(RunTecplotCheck({{base + "_domain_GROUNDWATER_FLOW_quad.tec", 0,
                                base + "_GROUNDWATER_FLOW1.vtu"}}),
              0);
}
}  // namespace
