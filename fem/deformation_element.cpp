// The deformation element object: construction (columns, coupled processes,
// Newmark parameters, own matrices), the materials of the current element
// and where its matrices live.
#include "fem/deformation_element.h"

#include <string>

#include "control/base/messages.h"
#include "fem/element_matrix_store.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "mesh/mesh.h"
#include "solvers/numerics.h"

namespace FiniteElement
{
namespace
{
// Prefix of the error messages below, also handed to NodeValueColumn so that a failed column
// lookup names this class.
constexpr const char* kWho = "FiniteElement::CFiniteElementVec";

int Column(const CNQProcess& p, const char* name)
{
    return p.NodeValueColumn(name, kWho);
}
}  // namespace

// Everything that stays the same from element to element is settled here once: columns, coupled
// processes and arrays at their largest size. The order matters: coupling_kind must be known
// before the coupling columns are looked up, and dynamic before either. Indices that do not apply
// keep their -1 from the header.
CFiniteElementVec::CFiniteElementVec(CNQProcess* p, int code, int order)
    : CEvaluationElement(p, code, order)
{
    if (!p || !p->mesh || !p->numerics)
        ExitWithError(std::string("Error in ") + kWho +
                      ": the element object needs a process with its mesh and numerics");
    CNQProcess& P = *p;
    const int d = coordinate_dimension;
    // The name tables below hold three entries and are indexed up to d - 1, so another dimension
    // has to stop here.
    if (d != 2 && d != 3)
        ExitWithError(std::string("Error in ") + kWho + ": " + P.TypeName() +
                      " computes displacements in two or three dimensions, but its mesh has "
                      "coordinate dimension " +
                      std::to_string(d));
    // Two dimensions still carry the third direct component beside the one shear, hence 4 and not
    // 3.
    stress_component_count = d == 3 ? 6 : 4;
    const int ns = stress_component_count;
    SetGaussPointsPerDirection(P.numerics->gauss_points);
    // The first global equation of each displacement component and of the
    // pressure.
    for (int i = 0; i < 4; ++i) equation_offsets[i] = P.equation_offsets[i];

    // Displacement (static) or acceleration (dynamic) columns: the old level
    // holds the increment of the step, the new level follows it.
    dynamic = P.IsDynamic();
    const char* static_names[3] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1"};
    const char* dynamic_names[3] = {"ACCELERATION_X1", "ACCELERATION_Y1", "ACCELERATION_Z1"};
    const char* velocity_names[3] = {"VELOCITY_DM_X", "VELOCITY_DM_Y", "VELOCITY_DM_Z"};
    for (int k = 0; k < d; ++k)
    {
        // The lookup gives the old level and the new level is the column after it: if
        // DISPLACEMENT_X1 is column 4, the new values are in column 5. The same neighbour rule
        // gives the +1 of the pressure, saturation and temperature columns further down.
        displacement_index_old[k] = Column(P, dynamic ? dynamic_names[k] : static_names[k]);
        displacement_index_new[k] = displacement_index_old[k] + 1;
        if (dynamic) velocity_indices[k] = Column(P, velocity_names[k]);
    }
    // In a static run the mass matrix and nodal accelerations stay null and both Newmark factors
    // stay 1.0, so code that uses these two arrays must test dynamic first.
    if (dynamic)
    {
        newmark_beta = P.numerics->NewmarkBeta();
        newmark_gamma = P.numerics->NewmarkGamma();
        // One row per node, not per displacement entry: rho N_i N_j is the same for each
        // component, so 20 x 20 serves where the stiffness needs 60 x 60.
        mass_matrix = std::make_unique<Math_Group::SymMatrix>(kMaxNodes);
        nodal_accelerations = std::make_unique<Math_Group::Matrix>(kMaxEntries, 1);
    }
    // Stress and strain node values.
    const char* stress_names[6] = {"STRESS_XX", "STRESS_YY", "STRESS_ZZ",
                                   "STRESS_XY", "STRESS_XZ", "STRESS_YZ"};
    const char* strain_names[6] = {"STRAIN_XX", "STRAIN_YY", "STRAIN_ZZ",
                                   "STRAIN_XY", "STRAIN_XZ", "STRAIN_YZ"};
    // The names are ordered so that the first four are the plane set. With ns = 4 the XZ and YZ
    // columns are never asked for, and entries 4 and 5 of both index arrays stay -1.
    for (int k = 0; k < ns; ++k)
    {
        stress_indices[k] = Column(P, stress_names[k]);
        strain_indices[k] = Column(P, strain_names[k]);
    }
    plastic_strain_index = Column(P, "STRAIN_PLS");
    gp_saturation = 1.0;
    saturation_index = -1;

    // Work matrices.
    b_matrix.Reallocate(ns, d);
    elasticity.Reallocate(ns, ns);
    tangent.Reallocate(ns, ns);
    // Room for the largest element, 60 x 60 = 3600 values, so that the element loop need not
    // allocate.
    matrix_buffer_.assign(static_cast<std::size_t>(kMaxEntries) * kMaxEntries, 0.0);
    keeps_store_ = P.memory_type != 0;
    // Without a store in the process, one set of matrices is shared by all elements and
    // overwritten by each. It is made at the largest size and narrowed in SetElementMatrixStorage.
    if (!keeps_store_)
    {
        own_stiffness_ = std::make_unique<Math_Group::Matrix>(kMaxEntries, kMaxEntries);
        own_rhs_ = std::make_unique<Math_Group::Matrix>(kMaxEntries, 1);
        if (flow_or_transport_present)
            own_coupling_ = std::make_unique<Math_Group::Matrix>(kMaxEntries, kMaxNodes);
    }

    // The coupled flow process: the first of a flow type or PS_GLOBAL
    // (a monolithic deformation process is its own).
    for (const auto& candidate : process_list)
    {
        // The first match ends the search, so the order of process_list decides when several flow
        // processes exist. A matching process whose type code fits no branch is still kept as
        // flow_process, but coupling_kind remains -1 and no pressure column is looked up.
        const ProcessTypeId type = candidate->GetPcsType();
        const int flow_code = candidate->type_code;
        if (type == PS_GLOBAL)
        {
            flow_process = candidate.get();
            coupling_kind = flow_code == TYPE_CODE_PS_GLOBAL ? 3 : -1;
            break;
        }
        if (!ProcessTypeIsFlow(type)) continue;
        flow_process = candidate.get();
        if (flow_code == TYPE_CODE_FLOW || flow_code == TYPE_CODE_DEFORMATION_FLOW)
            coupling_kind = type == GROUNDWATER_FLOW ? 10 : 0;
        else if (flow_code == TYPE_CODE_RICHARDS_FLOW ||
                 flow_code == TYPE_CODE_RICHARDS_TWO_CONTINUA)
            coupling_kind = 1;
        else if (flow_code == TYPE_CODE_DEFORMATION_H2 || flow_code == TYPE_CODE_MULTI_PHASE_FLOW)
            coupling_kind = 2;
        break;
    }
    // A dynamic object reads its own pressure and pressure rate: a flow in
    // another process would be read as the wrong time levels.
    if (dynamic && flow_process && flow_process != process)
        ExitWithError(std::string("Error in ") + kWho + ": the dynamic " + P.TypeName() +
                      " is coupled to the separate " + flow_process->TypeName() +
                      " process; a dynamic coupling runs as one process ($PCS_TYPE "
                      "DEFORMATION_DYNAMIC LIQUID_FLOW)");
    // Kinds 1, 2, 3 and also the groundwater head (10) are refused here; only kind 0 or no
    // coupling passes.
    if (dynamic && coupling_kind != 0 && coupling_kind != -1)
        ExitWithError(std::string("Error in ") + kWho + ": the dynamic " + P.TypeName() +
                      " couples only a single-phase pressure");
    // The coupling columns of the kind.
    if (flow_process)
    {
        const CNQProcess& F = *flow_process;
        switch (coupling_kind)
        {
            case 0:
                if (dynamic)
                {
                    // In the dynamic case the two indices are different variables, not two time
                    // levels: pressure_old_index is the pressure and pressure_index its rate, so
                    // neither takes the +1 of the static branch.
                    pressure_old_index = Column(P, "PRESSURE1");
                    pressure_index = Column(P, "PRESSURE_RATE1");
                }
                else
                    pressure_index = Column(F, "PRESSURE1") + 1;
                break;
            case 10:
                pressure_index = Column(F, "HEAD") + 1;
                break;
            case 1:
            case 2:
                pressure_index = Column(F, "PRESSURE1") + 1;
                saturation_old_index = Column(F, "SATURATION1");
                saturation_index = saturation_old_index + 1;
                if (coupling_kind == 2) gas_pressure_index = Column(F, "PRESSURE2") + 1;
                break;
            case 3:
                pressure_index = Column(F, "PRESSURE1") + 1;
                gas_pressure_index = Column(F, "PRESSURE2");
                // For kind 3 old and new saturation share one column, so a difference taken
                // between them is zero.
                saturation_old_index = saturation_index = Column(F, "SATURATION1");
                gas_saturation_index = Column(F, "SATURATION2") + 1;
                break;
            default:
                break;
        }
    }
    // Temperatures of the first heat transport process.
    heat_process = FindProcessByType(HEAT_TRANSPORT);
    // heat_process may be set although this flag is off; the temperature columns then stay -1, so
    // test the flag and not the pointer before reading temperatures.
    if (heat_transport_present)
    {
        if (!heat_process)
            ExitWithError(std::string("Error in ") + kWho + ": " + P.TypeName() +
                          " couples to HEAT_TRANSPORT, but no such process exists");
        temperature_old_index = Column(*heat_process, "TEMPERATURE1");
        temperature_index = temperature_old_index + 1;
    }
    time_unit_factor = P.time_unit_factor;
}

CFiniteElementVec::~CFiniteElementVec() = default;

FiniteElementVecPtr MakeFiniteElementVec(CNQProcess* process, int coordinate_code,
                                         int interpolation_order)
{
    // The deleter carries a function pointer set here, where the class is complete, so the owner
    // can destroy the object without knowing its definition.
    DestroyedByMaker<CFiniteElementVec> deleter;
    deleter.destroy = [](CFiniteElementVec* object) { delete object; };
    return FiniteElementVecPtr(new CFiniteElementVec(process, coordinate_code, interpolation_order),
                               deleter);
}

// Needs mesh_element and element_index of the current element, and must run again for each element
// because the material group can change.
void CFiniteElementVec::SelectElementMaterials()
{
    const int g = mesh_element->material_group;
    solid = SolidOfGroup(g);
    if (!solid)
        ExitWithError(std::string("Error in ") + kWho + "::SelectElementMaterials: element " +
                      std::to_string(element_index) + " of " + process->TypeName() +
                      " has material group " + std::to_string(g) +
                      ", for which the solid file (.msp) gives no solid; it holds " +
                      std::to_string(solid_properties.size()) + " solids");
    solid->CheckForDeformation(coordinate_dimension);
    // The solid object belongs to the material group, not to the element, so this setting is seen
    // by every element of that group.
    solid->axisymmetric = process->mesh->axisymmetric;
    if (solid->plasticity_model == 2) solid->ResizeYieldSurfaceWorkMatrices(element_dimension);
    if (flow_or_transport_present)
    {
        // The fluid called LIQUID is preferred, then the first in the list. With an empty list the
        // pointer stays null and the run goes on.
        fluid = MFPGetByFluidType("LIQUID");
        if (!fluid && !fluid_properties.empty()) fluid = fluid_properties.front().get();
        // The back pointer names the element object that selected the fluid last.
        if (fluid) fluid->element = this;
    }
    // A group outside the list gives a null medium without ending the run, unlike a missing solid,
    // so users of medium have to allow for null.
    medium = g >= 0 && g < static_cast<int>(medium_properties.size())
                 ? medium_properties[static_cast<std::size_t>(g)].get()
                 : nullptr;
}

ElementMatrixStore& CFiniteElementVec::StoreOfElement() const
{
    const auto& stores = process->element_matrices;
    ElementMatrixStore* store =
        element_index >= 0 && element_index < static_cast<long>(stores.size())
            ? stores[static_cast<std::size_t>(element_index)].get()
            : nullptr;
    // The coupling matrix is demanded only when a flow or transport process is present; otherwise
    // a store without one is accepted.
    if (!store || !store->stiffness || !store->rhs ||
        (flow_or_transport_present && !store->pressure_coupling))
        ExitWithError(std::string("Error in ") + kWho + "::SetElementMatrixStorage: element " +
                      std::to_string(element_index) + " of " + process->TypeName() +
                      " has no stored deformation matrices ($MEMORY_TYPE)");
    return *store;
}

// Points stiffness, rhs and coupling_matrix at the matrices of the current element. The pointers
// hold for this element only, so call it after the element is made current and before anything is
// assembled.
void CFiniteElementVec::SetElementMatrixStorage()
{
    // An eight-node quadrilateral in two dimensions has nd = 8 * 2 = 16, the 20-node hexahedron 20
    // * 3 = 60 = kMaxEntries.
    const int nd = node_count * coordinate_dimension;
    if (keeps_store_)
    {
        ElementMatrixStore& store = StoreOfElement();
        stiffness = store.stiffness.get();
        rhs = store.rhs.get();
        coupling_matrix = flow_or_transport_present ? store.pressure_coupling.get() : nullptr;
        // The stiffness must have exactly nd rows, while a longer right-hand side is accepted.
        if (stiffness->Rows() != nd || rhs->Rows() < nd)
            ExitWithError(std::string("Error in ") + kWho +
                          "::SetElementMatrixStorage: the "
                          "stored matrices of element " +
                          std::to_string(element_index) + " do not fit its " + std::to_string(nd) +
                          " displacement entries");
    }
    else
    {
        own_stiffness_->SetLogicalSize(nd, nd);
        own_rhs_->SetLogicalSize(nd, 1);
        stiffness = own_stiffness_.get();
        rhs = own_rhs_.get();
        coupling_matrix = nullptr;
        if (own_coupling_)
        {
            // Pressure unknowns sit at the corner nodes only: 16 x 4 for the eight-node
            // quadrilateral.
            own_coupling_->SetLogicalSize(nd, corner_node_count);
            coupling_matrix = own_coupling_.get();
        }
    }
    if (dynamic)
    {
        mass_matrix->SetLogicalSize(node_count);
        nodal_accelerations->SetLogicalSize(nd, 1);
    }
}

const std::vector<double>& CFiniteElementVec::DynamicStartValues(const char* caller) const
{
    return StartOfStepValues(std::string(kWho) + "::" + caller, "its set-up");
}

int CFiniteElementVec::SwellingRateColumn()
{
    // -2 means not looked up yet, -1 looked up and not found. Only a found column is returned, so
    // later calls skip the search.
    if (swelling_rate_column_ != -2) return swelling_rate_column_;
    swelling_rate_column_ = flow_process ? flow_process->FindElementValueIndex("n_sw_rate") : -1;
    // The message reads medium->name, so a medium must be bound before this is called.
    if (swelling_rate_column_ < 0)
        ExitWithError(std::string("Error in ") + kWho + "::LocalAssembly: medium " + medium->name +
                      " of element " + std::to_string(element_index) +
                      " swells (porosity model 4), but " +
                      (flow_process ? flow_process->TypeName() + " has no element value n_sw_rate"
                                    : std::string("no flow process gives its swelling rate")));
    return swelling_rate_column_;
}
}  // namespace FiniteElement
