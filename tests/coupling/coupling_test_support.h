// Shared set-up of the coupling tests: meshes of hexahedra in a row, a
// stand-in of the dissolved-CO2 transport process, and a clean run state.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "control/time_control.h"
#include "materials/component_properties.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "processes/process_test_support.h"

namespace coupling_test
{
// Nodes of a row of n hexahedra of size dx x dy x dz along x: node
// ix + (n + 1) (iy + 2 iz); element b joins the nodes of ix = b and b + 1.
inline std::vector<std::array<double, 3>> RowNodes(int n, double dx, double dy, double dz)
{
    std::vector<std::array<double, 3>> nodes;
    for (int iz = 0; iz < 2; ++iz)
        for (int iy = 0; iy < 2; ++iy)
            for (int ix = 0; ix <= n; ++ix) nodes.push_back({ix * dx, iy * dy, iz * dz});
    return nodes;
}
inline std::vector<std::string> RowElements(int n)
{
    std::vector<std::string> elements;
    auto node = [n](int ix, int iy, int iz)
    { return std::to_string(ix + (n + 1) * (iy + 2 * iz)); };
    for (int b = 0; b < n; ++b)
        elements.push_back("0 hex " + node(b, 0, 0) + " " + node(b + 1, 0, 0) + " " +
                           node(b + 1, 1, 0) + " " + node(b, 1, 0) + " " + node(b, 0, 1) + " " +
                           node(b + 1, 0, 1) + " " + node(b + 1, 1, 1) + " " + node(b, 1, 1));
    return elements;
}
// The x index of a node of the row.
inline int RowIndex(long node, int n)
{
    return static_cast<int>(node % (n + 1));
}

// The transport process of the dissolved CO2 as the couplings see it: one
// primary variable of that name, its two levels per node, at the end of
// process_list.
inline CNQProcess& AddCo2Process(CFEMesh& mesh, const std::string& name = "CO2_w")
{
    auto p = std::make_unique<CNQProcess>();
    p->SetPcsType(MASS_TRANSPORT);
    p->primary_names = {name};
    p->node_value_names = {name, name};
    p->node_value_count = 2;
    p->mesh = &mesh;
    p->node_values.Reset(mesh.node_list.size(), 2);
    process_list.push_back(std::move(p));
    return *process_list.back();
}

// The immobile component "CO2_w" of the component list, for a transport
// process of the dissolved CO2 made with the flow process.
inline void AddCo2Component()
{
    auto component = std::make_unique<CompProperties>();
    component->name = "CO2_w";
    component->index = 0;
    component_indices["CO2_w"] = 0;
    component_properties[0] = std::move(component);
}

class CouplingTest : public process_test::ProcessTest
{
protected:
    CFEMesh& AddRow(int n, double dx = 1.0, double dy = 1.0, double dz = 1.0)
    {
        return AddMesh(RowNodes(n, dx, dy, dz), RowElements(n));
    }
    // A bare process with a time control at the step.
    CNQProcess& AddSteppedProcess(int step)
    {
        time_controls.push_back(std::make_unique<CTimeDiscretization>());
        time_controls.back()->step_index = step;
        auto p = std::make_unique<CNQProcess>();
        p->SetPcsType(LIQUID_FLOW);
        p->time_control = time_controls.back().get();
        process_list.push_back(std::move(p));
        return *process_list.back();
    }
};
}  // namespace coupling_test
