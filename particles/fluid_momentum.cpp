/*
 * Solves nodal velocities from a flow field and prepares what particle tracking needs from them:
 * velocities across edges, element averages, rotation angles and the planes that meet at a node. A
 * single object at file scope does the work, and the first mesh holds a plain pointer to it.
 * RunTimeStep walks the process list in order: a flow process selects the mesh, and a
 * FLUID_MOMENTUM process after it solves on that mesh and stores the new-level velocity columns,
 * which the edge and element steps then read. The particle preparation follows the first solve,
 * because it reads those velocities and projects some of them onto their plane.
 */
#include "particles/fluid_momentum.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "control/base/messages.h"
#include "fem/scalar_element.h"
#include "materials/fluid_properties.h"
#include "mesh/mesh_list.h"
#include "particles/particle_tracker.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"

namespace
{
// The sole owner of the object. The mesh keeps a raw pointer to it, which DestroyFluidMomentum
// clears before the object goes.
std::unique_ptr<CFluidMomentum> fluid_momentum_object;


// Used for node values and element values alike. The position is also the axis, 0 for x to 2 for
// z, so the order must not change.
const char* const kVelocityNames[3] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};

std::array<double, 3> Cross(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Length(const std::array<double, 3>& a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// The angle between two vectors; 0 when one of them is zero.
double Angle(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    const double la = Length(a), lb = Length(b);
    // Returning 0 avoids a division by zero, and makes the callers' tests for more than a right
    // angle treat a zero vector as not pointing away.
    if (la == 0.0 || lb == 0.0)
        return 0.0;
    const double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
    // Rounding can push the cosine of parallel vectors slightly above 1, for which acos would
    // return NaN.
    return std::acos(std::clamp(c, -1.0, 1.0));
}

// The velocity components solved on a mesh of the coordinate code (0 x,
// 1 y, 2 z).
std::vector<int> SolvedComponents(int coordinate_code)
{
    // The entries are axes and their positions are equation numbers, which differ for code 22:
    // position 1 there is axis 2. An unlisted code gives an empty list, so no component is solved.
    switch (coordinate_code)
    {
    case 10:
        return {0};
    case 11:
        return {1};
    case 12:
        return {2};
    case 21:
        return {0, 1};
    case 22:
        return {0, 2};
    case 32:
        return {0, 1, 2};
    default:
        return {};
    }
}

// The rotation angles of every line and plane element.
void ComputeRotationAngles(CFEMesh& mesh)
{
    for (const auto& element : mesh.element_list)
        if (element->dimension < 3)
            ParticleTracker::ElementRotationAngles(*element, mesh.coordinate_code);
}
}  // namespace

std::array<int, 3> NewVelocityColumns(const CNQProcess& P, const char* caller)
{
    std::array<int, 3> columns{};
    // The named column holds the old level and the next one the new: a name found in column 4
    // gives 5.
    for (int k = 0; k < 3; ++k) columns[k] = P.NodeValueColumn(kVelocityNames[k], caller) + 1;
    return columns;
}

void CreateFluidMomentum(const std::string&)
{
    // Creating again first removes the earlier object, so no mesh is left pointing to it.
    DestroyFluidMomentum();
    bool flow_before = false;
    for (const auto& process : process_list)
    {
        // Checking the first such process is enough, because a flow process before it also stands
        // before the later ones.
        if (process->GetPcsType() == FLUID_MOMENTUM)
        {
            if (!flow_before)
                ExitWithError("Error in CreateFluidMomentum: FLUID_MOMENTUM needs a RICHARDS_FLOW, "
                              "LIQUID_FLOW or GROUNDWATER_FLOW process before it in the process "
                              "file");
            break;
        }
        flow_before = flow_before || IsParticleFlowType(process->GetPcsType());
    }
    // Without such a process or without a mesh no object is made, and FluidMomentumObject keeps
    // returning null.
    if (!FindProcessByType(FLUID_MOMENTUM) || all_meshes.empty())
        return;
    fluid_momentum_object = std::make_unique<CFluidMomentum>();
    fluid_momentum_object->SetPcsType(FLUID_MOMENTUM);
    all_meshes.front()->fluid_momentum = fluid_momentum_object.get();
}

void DestroyFluidMomentum()
{
    if (!fluid_momentum_object)
        return;
    // The pointers are cleared while the object still exists, and just those that point to it;
    // resetting first would leave them dangling.
    for (const auto& mesh : all_meshes)
        if (mesh->fluid_momentum == fluid_momentum_object.get())
            mesh->fluid_momentum = nullptr;
    fluid_momentum_object.reset();
}

CFluidMomentum::CFluidMomentum() = default;
CFluidMomentum::~CFluidMomentum() = default;

CFluidMomentum* FluidMomentumObject()
{
    // Null until CreateFluidMomentum has made an object and again after DestroyFluidMomentum. The
    // caller must not delete the result.
    return fluid_momentum_object.get();
}

double CFluidMomentum::RunTimeStep()
{
    // 1.
    SetUpNumerics();
    // 2. Each FLUID_MOMENTUM process on the mesh of the last flow process
    // before it.
    for (const auto& process : process_list)
    {
        // SolveVelocities takes its process from this member and its mesh from the one set by the
        // last flow process, so both have to be in place before the call.
        momentum_process = process.get();
        const ProcessTypeId type = process->GetPcsType();
        if (IsParticleFlowType(type))
            mesh = MSHFindByProcessName(process->TypeName());
        else if (type == FLUID_MOMENTUM)
            SolveVelocities();
    }
    // 3. The preparation for particles, once.
    momentum_process = FindProcessByType(RANDOM_WALK);
    // The node velocities read here come from the solve above, which is why this cannot move
    // before the loop. The counter keeps later steps from building the plane sets again.
    if (momentum_process && planes_built == 0)
    {
        if (!mesh)
            ExitWithError("Error in CFluidMomentum::RunTimeStep: no flow mesh");
        // BuildSharedEdgePlanes ends by computing the rotation angles itself, so both branches
        // leave them ready.
        if (mesh->coordinate_code != 32)
            BuildSharedEdgePlanes();
        else
            ComputeRotationAngles(*mesh);
        planes_built = 1;
    }
    return 0.0;
}

void CFluidMomentum::SetUpNumerics()
{
    CNumericalSettings* found = nullptr;
    // The search does not stop at a match, so the last of several FLUID_MOMENTUM records wins.
    for (const auto& record : numerics_list)
        if (record->pcs_type_name == "FLUID_MOMENTUM")
            found = record.get();
    if (!found)
    {
        std::cout << "Warning in CNQProcess::Create() - no numerical properties" << std::endl;
        // Settings found or made in an earlier call are kept. The default record is made once and
        // owned by this object, whereas a found one belongs to the list. The iteration limit and
        // tolerance keep their values on this path.
        if (!numerics)
        {
            own_numerics = std::make_unique<CNumericalSettings>("FLUID_MOMENTUM");
            numerics = own_numerics.get();
        }
        return;
    }
    numerics = found;
    max_nonlinear_iterations = found->nonlinear_max_iterations;
    nonlinear_tolerance = found->nonlinear_tolerance;
}

void CFluidMomentum::SolveVelocities()
{
    const char* caller = "CFluidMomentum::SolveVelocities";
    CNQProcess* P = momentum_process;
    CFEMesh* M = mesh;
    if (!M)
        ExitWithError("Error in CFluidMomentum::SolveVelocities: no flow mesh");
    if (!P->equation_system)
        ExitWithError("Error in CFluidMomentum::SolveVelocities: FLUID_MOMENTUM has no equation "
                      "system");
    // The process's system holds a block per velocity component; each
    // component is one system over the mesh's nodes, solved in a record of
    // that size.
    const long n = M->NodeCount(false);
    // The record is kept from step to step and made anew when the node count or the storage model
    // changes, as its arrays are sized for both.
    if (!velocity_system_ || velocity_system_->dimension != n ||
        velocity_system_->storage_model != numerics->storage_model)
    {
        velocity_system_ = NewLinearSolverRecord(numerics->storage_model, n);
        SetupProcessLinearSolver(velocity_system_.get(), numerics);
    }
    // Checked here because the loop that stores the solution reads one entry of this table for
    // each of the n equations.
    if (static_cast<long>(M->node_numbers.size()) < n)
        ExitWithError("Error in CFluidMomentum::SolveVelocities: the mesh has no equation-to-node "
                      "table");
    // 1. The element routine of the momentum process, made once: the
    // materials keep pointing to the element object they last evaluated at.
    const int code = M->axisymmetric ? -M->coordinate_code : M->coordinate_code;
    // The sign of the code carries the axisymmetry: code 21 becomes -21 on an axisymmetric mesh. A
    // new element object is made for a new mesh only.
    if (!element_object || element_object_mesh_ != M)
    {
        element_object = FiniteElement::MakeFiniteElementStd(P, code, 1);
        element_object_mesh_ = M;
    }
    element_object->SetGaussPointsPerDirection(numerics->gauss_points);
    // 2.
    const std::vector<int> components = SolvedComponents(M->coordinate_code);
    const std::array<int, 3> columns = NewVelocityColumns(*P, caller);
    // 3. Once per fluid phase.
    const int phases = std::max(FluidPropertiesCount(), 1);
    // The process's own system is put aside so that the calls made through P below work on the
    // smaller one-component system. It must be put back before returning.
    LinearSolverRecord* process_system = P->equation_system;
    P->equation_system = velocity_system_.get();
    for (int phase = 0; phase < phases; ++phase)
    {
        // 3.1 M v_c = -integral N_j (K grad h)_c, component by component.
        for (std::size_t i = 0; i < components.size(); ++i)
        {
            // The position i goes to the element routine and the boundary conditions, the axis c
            // to the result columns. With code 22 the second pass has i = 1 and c = 2, so its
            // solution lands in the z column.
            const int c = components[i];
            SetLinearSolverType(velocity_system_.get(), numerics);
            // The same record serves one component after another, so what the previous one
            // assembled has to be cleared first.
            ZeroLinearSolver(velocity_system_.get());
            for (const auto& element : M->element_list)
            {
                // Unmarked elements add nothing to the system.
                if (!element->mark)
                    continue;
                // The system has one equation per corner node, so the elements are evaluated in
                // their linear form.
                element->quadratic = false;
                element_object->LoadElementGeometry(*element, false);
                element_object->AssembleFluidMomentum(0, static_cast<int>(i));
            }
            // The conditions go in after the last element has been added and before the solve,
            // since they act on the assembled system.
            P->IncorporateBoundaryConditions(-1, static_cast<int>(i));
            ExecuteLinearSolver(*velocity_system_);
            // The solution is in equation order and the node values in node order: if the table's
            // first entry is 5, the first unknown is stored at node 5.
            for (long j = 0; j < n; ++j)
                P->StoreNodeValue(M->node_numbers[static_cast<std::size_t>(j)], columns[c],
                                  velocity_system_->x[static_cast<std::size_t>(j)]);
        }
        // 3.2
        ComputeEdgeNormalVelocities();
        // 3.3 Element averages over the corner nodes.
        std::array<int, 3> element_columns{};
        for (int k = 0; k < 3; ++k)
        {
            // The index is tested before 1 is added, because a missing name would otherwise turn
            // from -1 into 0 and pass for a valid column.
            const int column = P->FindElementValueIndex(kVelocityNames[k]);
            if (column < 0)
                ExitWithError(std::string("Error in CFluidMomentum::SolveVelocities: "
                                          "FLUID_MOMENTUM has no element value ") +
                              kVelocityNames[k]);
            element_columns[k] = column + 1;
        }
        for (std::size_t e = 0; e < M->element_list.size(); ++e)
        {
            const Mesh_Group::CElem& element = *M->element_list[e];
            const int corners = element.corner_node_count;
            for (int k = 0; k < 3; ++k)
            {
                // The plain mean of the corner values: 1, 2 and 6 give 3. An element without
                // corners gets 0 instead of a division by zero.
                double sum = 0.0;
                for (int a = 0; a < corners; ++a)
                    sum += P->FetchNodeValue(element.node_indices[static_cast<std::size_t>(a)],
                                             columns[k]);
                P->StoreElementValue(static_cast<long>(e), element_columns[k],
                                     corners > 0 ? sum / corners : 0.0);
            }
        }
    }
    // Without this the process would keep pointing to the one-component record, which this object
    // owns and may replace in a later step.
    P->equation_system = process_system;
}

void CFluidMomentum::ComputeEdgeNormalVelocities()
{
    CNQProcess* P = FindProcessByType(FLUID_MOMENTUM);
    if (!P || all_meshes.empty())
        return;
    const std::array<int, 3> columns =
        NewVelocityColumns(*P, "CFluidMomentum::ComputeEdgeNormalVelocities");
    for (const auto& edge : all_meshes.front()->EdgeList())
    {
        // Allocated on the first visit and reused afterwards, so pointers to it stay valid from
        // step to step.
        if (!edge->normal_velocity)
            edge->normal_velocity = std::make_unique<std::array<double, 3>>();
        std::array<double, 3>& out = *edge->normal_velocity;
        // Reset before the length test, so an edge skipped there holds zero and not the value of
        // an earlier step.
        out = {0.0, 0.0, 0.0};
        const Mesh_Group::CNode& a = *edge->nodes[0];
        const Mesh_Group::CNode& b = *edge->nodes[1];
        // 1. The unit tangent in the x-y plane and the normal (-t.y, t.x).
        double t[2] = {b.x - a.x, b.y - a.y};
        const double length = std::sqrt(t[0] * t[0] + t[1] * t[1]);
        // An edge that runs along z alone has no direction in the x-y plane, so no normal can be
        // formed.
        if (length == 0.0)
            continue;
        t[0] /= length;
        t[1] /= length;
        const double normal[2] = {-t[1], t[0]};
        // 2., 3. The part of each end velocity across the edge, along the
        // normal: sqrt(1 - c^2) |v| n with c = t.v / |v|.
        double part[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
        double sum[2] = {0.0, 0.0};
        const Mesh_Group::CNode* nodes[2] = {&a, &b};
        for (int k = 0; k < 2; ++k)
        {
            const long node = nodes[k]->equation_index;
            const double v[2] = {P->FetchNodeValue(node, columns[0]),
                                 P->FetchNodeValue(node, columns[1])};
            sum[0] += v[0];
            sum[1] += v[1];
            const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1]);
            // A node practically at rest keeps its zero part, which avoids dividing by a tiny
            // speed; it still counts as one of the two in the mean.
            if (speed < 1e-12)
                continue;
            // For the tangent (1, 0), whose normal is (0, 1), the velocity (3, 4) has speed 5 and
            // c = 0.6, so the part across is 0.8 times 5 = 4. The velocity (3, -4) gives the same
            // 4, as the root loses the side; the sign is recovered from the mean below.
            const double c = (t[0] * v[0] + t[1] * v[1]) / speed;
            // The bound of 0 keeps rounding in c from putting a negative number under the root
            // when the velocity runs along the edge.
            const double across = std::sqrt(std::max(0.0, 1.0 - c * c)) * speed;
            part[k][0] = across * normal[0];
            part[k][1] = across * normal[1];
        }
        // 4. The mean, turned to point along the mean end velocity.
        const std::array<double, 3> m = {(part[0][0] + part[1][0]) / 2.0,
                                         (part[0][1] + part[1][1]) / 2.0, 0.0};
        const std::array<double, 3> w = {sum[0] / 2.0, sum[1] / 2.0, 0.0};
        // The limit is a right angle. If both ends have the velocity (3, -4) on an edge along x, m
        // is (0, 4) and the angle to w has the cosine -0.8, so m is turned to (0, -4). A zero mean
        // gives angle 0 and stays as it is.
        const double sign = Angle(m, w) > 1.570796 ? -1.0 : 1.0;
        // 5.
        out = {sign * m[0], sign * m[1], 0.0};
    }
}

