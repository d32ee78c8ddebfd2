// The random-walk particle tracker: the particles of a run, read from the
// particle file (base path + ".pct") during model input, moved once per
// RANDOM_WALK step through the velocity field of the fluid momentum process
// and written as legacy VTK polydata (base path + "RWPT_<step>.particles.vtk").
//
// The first mesh owns the tracker (CFEMesh::particle_tracker). The geometry
// works on the flow mesh (GetFlowMeshForParticles); with one mesh the two are
// the same.
//
// Where the operations live: reading, the velocity file and the output in
// particle_tracker.cpp; rotations, segment and edge intersections and the
// element rotation angles in particle_geometry.cpp; velocities, the
// background grid, gradients and the dispersion tensor in
// particle_velocity.cpp; the movement over a step in particle_movement.cpp.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "control/base/names.h"
#include "particles/particle_materials.h"

class CFEMesh;
class CNQProcess;
namespace Mesh_Group
{
class CElem;
}

// The state of one particle.
struct TrackedParticle
{
    double x = 0.0, y = 0.0, z = 0.0;
    // Pore velocity at the position.
    double vx = 0.0, vy = 0.0, vz = 0.0;
    // Hydraulic conductivity k rho 9.81 / mu of the particle's element.
    double conductivity = 0.0;
    // Hydrodynamic dispersion tensor, row after row (xx, xy, xz, yx, ...).
    std::array<double, 9> dispersion{};
    double dvx_dx = 0.0, dvy_dy = 0.0, dvz_dz = 0.0;
    // Particle time; within a sub-step the trial state keeps here the time
    // still to be covered.
    double time = 0.0;
    // The particle moves from this time on.
    double release_time = 0.0;
    // Element of the flow mesh holding the particle; kLost once it has left.
    int element = 0;
    // 0 mobile, 1 attached (does not move), 2 removed (final).
    int identity = 0;

    static constexpr int kLost = -10;
};

// previous: the state read from the particle file, never changed; current:
// the state that moves.
struct ParticleStepPair
{
    TrackedParticle previous;
    TrackedParticle current;
};

// One cell of the background grid and the element whose centroid lies in it
// (kNoElement when none does).
struct GridCell
{
    int ix = 0, iy = 0, iz = 0;
    int element = kNoElement;

    static constexpr int kNoElement = -5;
};

class ParticleTracker
{
public:
    // Seed mode 0 seeds the random generator with the calendar time, 1 with
    // 1; any other value leaves it as it is.
    explicit ParticleTracker(int seed_mode = 2);
    virtual ~ParticleTracker() = default;
    ParticleTracker(const ParticleTracker&) = delete;
    ParticleTracker& operator=(const ParticleTracker&) = delete;

    // --- The operations of a RANDOM_WALK step (virtual so that the driver's
    //     tests can stand in for the tracker) ---
    // Reads base_path + ".vel": three velocity components per node of the
    // flow mesh into the new level of VELOCITY1_X, _Y, _Z of the
    // FLUID_MOMENTUM process. A missing or short file ends the run. Returns 1.
    virtual int ReadVelocityFile(const std::string& base_path);
    // The background grid over the geometry's bounding box (velocity source 2).
    virtual void BuildGrid();
    // Moves every particle over a step of length dt in n equal sub-steps.
    virtual void AdvanceTimeStep(double dt, int n);
    // The particle output that is due at this time and step.
    virtual void WriteOutput(double time, int step);

    // Writes base path + "RWPT_<step>.particles.vtk"; nothing when it cannot
    // be opened.
    void WriteParticlesVTK(int step);

