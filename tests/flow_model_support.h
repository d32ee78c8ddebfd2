// Whole runs of the small models of tests/data (the flow models of
// flow_steps and others): the model copied into a temporary folder with
// files replaced or added, run as the program or by the driver in the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "test_support.h"

namespace pmx_test
{
// A fixture model of tests/data copied into a temporary folder,
// with files replaced or added.
class FlowModel
{
public:
    // name: the fixture folder; empty for a model made of the files alone.
    explicit FlowModel(const std::string& name, const std::map<std::string, std::string>& files = {})
        : FlowModel(name.empty() ? name : "flow_steps/" + name, files, 0)
    {
    }
    // A model copied from a fixture folder of tests/data ("chemistry/...").
    static FlowModel FromData(const std::string& folder,
                              const std::map<std::string, std::string>& files = {})
    {
        return FlowModel(folder, files, 0);
    }
    const std::string& Path() const { return dir_.path(); }
    ProgramResult RunProgram() const { return RunPmxProgram({"m"}, "", dir_.path()); }

    // Sets up and runs the driver in the test; the check sees the processes
    // before the driver is destroyed.
    void RunDriver(const std::function<void(CSimulationDriver&)>& check) const
    {
        WithDriver(true, [&](CSimulationDriver& driver, const std::string&) { check(driver); });
    }
    // Sets up the driver in the test without running the time loop; the
    // check sees the driver and what the model input and the set-up wrote
    // on standard output.
    void SetUpDriver(const std::function<void(CSimulationDriver&, const std::string&)>& check) const
    {
        WithDriver(false, check);
    }

private:
    FlowModel(const std::string& folder, const std::map<std::string, std::string>& files, int)
    {
        CopyModel(folder.empty() ? folder : std::string(PMX_TEST_DATA) + "/" + folder, dir_, files);
    }

    void WithDriver(bool run,
                    const std::function<void(CSimulationDriver&, const std::string&)>& check) const
    {
        // The flags of the process file start clear, as in a new program.
        heat_transport_present = flow_or_transport_present = deformation_present = false;
        mass_transport_present = dynamic_deformation_present = strong_discontinuity = false;
        richards_two_continua = false;
        mass_transport_process_count = 0;
        deformation_coupling_mode = 0;
        model_base_name = dir_ / "m";
        model_directory = dir_.path() + "/";
        const std::string base = model_base_name;
        // A run may leave its number format on standard output (the Newton
        // table of a deformation process does): later tests start clean.
        std::ios format(nullptr);
        format.copyfmt(std::cout);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        {
            CSimulationDriver driver(&base);
            EXPECT_TRUE(driver.set_up_complete);
            if (driver.set_up_complete && run)
                driver.RunTimeLoop();
            const std::string output = testing::internal::GetCapturedStdout();
            testing::internal::GetCapturedStderr();
            check(driver, output);
            testing::internal::CaptureStdout();
        }
        testing::internal::GetCapturedStdout();
        std::cout.copyfmt(format);
        model_base_name.clear();
        model_directory.clear();
    }