void CFluidMomentum::BuildSharedEdgePlanes()
{
    CFEMesh* M = GetFlowMeshForParticles();
    CNQProcess* P = FindProcessByType(FLUID_MOMENTUM);
    if (!M || !P)
        ExitWithError("Error in CFluidMomentum::BuildSharedEdgePlanes: the preparation needs a "
                      "flow mesh and a FLUID_MOMENTUM process");
    const std::array<int, 3> columns =
        NewVelocityColumns(*P, "CFluidMomentum::BuildSharedEdgePlanes");
    const int code = M->coordinate_code;
    auto normal_of = [&](long element) {
        return ParticlePlaneNormal(*M->element_list[static_cast<std::size_t>(element)], code);
    };
    // Two planes are the same when the components of their normals agree to within 1e-12, so
    // normals of opposite direction count as different planes.
    auto differs = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        for (int k = 0; k < 3; ++k)
            if (std::fabs(a[k] - b[k]) >= 1e-12)
                return true;
        return false;
    };
    node_plane_sets.clear();
    // The value -1 marks a node without a plane set; other values are positions in
    // node_plane_sets, so the two are always reset together.
    plane_set_of_node_.assign(M->node_list.size(), -1);
    planes_mesh_ = M;
    // The elements of the node's planes, one list reused from node to node.
    std::vector<long> plane_elements;
    for (std::size_t i = 0; i < M->node_list.size(); ++i)
    {
        Mesh_Group::CNode& node = *M->node_list[i];
        if (node.connected_elements.empty())
            continue;
        // 1. The node's first element and every element of another plane.
        // Set where elements of several planes meet at the node, cleared
        // again when a plane's projected velocity points away from it.
        bool junction = false;
        const long e0 = node.connected_elements.front();
        const std::array<double, 3> N0 = normal_of(e0);
        plane_elements.assign(1, e0);
        for (std::size_t k = 1; k < node.connected_elements.size(); ++k)
        {
            const long e = node.connected_elements[k];
            // The comparison is with the first element's plane alone, so another plane may be
            // listed more than once: elements in planes A, B, B, C, A give a list of A, B, B, C.
            if (differs(normal_of(e), N0))
            {
                junction = true;
                plane_elements.push_back(e);
            }
        }
        // 3. The node velocity.
        std::array<double, 3> v{};
        for (int k = 0; k < 3; ++k) v[k] = P->FetchNodeValue(static_cast<long>(i), columns[k]);
        if (junction)
        {
            // 2. One element per plane.
            std::vector<long>& list = plane_elements;
            for (std::size_t a = 0; a < list.size(); ++a)
            {
                const std::array<double, 3> na = normal_of(list[a]);
                // Removes the later elements that share the plane of entry a, so the first element
                // of each plane stands for it: A, B, B, C becomes A, B, C.
                list.erase(std::remove_if(list.begin() + static_cast<long>(a) + 1, list.end(),
                                          [&](long e) { return !differs(normal_of(e), na); }),
                           list.end());
            }
            // 4. The planes with the node velocity projected onto each.
            auto set = std::make_unique<SharedEdgePlaneSet>();
            set->count = static_cast<int>(list.size());
            set->node = static_cast<int>(i);
            double total = 0.0;
            for (long e : list)
            {
                SharedEdgePlane plane;
                plane.element = static_cast<int>(e);
                plane.normal = normal_of(e);
                const auto& c = M->element_list[static_cast<std::size_t>(e)]->centroid;
                plane.centroid_offset = {c[0] - node.x, c[1] - node.y, c[2] - node.z};
                // n x (v x n)
                plane.velocity = Cross(plane.normal, Cross(v, plane.normal));
                // The weight is first the length of the projected velocity and is made a share of
                // the total below: lengths 1 and 3 become 0.25 and 0.75.
                plane.weight = Length(plane.velocity);
                total += plane.weight;
                set->planes.push_back(plane);
            }
            for (SharedEdgePlane& plane : set->planes)
            {
                // When every projection is zero the weights stay zero, as there is nothing to
                // divide by.
                if (total > 0.0)
                    plane.weight /= total;
                // A plane whose projected velocity points away from it ends
                // the junction.
                if (Angle(plane.centroid_offset, plane.velocity) > 1.5707963267948966)
                    junction = false;
            }
            // If the junction was ended above, the set is discarded and the node keeps its -1.
            if (junction)
            {
                // The position is taken before the set is appended, so the first set gets 0.
                plane_set_of_node_[i] = static_cast<int>(node_plane_sets.size());
                node_plane_sets.push_back(std::move(set));
            }
            // A node where several planes meet keeps its velocity unprojected, whether or not its
            // set was stored.
            continue;
        }
        // 5. A node of one plane: its velocity in that plane, N0 x (v x N0).
        const std::array<double, 3> projected = Cross(N0, Cross(v, N0));
        for (int k = 0; k < 3; ++k)
            P->StoreNodeValue(static_cast<long>(i), columns[k], projected[k]);
    }
    // 6.
    ComputeRotationAngles(*M);
}

const SharedEdgePlaneSet* CFluidMomentum::PlaneSetOfNode(long node) const
{
    // A node outside the table gives null, and so does any node before the sets are built, as the
    // table is empty until then.
    if (node < 0 || node >= static_cast<long>(plane_set_of_node_.size()))
        return nullptr;
    const int position = plane_set_of_node_[static_cast<std::size_t>(node)];
    // The set stays owned by this object, so the pointer is good until the sets are cleared or the
    // object is destroyed.
    return position < 0 ? nullptr : node_plane_sets[static_cast<std::size_t>(position)].get();
}