    // --- Geometry (particle_geometry.cpp) ---
    // The rotation of a vector into the plane of a line or plane element and
    // back (the element's rotation angles, computed on first need with the
    // flow mesh's coordinate code).
    void ToElementPlane(Mesh_Group::CElem& element, double* v);
    void FromElementPlane(Mesh_Group::CElem& element, double* v);
    // The same for the element of that index in the flow mesh.
    void RotateToElement(int element, double* v);
    void RotateFromElement(int element, double* v);
    // Segment (a, b)-(c, d) against segment (e, f)-(g, h): 1 a hit at (ix, iy)
    // with parameters p along the first and q along the second, 0 no hit,
    // -1 parallel or disjoint, 2 collinear overlap.
    static int IntersectSegments2D(double a, double b, double c, double d, double e, double f,
                                   double g, double h, double& p, double& q, double& ix,
                                   double& iy);
    // The crossings of the line through the particle along axis 0 (x) or 1
    // (y) with its element's boundary, forwards into A and backwards into B:
    // 2, 1, or -1 for none.
    int IntersectElementEdges(const TrackedParticle& particle, double* A, double* B, int axis);
    // The angles a0 (x-z plane), a1 (y-z plane) and the plane offset of the
    // element, with the normal of the flow mesh's coordinate code.
    static void ElementRotationAngles(Mesh_Group::CElem& element, int coordinate_code);

    // --- Velocities and dispersion (particle_velocity.cpp) ---
    // Pore velocity and conductivity from the node velocities of the
    // FLUID_MOMENTUM process in the particle's element.
    void InterpolateVelocity(TrackedParticle& particle);
    // The element of the particle's grid cell: GridCell::kNoElement for a
    // cell without element, kLost outside the bounding box.
    int FindGridCell(const TrackedParticle& particle) const;
    // Pore velocity and element from the background grid and the edge-normal
    // velocities.
    void InterpolateVelocityFDM(TrackedParticle& particle);
    // dvx_dx, dvy_dy, dvz_dz of the particle; -1 when its element's boundary
    // gives no crossings.
    int VelocityGradient(TrackedParticle& particle);
    void DispersionTensor(TrackedParticle& particle);

    // --- Movement over a step (particle_movement.cpp) ---
    // One sub-step of every particle: length dt, elapsed the time of the
    // step already covered.
    void AdvanceParticles(double dt, double elapsed);
    // One displacement of the trial state Y over its remaining time, from
    // the particle's current state Q: kWholeStep or kCrossedEdge.
    int DisplaceParticle(TrackedParticle& Q, TrackedParticle& Y);
    void RandomDisplacement(const TrackedParticle& Y, const double* Z, const double* V,
                            const double* g, double t, double* displacement);
    // Uniform components in [-1, 1) for the first `dimension` entries, 0
    // for the others.
    static void RandomDriftVector(double* Z, int dimension);
    int SolveForDisplacementByDerivativeOfDispersion(TrackedParticle& Q, double* g);
    // The particle's element when it lies in it, -1 otherwise; for line
    // elements the element found along the axis, kLost when none.
    int SearchElement(const TrackedParticle& particle);
    // The element holding the particle (its own, three levels of
    // neighbours, then every element); kLost when none does.
    int MoveToNeighbour(TrackedParticle& particle);

    static constexpr int kWholeStep = 0;
    static constexpr int kCrossedEdge = 1;
    // Trial displacements of one particle in one sub-step before it stops.
    static constexpr int kMaxDisplacements = 1000;

    // --- Data ---
    int particle_count = 0;
    // Particles that left the outflow box in the current step.
    int lost_count = 0;
    int mode = 0;             // random-walk mode 0 to 5 ($NUM_TYPE)
    int velocity_source = 0;  // 0 node velocities, 1 from the velocity file, 2 background grid
    int grid_built = 0;
    double last_output_time = 0.0;
    // One uniform number per particle, drawn while the file is read (the
    // removal test).
    std::vector<double> uniform_draws;
    std::vector<ParticleStepPair> particles;
    // The FLUID_MOMENTUM process (set by every velocity interpolation).
    CNQProcess* momentum_process = nullptr;
    // The mesh of the last geometric operation.
    CFEMesh* mesh = nullptr;
    std::vector<GridCell> grid_cells;
    std::vector<std::string> output_names;
    int grid_nx = 0, grid_ny = 0, grid_nz = 0;
    double grid_dx = 0.0, grid_dy = 0.0, grid_dz = 0.0;
    double domain_lx = 0.0, domain_ly = 0.0, domain_lz = 0.0;
    // Minimum corner of the geometry's bounding box (the grid's origin).
    double domain_x0 = 0.0, domain_y0 = 0.0, domain_z0 = 0.0;
    // Component 0 as the movement reads it, loaded at the first step.
    ParticleComponent component;
    // Full-mesh scans of MoveToNeighbour (the neighbour search failed).
    long full_scans = 0;

