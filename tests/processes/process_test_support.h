// Shared set-up of the process tests: a clean run state before and after
// each test, process files read from text, and small meshes in the mesh list.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "conditions/boundary_condition_group.h"
#include "control/time_control.h"
#include "mesh/mesh_list.h"
#include "mesh/mesh_test_support.h"
#include "processes/process.h"
#include "processes/process_file.h"
#include "test_support.h"

namespace process_test
{
// The 2 m x 2 m square at z = 0: its outline as the polygon of TOP (type 0:
// nodes in its plane) and of PLAN (type 3: nodes above or below it too).
inline const char* kSquareGeometry =
    "#POINTS\n0 0 0 0\n1 2 0 0\n2 2 2 0\n3 0 2 0\n"
    "#POLYLINE\n$NAME\nOUTLINE\n$POINTS\n0\n1\n2\n3\n0\n"
    "#SURFACE\n$NAME\nTOP\n$TYPE\n0\n$POLYLINES\nOUTLINE\n"
    "#SURFACE\n$NAME\nPLAN\n$TYPE\n3\n$POLYLINES\nOUTLINE\n#STOP\n";
// One third of the areas (0.5 each) of the triangles at each node of the
// square's 3 x 3 grid, two triangles per unit square.
inline const double kGridPatchAreas[9] = {1.0 / 3, 1.0 / 2, 1.0 / 6, 1.0 / 2, 1.0,
                                          1.0 / 2, 1.0 / 6, 1.0 / 2, 1.0 / 3};

// Empties every model list and resets the flags that the process file and
// the configuration set.
inline void ResetRunState()
{
    DeleteAllProcesses();
    heat_transport_present = flow_or_transport_present = deformation_present = false;
    mass_transport_present = dynamic_deformation_present = strong_discontinuity = false;
    richards_two_continua = false;
    mass_transport_process_count = 0;
    deformation_coupling_mode = 0;
    deformation_dimension = 0;
    problem_dimension_index = -1;
}

// A Dirichlet record of the process's first variable at the node, with no
// condition object beside it.
inline CNodalBoundaryValue& AddDirichlet(CNQProcess& p, long node, double value)
{
    auto record = std::make_unique<CNodalBoundaryValue>();
    record->geo_node_number = record->msh_node_number = node;
    record->node_value = value;
    record->pcs_pv_name = p.primary_names.front();
    p.bc_nodes.push_back(std::move(record));
    p.bc_node_conditions.push_back(nullptr);
    return *p.bc_nodes.back();
}

// The node value table that creation makes, all 0, for a process that is
// only configured: both levels of each primary variable, then the secondary
// values.
inline void MakeNodeValueTable(CNQProcess& p)
{
    p.CreateValueTables();
}

class ProcessTest : public testing::Test
{
protected:
    void SetUp() override { ResetRunState(); }
    void TearDown() override { ResetRunState(); }

    // Reads the text as the process file of a temporary model; answers what
    // PCSRead printed on standard output.
    std::string ReadProcessFile(const std::string& text)
    {
        pmx_test::TempDir dir;
        dir.Write("m.pcs", text);
        testing::internal::CaptureStdout();
        PCSRead(dir / "m");
        return testing::internal::GetCapturedStdout();
    }

    // Puts a mesh into the mesh list (topology built) and answers it.
    CFEMesh& AddMesh(const std::vector<std::array<double, 3>>& nodes,
                     const std::vector<std::string>& elements)
    {
        all_meshes.push_back(mesh_test::BuildMesh(nodes, elements));
        problem_dimension_index = all_meshes.back()->coordinate_code / 10 - 1;
        return *all_meshes.back();
    }
    // Two line elements along x: 3 nodes.
    CFEMesh& AddLineMesh() { return AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {"0 line 0 1", "0 line 1 2"}); }
    // Two quadrilaterals in the x-y plane: 6 corner nodes.
    CFEMesh& AddQuadMesh()
    {
        return AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                       {"0 quad 0 1 4 3", "0 quad 1 2 5 4"});
    }
    // One hexahedron: 8 corner nodes.
    CFEMesh& AddHexMesh() { return AddMesh(mesh_test::UnitCube(), {"0 hex 0 1 2 3 4 5 6 7"}); }

    // A process of the type at the end of the process list, made as the
    // process file reader makes it (deformation types as deformation
    // processes).
    CNQProcess& AddProcess(ProcessTypeId type, const std::string& extra_lines = std::string())
    {
        pmx_test::TempDir dir;
        dir.Write("m.pcs", "#PROCESS\n$PCS_TYPE\n" + ProcessTypeName(type) + "\n" + extra_lines +
                               "#STOP\n");
        std::vector<std::unique_ptr<CNQProcess>> before;
        before.swap(process_list);
        testing::internal::CaptureStdout();
        PCSRead(dir / "m");
        testing::internal::GetCapturedStdout();
        before.push_back(std::move(process_list.back()));
        before.back()->process_number = static_cast<int>(before.size()) - 1;
        process_list.swap(before);
        return *process_list.back();
    }

    // A time control of the process type with the time unit.
    CTimeDiscretization& AddTimeControl(const std::string& pcs_type_name,
                                        const std::string& unit = "SECOND")
    {
        time_controls.push_back(std::make_unique<CTimeDiscretization>());
        time_controls.back()->pcs_type_name = pcs_type_name;
        time_controls.back()->time_unit = unit;
        return *time_controls.back();
    }

    // Config for every process, then Create for the first `create` of them
    // (all by default), as the driver runs them.
    void RunConfigAndCreate(std::size_t create = static_cast<std::size_t>(-1))
    {
        for (std::size_t i = 0; i < process_list.size(); ++i)
        {
            process_list[i]->list_position = static_cast<int>(i);
            process_list[i]->Config();
        }
        for (std::size_t i = 0; i < process_list.size() && i < create; ++i)
            process_list[i]->Create();
    }
    // The same, answering what they printed.
    std::string ConfigureAndCreate(std::size_t create = static_cast<std::size_t>(-1))
    {
        testing::internal::CaptureStdout();
        RunConfigAndCreate(create);
        return testing::internal::GetCapturedStdout();
    }
};
}  // namespace process_test
