// The Gauss-point stress state of the deformation process across runs and
// from input: the stress file written at the end of a run and read at the
// set-up of the next, its checks, the stress initial conditions, and the
// refusals of the set-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "deformation_model_support.h"
#include "fem/deformation_element.h"
#include "fem/element_stress_record.h"
#include "processes/deformation_process.h"

namespace
{
using namespace deformation_model;
using pmx_test::FlowModel;

// A 10 x 1 strip of 10 quadrilaterals (3 x 3 Gauss points), rollers on the
// left, the right and the bottom, pushed down on its top.
std::map<std::string, std::string> Strip(const std::string& process_lines,
                                         const std::map<std::string, std::string>& more = {})
{
    std::map<std::string, std::string> texts = {
        {"pcs", Process("DEFORMATION\n" + process_lines)},
        {"msh", QuadMesh(10, 1, 10.0, 1.0)},
        {"gli", RectangleGeometry(10.0, 1.0)},
        {"bc",
         Rollers("DEFORMATION") + Fixed("DEFORMATION", "DISPLACEMENT_Y1", "POLYLINE TOP", -1e-3)},
        {"msp", Solid()},
        {"mmp", Medium()},
        {"num", Numerics("DEFORMATION", "$ELE_GAUSS_POINTS\n3\n")},
        {"tim", TimeSteps("DEFORMATION", 1, 1.0)}};
    for (const auto& [name, text] : more) texts[name] = text;
    return Files(texts);
}

std::vector<double> NodeStresses(const CNQProcess& p)
{
    std::vector<double> values;
    for (const char* name : {"STRESS_XX", "STRESS_YY", "STRESS_ZZ", "STRESS_XY"})
        for (long n = 0; n < p.mesh->corner_node_count; ++n)
            values.push_back(p.FetchNodeValue(n, p.GetNodeValueIndex(name)));
    return values;
}

std::int32_t Int32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int b = 0; b < 4; ++b)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + b])) << (8 * b);
    return static_cast<std::int32_t>(v);
}

// $RELOAD 1 writes m.sts at the end of the run: 4 + 10 (4 + 2 x 4 x 9 x 8 +
// 17) = 5974 bytes, the count 10 and then the index 0 first. A second run
// with $RELOAD 3 reads it at its set-up: its node stresses before the first
// step are the first run's last.
TEST(StressFile, WrittenAndReadAgain)
{
    FlowModel model("", Strip("$RELOAD\n1\n"));
    std::vector<double> last;
    model.RunDriver([&](CSimulationDriver&) { last = NodeStresses(Deformation()); });
    const std::string bytes = pmx_test::ReadFile(model.Path() + "/m.sts");
    ASSERT_EQ(bytes.size(), 5974u);
    EXPECT_EQ(Int32At(bytes, 0), 10);
    EXPECT_EQ(Int32At(bytes, 4), 0);
    EXPECT_EQ(Int32At(bytes, 4 + 597), 1);
    ASSERT_NE(last.at(1 * 22), 0.0);  // sigma_yy at node 0

    std::ofstream(model.Path() + "/m.pcs") << Process("DEFORMATION\n$RELOAD\n3\n") << "#STOP\n";
    model.SetUpDriver(
        [&](CSimulationDriver&, const std::string& output)
        {
            EXPECT_EQ(output.find("Establish"), std::string::npos);
            const std::vector<double> first = NodeStresses(Deformation());
            ASSERT_EQ(first.size(), last.size());
            for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], last[i]) << i;
            // Both levels of every record hold the stresses read.
            for (const auto& record : all_element_deformation_values)
                for (int g = 0; g < record->GaussPoints(); ++g)
                    EXPECT_EQ(record->last_stress->At(1, g), record->current_stress->At(1, g));
        });
}

// A stress file that does not fit the model ends the set-up naming it; no
// record is changed before the whole file is checked.
TEST(StressFile, FilesThatDoNotFit)
{
    FlowModel written("", Strip("$RELOAD\n1\n"));
    written.RunDriver([](CSimulationDriver&) {});
    const std::string good = pmx_test::ReadFile(written.Path() + "/m.sts");
    ASSERT_EQ(good.size(), 5974u);
    std::string other_index = good;
    other_index[4 + 597] = 5;  // the second record claims element 5
    const std::string prefix = "Error in process::CNQProcessDeformation::ReadStressFile: ";
    struct Case
    {
        const char* name;
        std::string bytes;  // written as m.sts; none for "missing"
        std::string message;
    };
    const Case cases[] = {
        {"missing", "", "cannot open the stress file ($RELOAD 2 or 3 reads it)"},
        {"short", good.substr(0, 3000), "the record of element 5 is shorter than its 593 bytes"},
        {"longer", good + "x", "1 bytes follow the last record"},
        {"another count", std::string("\x07\0\0\0", 4) + good.substr(4),
         "the file holds 7 element records, the model has 10 active elements"},
        {"another element", other_index,
         "record 2 is of element 5, where active element 1 comes in mesh order"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> files = Strip("$RELOAD\n2\n");
        if (!c.bytes.empty()) files["m.sts"] = c.bytes;
        FlowModel model("", files);
        const ProgramResult r = model.RunProgram();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.output.find(prefix + "m.sts: " + c.message), std::string::npos)
            << r.output.substr(r.output.size() > 1500 ? r.output.size() - 1500 : 0);
    }
}