    // Largest number of background-grid cells.
    static constexpr long kMaxGridCells = 10000000;

private:
    // The flow mesh and the FLUID_MOMENTUM process into mesh and
    // momentum_process; a run without them ends with a message naming the
    // caller.
    void BindFlowMesh(const char* caller);
    // BindFlowMesh unless both are bound (the steps bind them anew).
    void EnsureFlowMesh(const char* caller);
    // A particle's element of the flow mesh; the run ends for an index
    // outside it.
    Mesh_Group::CElem& ElementOf(int element, const char* caller) const;
    // The node velocity of the FLUID_MOMENTUM process (new level), or at a
    // node where planes meet the velocity of the element's plane; divided by
    // the porosity.
    void NodeVelocity(long node, Mesh_Group::CElem& element, double porosity, double* u);
    // The element may hold particles: a line element (of coordinate code 10,
    // 11 or 12) or a plane element; otherwise the run ends naming both.
    void RequireMovableElement(int particle, int element);
    // The edges of an element that its edge list holds.
    static int EdgeCount(const Mesh_Group::CElem& element);
    // The end nodes of an element's edge in the element's plane.
    void EdgeInPlane(Mesh_Group::CElem& element, int edge, double* N0, double* N1);
    // The element's rotation angles, computed on first need.
    const std::array<double, 3>& Angles(Mesh_Group::CElem& element);
    // The cosines and sines of an element's angles and its plane offset,
    // kept per element of the flow mesh (the angles never change).
    struct PlaneRotation
    {
        double c0 = 1.0, s0 = 0.0, c1 = 1.0, s1 = 0.0, offset = 0.0;
        bool ready = false;
    };
    const PlaneRotation& Rotation(Mesh_Group::CElem& element);
    // The bound mesh, the flow mesh bound first where none is; null without
    // a flow mesh.
    CFEMesh* FlowMesh();
    // The flow mesh's coordinate code (the mesh bound first).
    int FlowCoordinateCode();
    // The velocity, gradients and dispersion of a state by the mode.
    void EvaluateState(TrackedParticle& state, bool gradient);
    // Attachment and removal of application type 2 for particle `index`.
    void ApplicationTests(ParticleStepPair& pair, int index);
    // Node-value columns of VELOCITY1_X, _Y, _Z of the momentum process (new
    // level), resolved once per process.
    const std::array<int, 3>& VelocityColumns();

    std::vector<PlaneRotation> plane_rotations_;  // by element position
    PlaneRotation other_rotation_;                // an element of no flow mesh
    std::array<int, 3> velocity_columns_{-1, -1, -1};
    const CNQProcess* velocity_columns_process_ = nullptr;
};

// Creates the tracker of the first mesh and reads base_path + ".pct"; nothing
// without a mesh. A missing file gives a tracker without particles.
void ReadParticleFile(const std::string& base_path);
// Destroys a tracker through the mesh's deleter (ParticleTrackerPtr).
void DestroyParticleTracker(ParticleTracker* tracker);
// The normal of an element's plane: the third column of its transform on
// meshes of coordinate code 22 and 32, else (0, 0, 1).
std::array<double, 3> ParticlePlaneNormal(Mesh_Group::CElem& element, int coordinate_code);
// RICHARDS_FLOW, LIQUID_FLOW or GROUNDWATER_FLOW: the flows whose velocities
// the particles follow.
bool IsParticleFlowType(ProcessTypeId type);
// The mesh of the last RICHARDS_FLOW, LIQUID_FLOW or GROUNDWATER_FLOW process
// of process_list; null without one.
CFEMesh* GetFlowMeshForParticles();
// The tracker of the first mesh; null when there is none.
ParticleTracker* FirstMeshParticleTracker();
