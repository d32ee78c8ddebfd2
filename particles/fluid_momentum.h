// The fluid momentum process: turns the heads or pressures of the flow
// process into the velocity field that the particle tracker reads.
//
// Every step RunTimeStep solves one mass-matrix system per velocity component
// (M v = -integral N (K grad h)), stores VELOCITY1_X, _Y, _Z of the
// FLUID_MOMENTUM process at the nodes, derives an edge-normal velocity for
// every edge (the background-grid interpolation) and the element averages.
// On its first run with a RANDOM_WALK process it prepares the mesh for
// particles in plane elements: node velocities projected onto their plane,
// shared-plane records where planes meet, and every element's rotation
// angles.
//
// CreateFluidMomentum makes the one object of a run; the particle library
// owns it (DestroyFluidMomentum, at the end of the run before the meshes) and
// the first mesh points to it (CFEMesh::fluid_momentum).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "processes/process.h"

// One plane meeting at a node: its element, its share of the node's
// projected speed, the projected velocity n x (v x n), the normal and the
// element centroid relative to the node.
struct SharedEdgePlane
{
    int element = 0;
    double weight = 0.0;
    std::array<double, 3> velocity{};
    std::array<double, 3> normal{};
    std::array<double, 3> centroid_offset{};
};

// The planes of a node whose elements lie in several planes.
struct SharedEdgePlaneSet
{
    int count = 0;
    int node = 0;
    std::vector<SharedEdgePlane> planes;
};

class CFluidMomentum : public CNQProcess
{
public:
    CFluidMomentum();
    ~CFluidMomentum() override;

    // One step of the velocity field; returns 0.
    virtual double RunTimeStep();

    // --- Steps of RunTimeStep ---
    // The last FLUID_MOMENTUM entry of the numerics file; without one the
    // default numerics of a process without NUM data, after a warning.
    void SetUpNumerics();
    // Solves the velocity components of the mesh's coordinate code.
    void SolveVelocities();
    void ComputeEdgeNormalVelocities();
    // Plane projections, shared-plane records and rotation angles.
    void BuildSharedEdgePlanes();

    // The set of a node; null when the node has none (it is no junction of
    // planes).
    const SharedEdgePlaneSet* PlaneSetOfNode(long node) const;
    // The mesh whose nodes the sets belong to (null before the planes are
    // built).
    const CFEMesh* PlanesMesh() const { return planes_mesh_; }

    int planes_built = 0;
    // The element routine of the velocity solve (made on the first solve).
    FiniteElementStdPtr element_object;
    std::vector<std::unique_ptr<SharedEdgePlaneSet>> node_plane_sets;
    // The process worked for at the moment (FLUID_MOMENTUM; RANDOM_WALK for
    // the preparation test).
    CNQProcess* momentum_process = nullptr;

private:
    // The system of one velocity component over the mesh's nodes.
    std::unique_ptr<LinearSolverRecord> velocity_system_;
    const CFEMesh* element_object_mesh_ = nullptr;
    // Entry k: position in node_plane_sets of node k's set, -1 without one.
    std::vector<int> plane_set_of_node_;
    const CFEMesh* planes_mesh_ = nullptr;
};

// Makes the fluid momentum object when the model has a FLUID_MOMENTUM
// process; a FLUID_MOMENTUM process with no RICHARDS_FLOW, LIQUID_FLOW or
// GROUNDWATER_FLOW process before it ends the run.
void CreateFluidMomentum(const std::string& base_path);
// Destroys the object of the run and clears the first mesh's pointer to it.
void DestroyFluidMomentum();
// The object of the run; null without one.
CFluidMomentum* FluidMomentumObject();
// The new-level node-value columns of VELOCITY1_X, _Y, _Z of a
// FLUID_MOMENTUM process; a missing one ends the run naming the caller.
std::array<int, 3> NewVelocityColumns(const CNQProcess& P, const char* caller);