// Stress initial conditions a + b x + c y + d z per material group set both
// stress levels of every Gauss point at its real coordinates: a = -1e6,
// d = 2e4 on a hexahedral column gives -1e6 + 2e4 z; c = 2e4 on the strip
// gives -1e6 + 2e4 y (plane elements have z = 0, so d would add nothing).
// STRESS_XZ is ignored in a plane run.
TEST(StressInitialConditions, LinearInTheCoordinates)
{
    auto ic = [](const char* variable, const char* expression)
    {
        return "#INITIAL_CONDITION\n$PCS_TYPE\nDEFORMATION\n$PRIMARY_VARIABLE\n" +
               std::string(variable) + "\n$GEO_TYPE\nDOMAIN SUB\n1\n0 " + expression + "\n";
    };
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> files;
        int vertical;  // the coordinate of the gradient: 1 y, 2 z
    };
    const std::string hex_ic = ic("STRESS_XX", "-1e6+2e4*z") + ic("STRESS_YY", "-1e6+2e4*z") +
                               ic("STRESS_ZZ", "-1e6+2e4*z");
    const std::string quad_ic = ic("STRESS_XX", "-1e6+2e4*y") + ic("STRESS_YY", "-1e6+2e4*y") +
                                ic("STRESS_ZZ", "-1e6+2e4*y+5e4*z") + ic("STRESS_XZ", "7.0");
    const Case cases[] = {
        {"hexahedra",
         Files({{"pcs", Process("DEFORMATION")},
                {"msh", HexMesh(1, 1, 2, 1.0, 1.0, 2.0)},
                {"gli", BoxGeometry(1.0, 1.0, 2.0)},
                {"bc", Fixed("DEFORMATION", "DISPLACEMENT_Z1", "SURFACE Z0")},
                {"ic", hex_ic},
                {"msp", Solid()},
                {"mmp", Medium()},
                {"num", Numerics("DEFORMATION")},
                {"tim", TimeSteps("DEFORMATION", 1, 1.0)}}),
         2},
        {"quadrilaterals", Strip("", {{"ic", quad_ic}}), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FlowModel model("", c.files);
        model.SetUpDriver(
            [&](CSimulationDriver&, const std::string&)
            {
                process::CNQProcessDeformation& p = Deformation();
                EXPECT_EQ(p.reload_mode, -1000);
                int points = 0;
                for (std::size_t e = 0; e < p.mesh->element_list.size(); ++e)
                {
                    Mesh_Group::CElem& element = *p.mesh->element_list[e];
                    element.quadratic = true;
                    p.fem_vec->LoadElementGeometry(element);
                    const ElementStressRecord& r = *all_element_deformation_values[e];
                    for (int g = 0; g < r.GaussPoints(); ++g, ++points)
                    {
                        p.fem_vec->GetGaussData(g);
                        p.fem_vec->EvaluateShapeFunctions(2);
                        double xyz[3];
                        p.fem_vec->GaussPointRealCoordinates(xyz[0], xyz[1], xyz[2]);
                        const double s = -1e6 + 2e4 * xyz[c.vertical];
                        for (int k = 0; k < 3; ++k)
                        {
                            EXPECT_NEAR(r.current_stress->At(k, g), s, 1e-9);
                            EXPECT_NEAR(r.last_stress->At(k, g), s, 1e-9);
                        }
                        EXPECT_EQ(r.current_stress->At(3, g), 0.0);
                    }
                }
                EXPECT_EQ(points, c.vertical == 2 ? 54 : 90);
            });
    }
}

// What the set-up refuses, each with its message and exit code 1.
TEST(DeformationSetup, Refusals)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> files;
        std::string message;
    };
    std::map<std::string, std::string> without_solids = Strip("");
    without_solids.erase("m.msp");
    std::map<std::string, std::string> h2 = Strip("");
    h2["m.pcs"] = Process("DEFORMATION_H2") + "#STOP\n";
    std::map<std::string, std::string> two = Strip("");
    two["m.pcs"] = Process("DEFORMATION") + Process("DEFORMATION_DYNAMIC") + "#STOP\n";
    const Case cases[] = {
        {"no solids", without_solids, "No .msp file.   \n"},
        {"DEFORMATION_H2", h2,
         "Error in process::CNQProcessDeformation::Setup: DEFORMATION_H2 (process 1) is not "
         "supported: its one system would not couple the displacements with the two-phase "
         "pressures; run DEFORMATION beside MULTI_PHASE_FLOW"},
        {"JFNK",
         Strip("", {{"num", Numerics("DEFORMATION", "$NON_LINEAR_SOLVER\nJFNK 1e-6 1e-10 5 0\n")}}),
         "Error in process::CNQProcessDeformation::Setup: DEFORMATION (process 1) does not run "
         "with the JFNK method of $NON_LINEAR_SOLVER (a JFNK step assembles no matrix); use "
         "NEWTON"},
        {"STRONG_DISCONTINUITY in 3-D",
         Strip("$NUM_TYPE\nSTRONG_DISCONTINUITY\n",
               {{"msh", HexMesh(1, 1, 2, 1.0, 1.0, 2.0)},
                {"gli", BoxGeometry(1.0, 1.0, 2.0)},
                {"bc", Fixed("DEFORMATION", "DISPLACEMENT_Z1", "SURFACE Z0")}}),
         "Error in process::CNQProcessDeformation::Setup: DEFORMATION (process 1): the "
         "STRONG_DISCONTINUITY model runs on meshes of dimension 2 only"},
        {"two deformation processes", two,
         "Error in process::CNQProcessDeformation::Setup: the model has 2 deformation processes; "
         "a model runs one deformation process"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FlowModel model("", c.files);
        const ProgramResult r = model.RunProgram();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.output.find(c.message), std::string::npos)
            << r.output.substr(r.output.size() > 1500 ? r.output.size() - 1500 : 0);
    }
}
}  // namespace
