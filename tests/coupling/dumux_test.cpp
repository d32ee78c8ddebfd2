// The DuMux coupling against the stand-in program of tests/stand_ins: a row
// of two hexahedra of 0.35 x 0.25 x 0.1 (12 nodes, node i = ix + 3 iy + 6 iz,
// so the stand-in's values linear in i are linear in space), porosity 0.25,
// the DuMux directory <model>/dumux/ and the check files in <model>/.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "coupling/coupling_test_support.h"
#include "coupling/dumux_coupling.h"
#include "fem/assembly_test_support.h"
#include "fem/element_gp_velocity.h"
#include "mesh/mesh.h"
#include "test_support.h"

namespace
{
namespace fs = std::filesystem;

const std::string kStandIn = std::string(PMX_STAND_INS) + "/dumux_stand_in";
constexpr double kM = 44.009 * 0.001;  // kg/mol of CO2

// The stand-in's values at node i after the run with line 1 giving n.
double P1(int i, int n)
{
    return 1e5 + 1000.0 * i + 10.0 * n;
}
double P2(int i, int n)
{
    return P1(i, n) + 500.0 + i;
}
double S1(int i)
{
    return 0.5 + 0.01 * i;
}
double Q(int i, int d)
{
    return (d + 1) * 1e-6 * (i + 1);
}
double RhoL(int i)
{
    return 1000.0 + i;
}
double RhoG(int i)
{
    return 600.0 + i;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The fields of a check-file line ("; " separated) as numbers.
std::vector<double> CheckFields(const std::string& line)
{
    std::vector<double> values;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ';');) values.push_back(std::stod(field));
    return values;
}

class DuMuxStep : public assembly_test::AssemblyTest
{
protected:
    static constexpr int kNodes = 12;

    std::string D() const { return dir_.path() + "/dumux/"; }
    std::string InD(const std::string& name) const { return D() + name; }
    std::string Text(const std::string& name) const { return pmx_test::ReadFile(InD(name)); }

    // The mesh, the medium, the DuMux directory with its grid file and the
    // stand-in's switches, and the coupled process of the type; a two-phase
    // flow also gets the transport process of the immobile component
    // "CO2_w" unless told otherwise.
    CNQProcess& Model(ProcessTypeId type, const std::vector<std::string>& switches = {},
                      const std::string& exe = kStandIn, bool with_co2 = true)
    {
        AddMesh(coupling_test::RowNodes(2, 0.35, 0.25, 0.1), coupling_test::RowElements(2));
        ReadMaterials(assembly_test::kWater,
                      assembly_test::Medium(3, 1e-12, "$POROSITY\n1 0.25\n"));
        fs::create_directories(D());
        WriteGrid();
        std::string lines;
        for (const std::string& s : switches) lines += s + "\n";
        dir_.Write("dumux/stand_in.txt", lines);
        // The control of the process, in days from its creation on.
        AddTimeControl(ProcessTypeName(type), "DAY");
        const std::string keywords = "$SIMULATOR\nDUMUX\n$SIMULATOR_PATH\n" + exe +
                                     "\n$SIMULATOR_MODEL_PATH\n" + D() + "run\n";
        const bool two_phases = type == MULTI_PHASE_FLOW && with_co2;
        if (two_phases) coupling_test::AddCo2Component();
        CNQProcess& p =
            two_phases ? Create({{type, keywords}, {MASS_TRANSPORT, ""}}) : Create(type, keywords);
        co2_ = two_phases ? process_list[1].get() : nullptr;
        p.model_base_path = dir_ / "m";
        p.time_control->time_step_length = 1.0;
        flow_ = &p;
        return p;
    }
    // The grid file with the coordinate texts of the mesh file; the x of
    // one node may be written otherwise.
    void WriteGrid(long node = -1, const std::string& x = "")
    {
        std::ostringstream dgf;
        dgf.precision(17);
        for (const auto& n : all_meshes.front()->node_list)
        {
            dgf << n->index << " ";
            if (n->index == node)
                dgf << x;
            else
                dgf << n->x;
            dgf << " " << n->y << " " << n->z << "\n";
        }
        dir_.Write("dumux/DuMux.dgf", dgf.str());
    }
    // One coupled step; answers what it printed.
    std::string Step(int step)
    {
        flow_->time_control->step_index = step;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(coupling_.RunDuMux(step, flow_));
        return testing::internal::GetCapturedStdout();
    }
    int Calls() const
    {
        std::ifstream in(InD("calls.txt"));
        int calls = 0;
        in >> calls;
        return calls;
    }
    double New(const CNQProcess& p, const std::string& name, int i) const
    {
        return p.FetchNodeValue(i, p.GetNodeValueIndex(name) + 1);
    }
    double Single(const CNQProcess& p, const std::string& name, int i) const
    {
        return p.FetchNodeValue(i, p.GetNodeValueIndex(name));
    }
    // Pore volume of node i: a quarter of an eighth of each of its elements.
    static double PoreVolume(int i)
    {
        const int ix = i % 3;
        return 0.25 / 8 * (ix == 1 ? 2 : 1) * 0.35 * 0.25 * 0.1;
    }

