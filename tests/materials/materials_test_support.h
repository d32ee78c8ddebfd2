// Shared pieces of the material tests: a clean set of globals, processes
// with node and element values, an element stand-in for Gauss-point
// evaluations, and material files read from a temporary model.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/base/curves.h"
#include "control/base/functions.h"
#include "control/base/step_state.h"
#include "materials/evaluation_point.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_group.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"
#include "test_support.h"

namespace materials_test
{
// An element with given shape-function values at its current Gauss point.
class FakeElementPoint : public MaterialEvaluationPoint
{
public:
    FakeElementPoint() = default;
    // Element 0 on the nodes 0 to 3 with equal shape functions (the centre).
    static FakeElementPoint Centre(double theta = 1.0)
    {
        FakeElementPoint point;
        point.nodes = {0, 1, 2, 3};
        point.shape = {0.25, 0.25, 0.25, 0.25};
        point.theta = theta;
        return point;
    }

    long element = 0;
    std::vector<long> nodes;
    std::vector<double> shape;  // linear shape functions at the Gauss point
    double theta = 1.0;         // time weight of the element's own process
    std::map<const CNQProcess*, double> process_theta;

    // The scalar-element side: binding, node-value buffers (their values at
    // the Gauss point), the Gauss-point temperature and velocities.
    ElementBinding binding;
    std::map<ElementNodeBuffer, double> buffers;
    double gp_temperature = 0.0;
    std::array<double, 3> velocity{};      // phase code 0
    std::array<double, 3> gas_velocity{};  // phase code 10

    ElementBinding Binding() const override { return binding; }
    double InterpolateBuffer(ElementNodeBuffer b) override
    {
        auto it = buffers.find(b);
        return it == buffers.end() ? 0.0 : it->second;
    }
    double GaussPointTemperature() const override { return gp_temperature; }
    void GaussPointVelocity(int, int phase_code, double* v) const override
    {
        const std::array<double, 3>& source = phase_code == 10 ? gas_velocity : velocity;
        for (int k = 0; k < 3; ++k) v[k] = source[k];
    }

    // The stress-dependent models' side: the Gauss point, the rule's point
    // count, the point's coordinates and the liquid pressure.
    int gauss_point = -1;
    int gauss_points = 0;
    std::array<double, 3> coordinates{};
    double pressure = 0.0;
    int GaussPointNumber() const override { return gauss_point; }
    int GaussPointCount() const override { return gauss_points; }
    void GaussPointCoordinates(double& x, double& y, double& z) const override
    {
        x = coordinates[0];
        y = coordinates[1];
        z = coordinates[2];
    }
    double GaussPointPressure() const override { return pressure; }

    long ElementIndex() const override { return element; }
    double InterpolateProcessVariable(int column, const CNQProcess& process) override
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            sum += shape[i] * process.FetchNodeValue(nodes[i], column);
        return sum;
    }
    double ElementMeanOfProcessVariable(int column, const CNQProcess& process) override
    {
        double sum = 0.0;
        for (long n : nodes) sum += process.FetchNodeValue(n, column);
        return sum / static_cast<double>(nodes.size());
    }
    double TimeWeight(const CNQProcess* process) const override
    {
        auto it = process ? process_theta.find(process) : process_theta.end();
        return it == process_theta.end() ? theta : it->second;
    }
};

// A process of the type with primary and secondary variables (two columns
// each, old and new level) on node_count nodes, and element values (two
// columns each) on element_count elements; appended to process_list.
inline CNQProcess& AddProcess(ProcessTypeId type, const std::vector<std::string>& primaries,
                              const std::vector<std::string>& secondaries = {}, long node_count = 4,
                              const std::vector<std::string>& element_values = {},
                              long element_count = 1)
{
    auto process = std::make_unique<CNQProcess>();
    process->SetPcsType(type);
    process->primary_names = primaries;
    process->secondary_names = secondaries;
    for (const std::vector<std::string>* names : {&primaries, &secondaries})
        for (const std::string& name : *names)
        {
            process->node_value_names.push_back(name);
            process->node_value_names.push_back(name);
        }
    process->node_value_count = static_cast<int>(process->node_value_names.size());
    process->node_values.Reset(static_cast<std::size_t>(node_count),
                               process->node_value_names.size());
    for (const std::string& name : element_values)
    {
        process->element_value_names.push_back(name);
        process->element_value_names.push_back(name);
    }
    process->element_values.Reset(static_cast<std::size_t>(element_count),
                                  process->element_value_names.size());
    process_list.push_back(std::move(process));
    return *process_list.back();
}