    TempDir dir_;
};

// The mesh file of a line of equal elements from x0 (or, with vertical, from
// z0 upwards along z) in material group 0 (element e: group of groups[e]
// when given).
inline std::string LineMesh(int elements, double length, bool vertical = false, double start = 0.0,
                            const std::vector<int>& groups = {})
{
    std::string text = "#FEM_MSH\n$NODES\n" + std::to_string(elements + 1) + "\n";
    char buffer[128];
    for (int i = 0; i <= elements; ++i)
    {
        const double s = start + length * i / elements;
        std::snprintf(buffer, sizeof buffer, "%d %.17g 0 %.17g\n", i, vertical ? 0.0 : s,
                      vertical ? s : 0.0);
        text += buffer;
    }
    text += "$ELEMENTS\n" + std::to_string(elements) + "\n";
    for (int e = 0; e < elements; ++e)
    {
        const int group = e < static_cast<int>(groups.size()) ? groups[e] : 0;
        text += std::to_string(e) + " " + std::to_string(group) + " line " + std::to_string(e) +
                " " + std::to_string(e + 1) + "\n";
    }
    return text + "#STOP\n";
}

inline std::string Text(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// A time control of n steps of length dt for the process type.
inline std::string TimeSteps(const std::string& type, int n, double dt)
{
    return "#TIME_STEPPING\n$PCS_TYPE\n" + type + "\n$TIME_START\n0\n$TIME_END\n" +
           Text(n * dt) + "\n$TIME_STEPS\n" + std::to_string(n) + " " + Text(dt) + "\n";
}

// A numerics block: BiCGSTAB to a tight tolerance, theta of the transport
// scheme, and further lines.
inline std::string Numerics(const std::string& type, double theta = 1.0, const std::string& extra = "")
{
    return "#NUMERICS\n$PCS_TYPE\n" + type + "\n$LINEAR_SOLVER\n2 1 1e-16 2000 " + Text(theta) +
           " 1 2\n" + extra;
}

// A Dirichlet condition of the variable at a named point.
inline std::string PointCondition(const std::string& type, const std::string& variable,
                           const std::string& point, double value)
{
    return "#BOUNDARY_CONDITION\n$PCS_TYPE\n" + type + "\n$PRIMARY_VARIABLE\n" + variable +
           "\n$GEO_TYPE\nPOINT " + point + "\n$DIS_TYPE\nCONSTANT " + Text(value) + "\n";
}

// A horizontal line of 10 m in 10 elements, points LEFT and RIGHT at its
// ends, run by a TWO_PHASE_FLOW pair for three steps of 1000 s: water
// (1000 kg/m3, 1e-3 Pa s) and oil (800 kg/m3, 5e-3 Pa s), k = 1e-12 m2,
// porosity 0.3, k_r,w = S_w and k_r,o = 1 - S_w, no capillary pressure
// (model 1); bc and ic are the blocks of the condition files.
inline std::map<std::string, std::string> TwoPhaseLine(const std::string& bc, const std::string& ic)
{
    return {
        {"m.pcs", "#PROCESS\n$PCS_TYPE\nTWO_PHASE_FLOW\n#PROCESS\n$PCS_TYPE\nTWO_PHASE_FLOW\n"
                  "#STOP\n"},
        {"m.msh", LineMesh(10, 10.0)},
        {"m.gli", "#POINTS\n0 0 0 0 $NAME LEFT\n1 10 0 0 $NAME RIGHT\n#STOP\n"},
        {"m.bc", bc + "#STOP\n"},
        {"m.ic", ic + "#STOP\n"},
        {"m.mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
                  "#FLUID_PROPERTIES\n$FLUID_TYPE\nOIL\n$DENSITY\n1 800\n$VISCOSITY\n1 5e-3\n"
                  "#STOP\n"},
        {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.3\n"
                  "$PERMEABILITY_TENSOR\nISOTROPIC 1e-12\n$PERMEABILITY_SATURATION\n"
                  "2 0 1\n22 0 1\n$CAPILLARY_PRESSURE\n1 0\n#STOP\n"},
        {"m.num", Numerics("TWO_PHASE_FLOW") + "#STOP\n"},
        {"m.tim", TimeSteps("TWO_PHASE_FLOW", 3, 1000.0) + "#STOP\n"},
    };
}

// A value of the variable of a TWO_PHASE_FLOW process over the whole domain,
// as a block of the .ic file.
inline std::string TwoPhaseDomainValue(const std::string& variable, double value)
{
    return "#INITIAL_CONDITION\n$PCS_TYPE\nTWO_PHASE_FLOW\n$PRIMARY_VARIABLE\n" + variable +
           "\n$GEO_TYPE\nDOMAIN\n$DIS_TYPE\nCONSTANT " + Text(value) + "\n";
}

// The values of the named column at every node.
inline std::vector<double> NodeColumn(const CNQProcess& p, const std::string& name, int level)
{
    const int column = p.GetNodeValueIndex(name) + level;
    std::vector<double> values;
    for (long k = 0; k < static_cast<long>(p.mesh->node_list.size()); ++k)
        values.push_back(p.FetchNodeValue(k, column));
    return values;
}
}  // namespace pmx_test