    DuMuxCoupling coupling_;
    CNQProcess* flow_ = nullptr;
    CNQProcess* co2_ = nullptr;
};

TEST_F(DuMuxStep, TwoPhasesOverTwoSteps)
{
    CNQProcess& p = Model(MULTI_PHASE_FLOW);
    CNQProcess& co2 = *co2_;

    // Step 1: the input is its first line only; the first check file has
    // nothing to report yet.
    Step(1);
    EXPECT_EQ(Text("input0.txt"), "0 86400");
    EXPECT_EQ(pmx_test::ReadFile(dir_ / "CheckDataWroteIn_0001.csv"),
              "Knoten; X; Y; Z; P1; P2; S1; S2; rho1; rho2; xCO2_liq; mCO2_gas; mCO2_liq\n");
    EXPECT_TRUE(fs::exists(InD("dataForHarnix0000.dat")));
    for (int i = 0; i < kNodes; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(New(p, "PRESSURE1", i), 500.0 + i);  // gas minus liquid pressure
        EXPECT_EQ(New(p, "PRESSURE2", i), P2(i, 0));
        EXPECT_EQ(New(p, "SATURATION1", i), S1(i));
        EXPECT_EQ(Single(p, "DENSITY1", i), RhoL(i));
        EXPECT_EQ(Single(p, "DENSITY2", i), RhoG(i));
        const char* water[3] = {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"};
        const char* gas[3] = {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"};
        for (int d = 0; d < 3; ++d)
        {
            EXPECT_EQ(Single(p, water[d], i), Q(i, d));
            EXPECT_EQ(Single(p, gas[d], i), -10.0 * Q(i, d));
        }
        // DIC = X_CO2 rho_liquid / M_CO2 in mol/m3.
        EXPECT_EQ(co2.FetchNodeValue(i, 1), (0.01 + 0.001 * i) * RhoL(i) / kM);
    }
    // The node velocities are linear in space, so the Gauss-point velocities
    // interpolated from them average to the value at the element's centre,
    // node "index" b + 5 of element b.
    for (int b = 0; b < 2; ++b)
    {
        const ElementGPVelocity V = gp_velocity_store[b];
        for (int d = 0; d < 3; ++d)
        {
            double water = 0.0, gas = 0.0;
            for (int g = 0; g < V.Cols(); ++g)
            {
                water += V.At(d, g) / V.Cols();
                gas += V.second_phase_velocity.At(d, g) / V.Cols();
            }
            EXPECT_NEAR(water, (d + 1) * 1e-6 * (b + 6), 1e-18) << b << " " << d;
            EXPECT_NEAR(gas, -10.0 * (d + 1) * 1e-6 * (b + 6), 1e-17) << b << " " << d;
        }
    }
    // The time loop takes the node velocities back from the Gauss points,
    // in the time unit of the process (per day).
    testing::internal::CaptureStdout();
    p.ComputeNodeVelocities();
    testing::internal::GetCapturedStdout();
    for (int i = 0; i < kNodes; ++i)
        EXPECT_NEAR(Single(p, "VELOCITY_Y1", i), 86400.0 * Q(i, 1), 1e-12) << i;
    for (int i = 0; i < kNodes; ++i)
        for (const char* name : {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"})
            p.StoreNodeValue(i, p.GetNodeValueIndex(name), 0.0);

    // Step 2: the restart name of the time reached and the node table, whose
    // X_CO2 is step 1's CO2 mass fraction again.
    Step(2);
    std::ostringstream input;
    input.precision(12);
    input << "1 86400 " << kStandIn << "_time=86400_rank=00000.drs\n"
          << "Node X Y Z X_CO2 X_NaCl rho_liquid rho_gas";
    for (int i = 0; i < kNodes; ++i)
    {
        const auto& n = *p.mesh->node_list[i];
        input << "\n"
              << i << " " << n.x << " " << n.y << " " << n.z << " " << 0.01 + 0.001 * i << " 0.05 "
              << RhoL(i) << " " << RhoG(i);
    }
    EXPECT_EQ(Text("input1.txt"), input.str());
    EXPECT_EQ(Calls(), 2);

    const std::vector<std::string> wrote =
        Lines(pmx_test::ReadFile(dir_ / "CheckDataWroteIn_0002.csv"));
    const std::vector<std::string> read =
        Lines(pmx_test::ReadFile(dir_ / "CheckDataRedIn_0002.csv"));
    ASSERT_EQ(wrote.size(), kNodes + 1u);
    ASSERT_EQ(read.size(), kNodes + 1u);
    for (int i = 0; i < kNodes; ++i)
    {
        SCOPED_TRACE(i);
        // The X_CO2 that the stand-in read, plus its 0.001.
        const std::vector<std::string> row = Lines(Text("input1.txt"));
        std::istringstream fields(row[i + 2]);
        double index, x, y, z, x_in;
        fields >> index >> x >> y >> z >> x_in;
        const double x_new = x_in + 0.001;
        EXPECT_EQ(co2.FetchNodeValue(i, 1), x_new * RhoL(i) / kM);
        EXPECT_EQ(New(p, "PRESSURE1", i), 500.0 + i);
        EXPECT_EQ(New(p, "PRESSURE2", i), P2(i, 1));

        // Both check files: i, x, y, z, then the values with 12 digits; the
        // CO2 of the node's pores in the gas and in the liquid.
        const double V = PoreVolume(i);
        struct File
        {
            const std::string& line;
            double p1, p2, x_co2;
        } files[] = {{wrote[i + 1], P1(i, 0), P2(i, 0), 0.01 + 0.001 * i},
                     {read[i + 1], P1(i, 1), P2(i, 1), x_new}};
        for (const File& f : files)
        {
            const std::vector<double> v = CheckFields(f.line);
            ASSERT_EQ(v.size(), 13u) << f.line;
            const double expected[13] = {double(i),
                                         p.mesh->node_list[i]->x,
                                         p.mesh->node_list[i]->y,
                                         p.mesh->node_list[i]->z,
                                         f.p1,
                                         f.p2,
                                         S1(i),
                                         1.0 - S1(i),
                                         RhoL(i),
                                         RhoG(i),
                                         f.x_co2,
                                         V * (1.0 - S1(i)) * RhoG(i),
                                         S1(i) * V * f.x_co2 * RhoL(i)};
            for (int k = 0; k < 13; ++k)
                EXPECT_NEAR(v[k], expected[k], 1e-11 * std::fabs(expected[k]))
                    << f.line << " " << k;
        }
    }
}

TEST_F(DuMuxStep, OnePhase)
{
    CNQProcess& p = Model(LIQUID_FLOW, {"phases 1"});
    // No density columns for one phase with DuMux, and no CO2 process.
    EXPECT_EQ(std::count(p.node_value_names.begin(), p.node_value_names.end(), "DENSITY1"), 0);
    Step(1);
    Step(2);
    EXPECT_EQ(Text("input1.txt"), "1 86400 " + kStandIn + "_time=86400_rank=00000.drs");
    for (int i = 0; i < kNodes; ++i)
    {
        EXPECT_EQ(New(p, "PRESSURE1", i), P1(i, 1)) << i;
        EXPECT_EQ(Single(p, "VELOCITY_Z1", i), Q(i, 2)) << i;
    }
    const std::vector<std::string> wrote =
        Lines(pmx_test::ReadFile(dir_ / "CheckDataWroteIn_0002.csv"));
    ASSERT_EQ(wrote.size(), kNodes + 1u);
    EXPECT_EQ(wrote[0], "Knoten; X; Y; Z; P1");
    EXPECT_EQ(wrote[5], "4; 0.35; 0.25; 0; 104000");
    EXPECT_EQ(Lines(pmx_test::ReadFile(dir_ / "CheckDataRedIn_0002.csv"))[5],
              "4; 0.35; 0.25; 0; 104010");
}

TEST_F(DuMuxStep, StepLengthsInSeconds)
{
    Model(LIQUID_FLOW, {"phases 1"});
    struct Case
    {
        const char* unit;
        double length;
        const char* line;
    } cases[] = {{"DAY", 2, "0 172800"}, {"MINUTE", 3, "0 180"}, {"SECOND", 5, "0 5"}};
    for (const Case& c : cases)
    {
        flow_->time_control->time_unit = c.unit;
        flow_->time_control->time_step_length = c.length;
        Step(1);
        EXPECT_EQ(Text("input0.txt"), c.line) << c.unit;
    }
    flow_->time_control->time_unit = "HOUR";
    PMX_EXPECT_FATAL(coupling_.RunDuMux(1, flow_), "This time unit was not considered yet");
}

TEST_F(DuMuxStep, TrialsUntilTheResultExists)
{
    Model(LIQUID_FLOW, {"phases 1", "write_from 3"});
    const std::string out = Step(1);
    EXPECT_EQ(Calls(), 3);
    EXPECT_NE(out.find("3. trial\n"), std::string::npos);
    EXPECT_EQ(out.find("4. trial"), std::string::npos);
    EXPECT_NE(out.find(kStandIn + " " + D() + "DuMux.dgf " + D() + "dataForDumux.dat\n"),
              std::string::npos);

    dir_.Write("dumux/stand_in.txt", "never_write\n");
    fs::remove(InD("calls.txt"));
    PMX_EXPECT_FATAL(coupling_.RunDuMux(1, flow_),
                     "The DuMux execution does not work after 11 trials!");
    EXPECT_EQ(Calls(), 11);
}

// Each of these ends the run with its message (exit code 1).
TEST_F(DuMuxStep, FailuresEndTheRun)
{
    struct Case
    {
        ProcessTypeId type;
        std::vector<std::string> switches;
        int steps;  // the last one fails
        std::string message;
    } cases[] = {
        {LIQUID_FLOW, {"phases 1", "exit 2"}, 1, "Warnung: DuMux doesn't run properly!!! "},
        {MULTI_PHASE_FLOW,
         {"phases 1"},
         1,
         "The header of the DUMUX result file does not fit to the definition!"},
        {LIQUID_FLOW,
         {"phases 1", "bad_header"},
         1,
         "The header of the DUMUX result file does not fit to the definition!"},
        {MULTI_PHASE_FLOW,
         {"drop_row 0"},
         1,
         "The number of nodes is not equal between PMX and DUMUX! 12, 11"},
        {MULTI_PHASE_FLOW,
         {"drop_row 1"},
         2,
         "The number of nodes is not equal between PMX and DUMUX! 12, 11"},
        {GROUNDWATER_FLOW,
         {},
         1,
         "Error in RunDuMux: DuMux takes the steps of LIQUID_FLOW and MULTI_PHASE_FLOW only, not "
         "of GROUNDWATER_FLOW"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        Reset();
        Model(c.type, c.switches);
        for (int step = 1; step < c.steps; ++step) Step(step);
        flow_->time_control->step_index = c.steps;
        PMX_EXPECT_FATAL(coupling_.RunDuMux(c.steps, flow_), c.message);
        coupling_.node_data.clear();
        coupling_.phase_names.clear();
        coupling_.co2_process_index = -1;
    }
}

TEST_F(DuMuxStep, MissingExecutableAndCO2Process)
{
    Model(MULTI_PHASE_FLOW, {}, dir_ / "no_such_program", false);
    PMX_EXPECT_FATAL(coupling_.RunDuMux(1, flow_), "The DuMux executable could not be found! (" +
                                                       (dir_ / "no_such_program") + ")");
    flow_->simulator_path = kStandIn;
    PMX_EXPECT_FATAL(coupling_.RunDuMux(1, flow_),
                     "In the model exists dissolved gas but there is no dissolved C in water "
                     "defined. Please ad the mass transport for immobile C(4) or CO2_w!");
    // "C(4)" is taken too, the last such process of the list.
    coupling_test::AddCo2Process(*flow_->mesh, "C(4)");
    CNQProcess& last = coupling_test::AddCo2Process(*flow_->mesh, "C(4)");
    Step(1);
    EXPECT_EQ(coupling_.co2_process_index, 2);
    EXPECT_EQ(last.FetchNodeValue(3, 1), 0.013 * RhoL(3) / kM);
}

TEST_F(DuMuxStep, CoordinatesAreComparedAtTheFirstStepOnly)
{
    Model(MULTI_PHASE_FLOW);
    std::ostringstream x;
    x.precision(17);
    x << std::nextafter(0.35, 1.0);
    WriteGrid(1, x.str());
    PMX_EXPECT_FATAL(coupling_.RunDuMux(1, flow_),
                     "The node coordinates are not equal between PMX and DUMUX!");
    WriteGrid();
    fs::remove(InD("calls.txt"));
    Step(1);
    WriteGrid(1, x.str());
    Step(2);
    EXPECT_EQ(Calls(), 2);
}

TEST_F(DuMuxStep, NegativeDissolvedCO2IsStoredAndReported)
{
    Model(MULTI_PHASE_FLOW);
    CNQProcess& co2 = *co2_;
    Step(1);
    // A transport that left -0.01 as mass fraction: DuMux answers -0.009.
    for (int i = 0; i < kNodes; ++i) co2.StoreNodeValue(i, 1, -0.01 * RhoL(i) / kM);
    const std::string out = Step(2);
    EXPECT_NEAR(co2.FetchNodeValue(0, 1), -0.009 * RhoL(0) / kM, 1e-9);
    EXPECT_NE(out.find("Node: 0 Druck: "), std::string::npos) << out;
    EXPECT_NE(out.find("\n  Fehler in Berechnung von DIC: -"), std::string::npos) << out;
}

TEST_F(DuMuxStep, PrecalculatedResultsAreReadAndKept)
{
    Model(MULTI_PHASE_FLOW);
    CNQProcess& co2 = *co2_;
    flow_->use_precalculated_files = true;
    // The result of step 1 as the stand-in writes it, and an older one.
    dir_.Write("dumux/dataForDumux.dat", "0 86400");
    ASSERT_EQ(RunProgram(kStandIn, {InD("DuMux.dgf"), InD("dataForDumux.dat")}).exit_code, 0);
    fs::remove(InD("calls.txt"));
    dir_.Write("dumux/dataForHarnix0007.dat", "old");
    Step(1);
    EXPECT_FALSE(fs::exists(InD("calls.txt")));  // DuMux did not run
    EXPECT_TRUE(fs::exists(InD("dataForHarnix0007.dat")));
    EXPECT_EQ(Text("dataForDumux.dat"), "0 86400");
    EXPECT_TRUE(fs::exists(dir_ / "CheckDataRedIn_0001.csv"));
    EXPECT_EQ(New(*flow_, "PRESSURE1", 7), 507.0);
    EXPECT_EQ(co2.FetchNodeValue(7, 1), 0.017 * RhoL(7) / kM);

    // A field that is no number, and a ragged table.
    std::string text = Text("dataForHarnix0000.dat");
    const std::string good = text;
    text.replace(text.find("100000"), 6, "1e5x");
    dir_.Write("dumux/dataForHarnix0000.dat", text);
    PMX_EXPECT_FATAL(coupling_.RunDuMux(1, flow_),
                     "Error in ReadDuMuxData: " + InD("dataForHarnix0000.dat") +
                         ":2: p1: \"1e5x\" is not a number");
    dir_.Write("dumux/dataForHarnix0000.dat", good + "12 0 0\n");
    PMX_EXPECT_FATAL(
        coupling_.RunDuMux(1, flow_),
        "The number of columns in the textfile is not constant!\nThe program is canceled");
}

TEST_F(DuMuxStep, BackslashPathsRunNothing)
{
    Model(LIQUID_FLOW, {"phases 1"});
    std::string windows = D() + "run";
    std::replace(windows.begin(), windows.end(), '/', '\\');
    flow_->simulator_model_path = windows;
    std::string base = dir_ / "m";
    std::replace(base.begin(), base.end(), '/', '\\');
    flow_->model_base_path = base;
    dir_.Write("dumux/dataForHarnix0000.dat", "old");
    PMX_EXPECT_FATAL(coupling_.RunDuMux(1, flow_),
                     "The DuMux execution does not work after 11 trials!");
    EXPECT_FALSE(fs::exists(InD("calls.txt")));
    EXPECT_FALSE(fs::exists(InD("dataForHarnix0000.dat")));
    EXPECT_EQ(Text("dataForDumux.dat"), "0 86400");
    EXPECT_TRUE(fs::exists(dir_ / "CheckDataWroteIn_0001.csv"));
}

TEST_F(DuMuxStep, AnOldResultThatCannotBeRemovedEndsTheRun)
{
    Model(LIQUID_FLOW, {"phases 1"});
    fs::create_directories(InD("dataForHarnix0009.dat"));
    dir_.Write("dumux/dataForHarnix0009.dat/keep", "x");
    PMX_EXPECT_FATAL(coupling_.RunDuMux(1, flow_),
                     "Could not delete result file! (" + InD("dataForHarnix0009.dat") + ")");
}

// Coupled flow processes get the node densities that the simulators write.
TEST_F(DuMuxStep, DensityNodeValuesOfCoupledFlow)
{
    struct Case
    {
        ProcessTypeId type;
        const char* simulator;
        std::vector<std::string> added;
    } cases[] = {
        {MULTI_PHASE_FLOW, "DUMUX", {"DENSITY1", "DENSITY2"}},
        {MULTI_PHASE_FLOW, "ECLIPSE", {"DENSITY1", "DENSITY2"}},
        {LIQUID_FLOW, "ECLIPSE", {"DENSITY1"}},
        {LIQUID_FLOW, "DUMUX", {}},
        {MULTI_PHASE_FLOW, "HARNIX", {}},
    };
    for (const Case& c : cases)
    {
        Reset();
        AddMesh(coupling_test::RowNodes(1, 1, 1, 1), coupling_test::RowElements(1));
        CNQProcess& p = Create(c.type, std::string("$SIMULATOR\n") + c.simulator + "\n");
        std::vector<std::string> tail(p.node_value_names.end() - 2, p.node_value_names.end());
        const std::vector<std::string> last(tail.end() - static_cast<long>(c.added.size()),
                                            tail.end());
        EXPECT_EQ(last, c.added) << ProcessTypeName(c.type) << " " << c.simulator;
        EXPECT_EQ(std::count(p.node_value_names.begin(), p.node_value_names.end(), "DENSITY1"),
                  c.added.empty() ? 0 : 1);
    }
}
}  // namespace