// Writes both time levels of a variable at a node.
inline void SetLevels(CNQProcess& process, const std::string& name, long node, double old_value,
                      double new_value)
{
    int column = process.GetNodeValueIndex(name);
    process.StoreNodeValue(node, column, old_value);
    process.StoreNodeValue(node, column + 1, new_value);
}

inline void SetAllNodes(CNQProcess& process, const std::string& name, double old_value,
                        double new_value)
{
    const long nodes = static_cast<long>(process.node_values.Rows());
    for (long n = 0; n < nodes; ++n) SetLevels(process, name, n, old_value, new_value);
}

// Every material test starts and ends with empty lists and default globals.
class MaterialsTest : public testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        medium_groups.clear();
        medium_properties.clear();
        solid_properties.clear();
        component_properties.clear();
        component_indices.clear();
        fluid_properties.clear();
        process_list.clear();
        all_meshes.clear();
        fct_functions.clear();
        curve_table.assign(1, CurveEntry{{1.0, 1.0}});
        curve_count = 1;
        heat_transport_present = false;
        gravity_constant = 9.81;
        time_step_number = 0;
        current_time = 0.0;
        time_step_size = 0.0;
    }

    // Writes the file base + extension of the model folder and runs the
    // reader on the base path; returns what it printed on standard output.
    template <typename Reader>
    std::string ReadModelFile(const std::string& extension, const std::string& text, Reader reader,
                              std::string* err = nullptr)
    {
        dir_.Write("m" + extension, text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        reader(dir_ / "m");
        std::fflush(stdout);
        std::string out = testing::internal::GetCapturedStdout();
        std::string e = testing::internal::GetCapturedStderr();
        if (err) *err = e;
        return out;
    }

    std::string ReadFluids(const std::string& text, std::string* err = nullptr)
    {
        return ReadModelFile(
            ".mfp", text, [](const std::string& base) { MFPRead(base); }, err);
    }
    std::string ReadMedia(const std::string& text, std::string* err = nullptr)
    {
        return ReadModelFile(
            ".mmp", text, [](const std::string& base) { MMPRead(base); }, err);
    }
    // One fluid from the block text (without the "#FLUID_PROPERTIES" line).
    CFluidProperties& Fluid(const std::string& block)
    {
        ReadFluids("#FLUID_PROPERTIES\n" + block + "#STOP\n");
        if (fluid_properties.empty())
            fluid_properties.push_back(std::make_unique<CFluidProperties>());
        return *fluid_properties.back();
    }
    std::string ReadSolids(const std::string& text, std::string* err = nullptr)
    {
        return ReadModelFile(
            ".msp", text, [](const std::string& base) { MSPRead(base); }, err);
    }
    std::string ReadComponents(const std::string& text, std::string* err = nullptr)
    {
        return ReadModelFile(
            ".mcp", text, [](const std::string& base) { CPRead(base); }, err);
    }
    // One solid from the block text (without the "#SOLID_PROPERTIES" line).
    CSolidProperties& Solid(const std::string& block)
    {
        ReadSolids("#SOLID_PROPERTIES\n" + block + "#STOP\n");
        if (solid_properties.empty())
            solid_properties.push_back(std::make_unique<CSolidProperties>());
        return *solid_properties.back();
    }
    CMediumProperties& Medium(const std::string& block)
    {
        ReadMedia("#MEDIUM_PROPERTIES\n" + block + "#STOP\n");
        if (medium_properties.empty())
            medium_properties.push_back(std::make_unique<CMediumProperties>());
        return *medium_properties.back();
    }

    pmx_test::TempDir dir_;
};
}  // namespace materials_test
