// The scalar element object: construction by process type, coupling to
// other processes, preparation of the current element, material binding,
// element matrix binding and the text dump of the element matrices.
#include "fem/scalar_element.h"

#include <algorithm>
#include <cfloat>
#include <iostream>
#include <sstream>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "control/time_control.h"
#include "fem/element_gp_velocity.h"
#include "fem/element_matrix_store.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "mesh/mesh.h"
#include "mesh/node.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/subdomain.h"

namespace FiniteElement
{
namespace
{
// Prefixes this file's error messages and is handed to the process as the caller's name when a
// column is looked up, so a wrong input can be traced to the element object.
constexpr const char* kWho = "FiniteElement::CFiniteElementStd";

// Column of a name that the process must have.
int Column(const CNQProcess& p, const char* name)
{
    return p.NodeValueColumn(name, kWho);
}

std::unique_ptr<Math_Group::Matrix> NewMatrix(int rows, int cols)
{
    return std::make_unique<Math_Group::Matrix>(rows, cols);
}

// The medium that material group g of the element needs is not in the
// medium file of media media.
[[noreturn]] void NoMediumOfGroup(long element, const CNQProcess& p, int g, long index,
                                  std::size_t media)
{
    ExitWithError(std::string("Error in ") + kWho + "::SetMaterialProperties: element " +
                  std::to_string(element) + " of " + p.TypeName() + " has material group " +
                  std::to_string(g) + ", which needs medium " + std::to_string(index) +
                  "; the medium file holds " + std::to_string(media) + " media");
}

// Whether an area file gave the element its area (a distributed
// "GEOMETRY_AREA" value).
bool HasDistributedArea(const CFEMesh& mesh, const Mesh_Group::CElem& element)
{
    // The names belong to the mesh and the values to the element, so the loop ends at the shorter
    // of the two. An element without values therefore counts as having no area of its own, and
    // SetMaterialProperties gives it the medium's. Only the presence of the entry is tested, not
    // its value.
    const std::vector<std::string>& names = mesh.element_value_names;
    for (std::size_t k = 0; k < names.size() && k < element.MaterialValues().size(); ++k)
        if (names[k] == "GEOMETRY_AREA")
            return true;
    return false;
}
}  // namespace

// Works out once per process what does not change from element to element: the assembly kind, the
// columns of the node value table and matrices large enough for the largest element.
// PrepareElement later only sets sizes, pointers and values. The newton, dynamic and letter
// members must be set in this order, because the column binders read them.
CFiniteElementStd::CFiniteElementStd(CNQProcess* p, int code, int order)
    : CEvaluationElement(p, code, order)
{
    if (!p || !p->mesh || !p->numerics)
        ExitWithError(std::string("Error in ") + kWho +
                      ": the element object needs a process with its mesh and numerics");
    CNQProcess& P = *p;
    // Nonlinear method, dynamic processes, head form.
    newton = P.numerics->nonlinear_method_name == "NEWTON_RAPHSON";
    dynamic = P.IsDynamic();
    // Either the keyword or the first primary variable is enough, so a process that names HEAD
    // only in its variable list is still treated in head form.
    head_form = P.primary_variable_keyword == "HEAD" ||
                (!P.primary_names.empty() && P.primary_names.front() == "HEAD");

    // The letter, the kind it selects and the kind's columns.
    ProcessLetter = ProcessLetterOf(P.GetPcsType(), true);
    const AssemblyKindRow& kind = AssemblyKindOfLetter(ProcessLetter);
    AssemblyKind = kind.number;
    // The kind's table row holds a pointer to one of the Bind...Columns methods, or null. The
    // binders read ProcessLetter, dynamic and coordinate_dimension, so they can run only after
    // those are known.
    if (kind.set_up.bind_columns) (this->*kind.set_up.bind_columns)(P);
    // Old and new time levels lie in neighbouring columns: a primary variable in column 4 at the
    // old level is in column 5 at the new one. The binders therefore set only the old index, and
    // this line has to follow them.
    primary_index_new = primary_index_old + 1;
    // This is the allocated size, not the size in use. ConfigureElementMatrices later sets the
    // logical size to unknowns times corner nodes, for example 2 * 4 = 8 rows for a quadrilateral
    // with two unknowns.
    matrix_capacity_ = kind.unknowns * kNodeBuffer;

    // Element matrices of f rows: the own mass, Laplace and right-hand side
    // only without a store; the transport ones always, so that a store
    // without them is backed by the element's own.
    const int f = matrix_capacity_;
    keeps_store_ = P.memory_type != 0;
    if (!keeps_store_)
    {
        // Kinds with two unknowns use mass2 and leave mass null; the others do the reverse. Code
        // that takes either one, such as WriteElementMatrices, has to test which is set.
        if (kind.unknowns == 2)
            own_mass2_ = NewMatrix(f, f);
        else
            own_mass_ = NewMatrix(f, f);
        own_laplace_ = NewMatrix(f, f);
        own_rhs_ = NewMatrix(f, 1);
        // The columns in use are all_node_count * coordinate_dimension, so 60 leaves room for 20
        // nodes with three displacement components each.
        if (deformation_code != 0) own_strain_coupling_ = NewMatrix(f, 60);
    }
    if (kind.Has(AssemblyKindRow::TRANSPORT_MATRICES))
    {
        own_advection_ = NewMatrix(f, f);
        own_storage_ = NewMatrix(f, f);
        own_content_ = NewMatrix(f, f);
    }
    // These three are work matrices of the element object even when the process keeps a store,
    // since the store supplies only the mass, Laplace, right-hand side, transport and strain
    // coupling matrices.
    own_stiffness_ = NewMatrix(f, f);
    own_aux_matrix_ = NewMatrix(f, f);
    own_aux_matrix1_ = NewMatrix(f, f);
    stiffness = own_stiffness_.get();
    aux_matrix = own_aux_matrix_.get();
    aux_matrix1 = own_aux_matrix1_.get();
    if (P.numerics->fct_method > 0)
    {
        own_fct_diagonal_ = std::make_unique<Math_Group::DiagonalMatrix>(f);
        fct_diagonal = own_fct_diagonal_.get();
    }
    time_unit_factor = P.time_unit_factor;

    // Facts of the process list that the per-element binding reads.
    richards_with_heat_ = FindProcessByType(RICHARDS_FLOW) && FindProcessByType(HEAT_TRANSPORT);
    // Tells SetMaterialProperties to look up a liquid and a gas by type instead of taking the
    // first fluid of the file.
    two_fluid_kind_ = richards_with_heat_ || IsTwoPhaseVelocityCode(P.type_code);
    neumann_control_ =
        P.time_control && P.time_control->control_name.find("NEUMANN") != std::string::npos;
    // SUPG weights transport equations only.
    const bool supg_kind =
        kind.Has(AssemblyKindRow::SUPG_CONDUCTION) || kind.Has(AssemblyKindRow::SUPG_DISPERSION);
    // The setting takes effect only for kinds whose row carries one of the two SUPG flags. For
    // other kinds the input is not an error: a warning is printed and the run goes on without the
    // weighting.
    supg_ = P.numerics->supg_method > 0 && supg_kind;
    if (P.numerics->supg_method > 0 && !supg_kind)
        std::cout << "Warning: $ELE_SUPG of " << P.TypeName()
                  << " is ignored; SUPG weights heat and mass transport only" << std::endl;
}

CFiniteElementStd::~CFiniteElementStd() = default;

// All three components are required whatever the dimension of the element, so a process calling
// this must have a Y and a Z velocity column even for a line mesh.
void CFiniteElementStd::BindVelocityColumns(CNQProcess& P)
{
    velocity_indices = {Column(P, "VELOCITY_X1"), Column(P, "VELOCITY_Y1"),
                        Column(P, "VELOCITY_Z1")};
}

// The unknowns are numbered block by block, not node by node. With 1000 corner nodes and two
// variables the offsets are 0 and 1000, so the second unknown of node 7 is in row 1007. The loop
// also stops at the size of equation_offsets.
void CFiniteElementStd::BindBlockOffsets(CNQProcess& P)
{
    // i times the linear node count, one per primary variable
    for (std::size_t i = 0; i < P.primary_names.size() && i < equation_offsets.size(); ++i)
        equation_offsets[i] = static_cast<int>(i * P.mesh->corner_node_count);
}

void CFiniteElementStd::BindLiquidFlowColumns(CNQProcess& P)
{
    // Every letter without a row of its own falls back to liquid flow, but
    // reads no velocity columns; a process without variables (NO_PCS) reads
    // no column at all.
    const bool own_letter = ProcessLetter == 'L';
    if (!own_letter && P.primary_names.empty()) return;
    if (dynamic)
    {
        // In a dynamic process the unknown solved for is the rate of pressure, so the pressure
        // itself needs an index of its own. The third velocity column is asked for in three
        // dimensions only.
        primary_index_old = Column(P, "PRESSURE_RATE1");
        pressure1_index = Column(P, "PRESSURE1");
        dm_velocity_indices[0] = Column(P, "VELOCITY_DM_X");
        dm_velocity_indices[1] = Column(P, "VELOCITY_DM_Y");
        if (coordinate_dimension == 3) dm_velocity_indices[2] = Column(P, "VELOCITY_DM_Z");
    }
    else
        primary_index_old = Column(P, "PRESSURE1");
    if (own_letter) BindVelocityColumns(P);
}

void CFiniteElementStd::BindGroundwaterFlowColumns(CNQProcess& P)
{
    primary_index_old = Column(P, "HEAD");
    BindVelocityColumns(P);
}

void CFiniteElementStd::BindHeatTransportColumns(CNQProcess& P)
{
    primary_index_old = Column(P, "TEMPERATURE1");
}

void CFiniteElementStd::BindMassTransportColumns(CNQProcess& P)
{
    if (P.primary_names.empty())
        ExitWithError(std::string("Error in ") + kWho + ": " + P.TypeName() +
                      " has no primary variable");
    // The column has the name of the first primary variable, so the emptiness test above must come
    // first. The component pointer may stay null here; Component() stops the run when a caller
    // needs it.
    primary_index_old = P.NodeValueColumn(P.primary_names.front(), kWho);
    component = ComponentOfIndex(P.component_index);
}

void CFiniteElementStd::BindRichardsFlowColumns(CNQProcess& P)
{
    // The letter F (FLUID_FLOW, FLUID_MOMENTUM, FLUX) shares the kind but
    // reads no column.
    if (ProcessLetter != 'R') return;
    primary_index_old = Column(P, "PRESSURE1");
    // Only the new level of the saturation is kept, hence the + 1 on the first of its two columns.
    saturation1_index_new = Column(P, "SATURATION1") + 1;
    BindVelocityColumns(P);
    if (P.dof_per_node >= 2)
    {
        // Two continua: the second pressure, one block per continuum and the
        // matrix of their exchange.
        pressure2_index_old = Column(P, "PRESSURE2");
        pressure2_index_new = pressure2_index_old + 1;
        BindBlockOffsets(P);
        // This kind gets its exchange matrix here, and ConfigureElementMatrices then hands it out
        // through the advection pointer. For one continuum the pointer stays null unless the kind
        // carries the transport flag, so a non-null advection does not by itself mean a transport
        // equation.
        own_advection_ = NewMatrix(kNodeBuffer, kNodeBuffer);
    }
}

void CFiniteElementStd::BindAirFlowColumns(CNQProcess& P)
{
    primary_index_old = Column(P, "PRESSURE1");
}

void CFiniteElementStd::BindTwoUnknownColumns(CNQProcess& P)
{
    // Pressure first, one block per unknown.
    primary_index_old = Column(P, "PRESSURE1");
    // The order of the primary variables decides the blocks: the pressure starts at row 0 and the
    // second unknown one corner node count later.
    BindBlockOffsets(P);
    BindVelocityColumns(P);
}

void CFiniteElementStd::BindMultiPhaseFlowColumns(CNQProcess& P)
{
    BindTwoUnknownColumns(P);
    pressure2_index_old = Column(P, "PRESSURE2");
    pressure2_index_new = pressure2_index_old + 1;
    saturation1_index_new = Column(P, "SATURATION1") + 1;
}

void CFiniteElementStd::BindPSGlobalColumns(CNQProcess& P)
{
    BindTwoUnknownColumns(P);
    saturation2_index_old = Column(P, "SATURATION2");
    saturation2_index_new = saturation2_index_old + 1;
    saturation1_index_new = Column(P, "SATURATION1") + 1;
    // The secondary PRESSURE2 and PRESSURE_CAP have one column each.
    pressure2_index_old = pressure2_index_new = Column(P, "PRESSURE2");
    capillary_pressure_index = Column(P, "PRESSURE_CAP");
    // The options of $NUM_TYPE: the capillary pressure from its node values
    // on the right-hand side, or by the saturation gradient in block 3.
    direct_capillary_pressure = P.num_type_name.find("DirectPc") != std::string::npos;
    capillary_saturation_gradient = P.num_type_name.find("dPcdSwGradSnw") != std::string::npos;
    // Full upwinding knows one method.
    const CNumericalSettings& N = *P.numerics;
    // Only a parameter of exactly 1.0 counts as full upwinding; a fraction such as 0.5 passes with
    // any method number.
    if (N.upwinding_parameter == 1.0 && N.upwinding_method != 1)
        ExitWithError("Error in CFiniteElementStd: the full upwinding of " + P.TypeName() +
                      " ($ELE_UPWINDING 1) takes method 1, not " +
                      std::to_string(N.upwinding_method));
}

void CFiniteElementStd::BindPTCFlowColumns(CNQProcess& P)
{
    BindTwoUnknownColumns(P);
    temperature_index_old = Column(P, "TEMPERATURE1");
    temperature_index_new = temperature_index_old + 1;
}

// The returned pointer carries its own destroy function, which is created here where the class is
// complete. Whoever drops the pointer runs that function and needs no knowledge of the class.
FiniteElementStdPtr MakeFiniteElementStd(CNQProcess* process, int coordinate_code,
                                         int interpolation_order)
{
    DestroyedByMaker<CFiniteElementStd> deleter;
    deleter.destroy = [](CFiniteElementStd* object) { delete object; };
    return FiniteElementStdPtr(new CFiniteElementStd(process, coordinate_code, interpolation_order),
                               deleter);
}

// Looks up the table row of the current AssemblyKind and remembers it with the number it was found
// for. Both members can be written in this const method because they are a cache, not part of the
// element's state. A number without a row ends the run.
void CFiniteElementStd::FindKind(const char* routine) const
{
    const AssemblyKindRow* row = FindAssemblyKind(AssemblyKind);
    if (!row) ExitWithError(std::string("Fatal error in ") + routine + ": No valid PCS type");
    kind_row_ = row;
    kind_number_ = AssemblyKind;
}

// Copies the current pointers, not the materials behind them. SetMaterialProperties rebinds these
// members for each element, so a binding taken before PrepareElement describes the previous
// element.
ElementBinding CFiniteElementStd::Binding() const
{
    ElementBinding b;
    b.solid = solid;
    b.fluid = fluid;
    b.gas_fluid = gas_fluid;
    b.medium = medium;
    b.process = process;
    b.coupled_process = coupled_process;
    return b;
}

// The buffers are filled by PrepareElement, so it has to run first. SecondPressure has two
// possible sources: PRESSURE2 of the process itself, or the second variable of a coupled
// multiphase process, which is gathered later and replaces it. TemperatureOld is in kelvin. The
// final return serves a value outside the enumeration.
double CFiniteElementStd::InterpolateBuffer(ElementNodeBuffer buffer)
{
    switch (buffer)
    {
        case ElementNodeBuffer::OwnOld:
            return InterpolateNodalValues(node_values_old.data());
        case ElementNodeBuffer::OwnNew:
            return InterpolateNodalValues(node_values_new.data());
        case ElementNodeBuffer::CoupledOld:
            return InterpolateNodalValues(coupled_values_old.data());
        case ElementNodeBuffer::CoupledNew:
            return InterpolateNodalValues(coupled_values_new.data());
        case ElementNodeBuffer::SecondPressure:
            return InterpolateNodalValues(pressure2_values.data());
        case ElementNodeBuffer::TemperatureOld:
            return InterpolateNodalValues(temperature_values_old.data());
    }
    return 0.0;
}

void CFiniteElementStd::GaussPointVelocity(int g, int phase_code, double* v) const
{
    const ElementGPVelocity& record = VelocityRecord(element_index, "GaussPointVelocity");
    // Columns of the gas velocity record are Gauss points, so the matrix must have more than g
    // columns before point g can be read. The test applies to phase code 10 alone; other codes go
    // straight to the record.
    if (phase_code == 10 && record.second_phase_velocity.Cols() <= g)
        ExitWithError("Error in CFiniteElementStd: " + process->TypeName() +
                      " moves with the gas phase (transport phase 10), but the flow gives no "
                      "gas-phase velocities at element " +
                      std::to_string(element_index));
    record.GetPhaseGPVelocity(g, phase_code, v);
}

// Connects the element object to the processes it reads from, once the process list exists. A null
// p keeps the process given to the constructor. The deformation process is found first, then the
// coupling method of the kind sets coupled_process and its two columns, which PrepareElement reads
// for every element.
void CFiniteElementStd::SetCouplingProcesses(CNQProcess* p, const int* offsets, bool dynamic_flag)
{
    if (p) process = p;
    CNQProcess& P = *process;
    // The deformation process and its displacement columns.
    if (deformation_code > 0)
    {
        for (const auto& candidate : process_list)
            if (ProcessTypeIsDeformation(candidate->GetPcsType()))
            {
                // The first deformation process in the list wins, so the order of the list matters
                // if there is more than one.
                deformation_process = candidate.get();
                break;
            }
        if (deformation_process)
        {
            const CNQProcess& D = *deformation_process;
            const char* names[2][3] = {{"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "DISPLACEMENT_Z1"},
                                       {"ACCELERATION_X1", "ACCELERATION_Y1", "ACCELERATION_Z1"}};
            const int components = coordinate_dimension == 3 ? 3 : 2;
            for (int k = 0; k < components; ++k)
            {
                // A dynamic run reads accelerations through the same index arrays that otherwise
                // point to displacements, so code using these indices has to know which flag was
                // passed.
                displacement_index_old[k] = Column(D, names[dynamic_flag ? 1 : 0][k]);
                displacement_index_new[k] = displacement_index_old[k] + 1;
            }
            // The integer division drops the last digit, so that 41 and 42 both become 4 and a
            // whole group of codes is matched at once. The caller's offsets then replace all five
            // entries, and the array passed in must hold at least five.
            if (D.type_code / 10 == TYPE_CODE_DEFORMATION && offsets)
                for (int i = 0; i < 5; ++i) equation_offsets[i] = offsets[i];
        }
    }

    // The coupled process of the kind that the process's letter selects
    // (DEFORMATION_H2 couples by its own letter).
    const AssemblyKindRow& kind = AssemblyKindOfLetter(ProcessLetterOf(P.GetPcsType(), false));
    if (kind.set_up.couple) (this->*kind.set_up.couple)();
    // The second variable of a coupled MULTI_PHASE_FLOW or DEFORMATION_H2
    // process lies two columns on.
    if (coupled_process &&
        (coupled_process->type_code == TYPE_CODE_MULTI_PHASE_FLOW ||
         coupled_process->type_code == TYPE_CODE_DEFORMATION_H2) &&
        coupled_index_new + 2 >= coupled_process->node_value_count)
        ExitWithError(std::string("Error in ") + kWho + ": " + coupled_process->TypeName() +
                      " has no second variable after column " + std::to_string(coupled_index_old));
}

// Returns false for a null process and leaves any earlier coupling as it was, which lets callers
// try one candidate after another and pass a lookup result without testing it.
bool CFiniteElementStd::CoupleTo(CNQProcess* other, const char* name)
{
    if (!other) return false;
    coupled_process = other;
    coupled_index_old = Column(*other, name);
    coupled_index_new = coupled_index_old + 1;
    return true;
}

void CFiniteElementStd::CoupleToHeatTransport()
{
    if (heat_transport_present) CoupleTo(FindProcessByType(HEAT_TRANSPORT), "TEMPERATURE1");
}

void CFiniteElementStd::CoupleToFlow()
{
    // Groundwater flow before liquid flow, then the first saturated-unsaturated
    // flow with its saturation, then air flow.
    if (CoupleTo(FindProcessByType(GROUNDWATER_FLOW), "HEAD")) return;
    if (CoupleTo(FindProcessByType(LIQUID_FLOW), "PRESSURE1")) return;
    for (ProcessTypeId type : {RICHARDS_FLOW, MULTI_PHASE_FLOW, TWO_PHASE_FLOW})
        if (CNQProcess* flow = FindProcessByType(type))
        {
            // From here on the saturation index refers to the table of the flow process, not to
            // that of this process, and must be used with coupled_process.
            saturation1_index_new = Column(*flow, "SATURATION1") + 1;
            CoupleTo(flow, "PRESSURE1");
            return;
        }
    CoupleTo(FindProcessByType(AIR_FLOW), "PRESSURE1");
}

// Without mass transport this couples to heat transport if there is any. With both present, the
// pressure of PTC_FLOW is taken, but only when no coupling has been set yet. If that process is
// absent, coupled_process stays null and PrepareElement gathers no coupled values.
void CFiniteElementStd::CoupleMassTransport()
{
    if (!mass_transport_present)
        CoupleToHeatTransport();
    else if (heat_transport_present && !coupled_process)
    {
        if (!CoupleTo(FindProcessByType(PTC_FLOW), "PRESSURE1"))
            coupled_index_new = coupled_index_old + 1;
    }
}

void CFiniteElementStd::CoupleToMassTransport()
{
    if (mass_transport_present) CoupleTo(FindProcessByType(MASS_TRANSPORT), "CONCENTRATION1");
}

// Each of the two processes reads the other's primary variable. A pressure process standing alone
// in the list stays uncoupled, as does any process at position 2 or later.
void CFiniteElementStd::CoupleTwoPhasePartner()
{
    // The pressure process stands first in the list, the saturation process
    // second.
    const int position = process->list_position;
    const int count = static_cast<int>(process_list.size());
    if (position == 0 && count > 1)
        CoupleTo(process_list[1].get(), "SATURATION2");
    else if (position == 1)
        CoupleTo(process_list[0].get(), "PRESSURE1");
}

// Slot of equation_offsets where this process's own block starts. For a deformation code the slots
// 0 to deformation_dimension - 1 come before it, so in three dimensions the block is found in slot
// 3.
int CFiniteElementStd::BlockSlot() const
{
    return IsDeformationCode(process->type_code) ? deformation_dimension : 0;
}

// Adds the block of the continuum to the block of the process. With two continua and 1000 corner
// nodes, continuum 1 of a process without deformation gives 1000 + 0 = 1000 and continuum 0 gives
// 0. With one unknown per node, only the slot's offset counts.
int CFiniteElementStd::SingleRowOffset() const
{
    const int c = process->dof_per_node < 2 ? 0 : equation_offsets[process->continuum_index];
    return c + equation_offsets[BlockSlot()];
}

// Copies one column at the corner nodes of the current element into out, adding shift to each
// value. Valid cells are read directly from the column's array; doubtful ones go through
// FetchNodeValue, which is slower but does the reporting. The output must have room for
// corner_node_count values.
void CFiniteElementStd::GatherColumn(const CNQProcess& p, int column, double* out,
                                     double shift) const
{
    // The column's values (none while it reads 0); a cell outside the
    // table is reported by the process's own access.
    const long count = static_cast<long>(p.node_values.Columns());
    const unsigned long rows = p.node_values.Rows();
    const int n = corner_node_count;
    if (column < 0 || column >= count)
    {
        for (int i = 0; i < n; ++i) out[i] = p.FetchNodeValue(node_indices[i], column) + shift;
        return;
    }
    const double* values = p.node_values.Values(static_cast<std::size_t>(column));
    for (int i = 0; i < n; ++i)
    {
        const long node = node_indices[i];
        // The cast turns a negative node index into a very large number, so this one comparison
        // catches both ends of the range.
        if (static_cast<unsigned long>(node) >= rows)
            out[i] = p.FetchNodeValue(node, column) + shift;
        else
            out[i] = (values ? values[node] : 0.0) + shift;
    }
}

// Makes point g available in the cache if it can and tells whether it did. On false the caller
// must evaluate the point itself, as GaussPoint does. The work for solid elements is done for a
// batch of points, so a loop over the points mostly finds them ready.
bool CFiniteElementStd::CacheGaussPoint(int g)
{
    GaussPointCache& c = gauss_cache_;
    // The area is part of the key as well as the geometry, because SetMaterialProperties can
    // assign a new area to an element whose geometry is already current. Points computed before
    // that would otherwise be returned again.
    if (c.generation != geometry_generation || c.area != mesh_element->area)
    {
        c.ready.fill(false);
        c.generation = geometry_generation;
        c.area = mesh_element->area;
    }
    // A point outside the cache arrays, or an element with more than 8 corner nodes, is never
    // cached. GaussPoint repeats the same limits before it stores anything.
    if (g < 0 || g >= GaussPointCache::kPoints || corner_node_count > 8) return false;
    if (c.ready[g]) return true;
    // A solid element's points straight into the cache; the others as the
    // element leaves them.
    if (!HasSolidLinearPoints() || g >= gauss_point_count) return false;
    // The points from g on at once (GaussPointCache::kPoints covers every
    // rule).
    std::array<bool, GaussPointCache::kPoints> written{};
    // The pointers are those of the first entry of each array, and the routine starts at g. The
    // written flags tell which entries it filled; only these are marked ready below, and each
    // takes the element's current radius.
    SolidLinearPoints(g, {c.jacobian[0].data(), c.inverse[0].data(), c.gradient[0].data(),
                          c.local[0].data(), c.shape[0].data(), c.weight.data(), written.data()});
    for (int p = 0; p < gauss_point_count; ++p)
        if (written[p])
        {
            c.radius[p] = radius;
            c.ready[p] = true;
        }
    return true;
}

// Moves the element to Gauss point g and returns its weight. Both paths leave the local point,
// linear shape functions, gradients, Jacobian, inverse and radius in the element's members, so
// later routines cannot tell a cached point from a new one. A call for another point overwrites
// them.
double CFiniteElementStd::GaussPoint(int g)
{
    GaussPointCache& c = gauss_cache_;
    if (CacheGaussPoint(g))
    {
        local_point = c.local[g];
        shape_linear = c.shape[g];
        grad_linear = c.gradient[g];
        jacobian = c.jacobian[g];
        inverse_jacobian = c.inverse[g];
        radius = c.radius[g];
        SetInterpolationOrder(1);
        return c.weight[g];
    }
    const double w = GetGaussData(g);
    EvaluateShapeGradients(1);
    GaussPointShapeFunctions(g);
    if (g >= 0 && g < GaussPointCache::kPoints && corner_node_count <= 8)
    {
        c.local[g] = local_point;
        c.shape[g] = shape_linear;
        c.gradient[g] = grad_linear;
        c.jacobian[g] = jacobian;
        c.inverse[g] = inverse_jacobian;
        c.radius[g] = radius;
        c.weight[g] = w;
        c.ready[g] = true;
    }
    return w;
}

// Must run for each element before it is assembled. The order matters: the equation binding
// chooses the right-hand side and offsets, the matrix configuration sets rhs and rhs_row_offset,
// which the clearing step needs, and the gathering fills the node buffers that the interpolation
// reads.
void CFiniteElementStd::PrepareElement()
{
    if (!mesh_element)
        ExitWithError(std::string("Error in ") + kWho + "::PrepareElement: no element is current");
    CNQProcess& P = *process;
    // The element and the nodes that carry equations.
    current_element_index = element_index;
    // Deformation processes have equations at the mid-side nodes of quadratic elements too; the
    // others only at the corners.
    const int equations = IsDeformationCode(P.type_code) ? all_node_count : corner_node_count;
    // Right-hand side and equation numbers: of the element's domain, or of
    // the process's system.
    if (subdomain)
        BindDomainEquations(equations);
    else
        BindProcessEquations(equations);
    // Matrices and materials; the point values of the element before are
    // gone.
    multiphase_point_.generation = ~0UL;
    ConfigureElementMatrices();
    SetMaterialProperties();
    prepared_ = {geometry_generation, process, process->continuum_index};
    // The process assembles its own deformation terms.
    if ((deformation_code == 41 && deformation_coupling_mode > 100) || dynamic)
        deformation_process = process;
    // The element right-hand side.
    if (keeps_store_)
        for (int i = rhs_row_offset; i < rhs->Rows(); ++i) rhs->At(i) = 0.0;
    else
        rhs->Fill(0.0);
    // Node values of both levels (of PRESSURE2 in the second continuum), and
    // those of the kind's further unknowns.
    const bool second_continuum = P.continuum_index == 1;
    GatherColumn(P, second_continuum ? pressure2_index_old : primary_index_old,
                 node_values_old.data());
    GatherColumn(P, second_continuum ? pressure2_index_new : primary_index_new,
                 node_values_new.data());
    const AssemblyKindRow& kind = Kind("PrepareElement");
    if (kind.set_up.gather_values) (this->*kind.set_up.gather_values)();
    // The coupled process's values.
    if (coupled_process)
    {
        GatherColumn(*coupled_process, coupled_index_old, coupled_values_old.data());
        GatherColumn(*coupled_process, coupled_index_new, coupled_values_new.data());
        const int code = coupled_process->type_code;
        if (code == TYPE_CODE_MULTI_PHASE_FLOW || code == TYPE_CODE_DEFORMATION_H2)
        {
            // This writes into the buffer that GatherSecondPressure uses for the process's own
            // PRESSURE2, and it runs after the kind's gathering, so the coupled value is the one
            // that remains.
            GatherColumn(*coupled_process, coupled_index_new + 2, pressure2_values.data());
            GatherColumn(*coupled_process, coupled_index_old + 2,
                         coupled_second_values_old.data());
        }
    }
}

void CFiniteElementStd::BindProcessEquations(int equations)
{
    const CNQProcess& P = *process;
    // An earlier element may have been bound to a subdomain, which replaced the block offsets.
    // They are put back before the process's own system is used.
    if (domain_offsets_)
    {
        equation_offsets = process_offsets_;
        domain_offsets_ = false;
    }
    if (!P.equation_system || P.equation_system->b.empty())
        ExitWithError(std::string("Error in ") + kWho + "::PrepareElement: " + P.TypeName() +
                      " has no equation system");
    global_rhs = P.equation_system->b.data();
    for (int i = 0; i < equations; ++i)
    {
        const long e = mesh_element->nodes[i]->equation_index;
        // A negative number would address the right-hand side before its first entry, so the run
        // stops here and names the node.
        if (e < 0)
            ExitWithError(std::string("Error in ") + kWho + "::PrepareElement: node " +
                          std::to_string(node_indices[i]) + " of element " +
                          std::to_string(element_index) + " has no equation number");
        equation_numbers[i] = e;
    }
}

void CFiniteElementStd::BindDomainEquations(int equations)
{
    const CNQProcess& P = *process;
    const LinearSolverRecord* system = subdomain->linear_solver.get();
    if (!system || system->b.empty() || !domain_node_numbers)
        ExitWithError(std::string("Error in ") + kWho + "::PrepareElement: domain " +
                      std::to_string(subdomain->domain_number) + " has no equation system");
    global_rhs = subdomain->linear_solver->b.data();
    for (int i = 0; i < equations; ++i)
        equation_numbers[i] = domain_node_numbers[i];
    // The blocks of the domain system: the deformation processes' offsets
    // of the domain, else one block of the domain's corner nodes per
    // unknown.
    if (!domain_offsets_)
    {
        process_offsets_ = equation_offsets;
        domain_offsets_ = true;
    }
    if (IsDeformationCode(P.type_code))
        for (std::size_t i = 0; i < subdomain->dof_offsets.size(); ++i)
            equation_offsets[i] = subdomain->dof_offsets[i];
    else if (P.dof_per_node > 1)
        for (int i = 0; i < P.dof_per_node && i < static_cast<int>(equation_offsets.size()); ++i)
            equation_offsets[static_cast<std::size_t>(i)] = i * subdomain->corner_node_count;
}

void CFiniteElementStd::GatherSecondPressure()
{
    GatherColumn(*process, pressure2_index_new, pressure2_values.data());
}

void CFiniteElementStd::GatherSecondSaturation()
{
    GatherColumn(*process, saturation2_index_new, saturation2_values.data());
}

// Only the element's copies are shifted: 20 in the table becomes 293.15 here, while the table
// keeps its own unit.
void CFiniteElementStd::GatherTemperatures()
{
    // In kelvin.
    GatherColumn(*process, temperature_index_old, temperature_values_old.data(), 273.15);
    GatherColumn(*process, temperature_index_new, temperature_values_new.data(), 273.15);
}

// Finds the stored matrices of the current element, which stay owned by the process. The element
// index addresses the list directly, so a missing entry is an error, not a reason to fall back on
// the element's own matrices.
ElementMatrixStore* CFiniteElementStd::StoreOfElement() const
{
    const auto& stores = process->element_matrices;
    if (element_index < 0 || element_index >= static_cast<long>(stores.size()) ||
        !stores[element_index])
        ExitWithError(std::string("Error in ") + kWho + "::ConfigureElementMatrices: element " +
                      std::to_string(element_index) + " of " + process->TypeName() +
                      " has no stored element matrices ($MEMORY_TYPE; it was inactive when the "
                      "process was created)");
    return stores[element_index].get();
}

// Points the matrix members at the process's store or at the element's own matrices and gives the
// latter the size of the current element. The pointers into a store are valid for this element
// only. Contents are not cleared here; PrepareElement clears the right-hand side.
void CFiniteElementStd::ConfigureElementMatrices()
{
    const int n = corner_node_count;
    const AssemblyKindRow& kind = Kind("ConfigureElementMatrices");
    const bool two_unknowns = kind.unknowns == 2;
    const int b = kind.unknowns * n;
    // (A matrix that has its size already keeps it: the elements of a mesh
    // mostly share theirs.)
    auto own = [b](const std::unique_ptr<Math_Group::Matrix>& m, int cols = -1)
    {
        // A matrix that the constructor did not allocate stays null, so a null pointer afterwards
        // means that the kind has no such matrix.
        if (!m) return static_cast<Math_Group::Matrix*>(nullptr);
        const int c = cols < 0 ? b : cols;
        if (m->Rows() != b || m->Cols() != c) m->SetLogicalSize(b, c);
        return m.get();
    };
    const bool transport = kind.Has(AssemblyKindRow::TRANSPORT_MATRICES);
    const int strain_cols = all_node_count * coordinate_dimension;
    if (keeps_store_)
    {
        ElementMatrixStore& store = *StoreOfElement();
        // Stores hold the matrices of one unknown per node, so a kind with two unknowns cannot
        // work from them.
        if (two_unknowns || !store.mass || !store.laplace || !store.rhs)
            ExitWithError(std::string("Error in ") + kWho + "::ConfigureElementMatrices: " +
                          process->TypeName() +
                          " keeps no stored scalar element matrices of its size ($MEMORY_TYPE)");
        mass = store.mass.get();
        laplace = store.laplace.get();
        rhs = store.rhs.get();
        // The transport matrices of the store, else the element's own.
        const bool stored = store.advection && store.storage && store.content;
        // All three transport matrices come from the store or none does; a store lacking one of
        // them is not used in part.
        advection = transport && stored ? store.advection.get() : own(own_advection_);
        storage = transport && stored ? store.storage.get() : own(own_storage_);
        content = transport && stored ? store.content.get() : own(own_content_);
        if (deformation_code > 0) strain_coupling = store.strain_coupling.get();
        if (deformation_code == 41) rhs_row_offset = all_node_count * coordinate_dimension;
    }
    else
    {
        mass = two_unknowns ? nullptr : own(own_mass_);
        mass2 = two_unknowns ? own(own_mass2_) : nullptr;
        laplace = own(own_laplace_);
        advection = own(own_advection_);
        storage = own(own_storage_);
        content = own(own_content_);
        strain_coupling = deformation_code > 0 ? own(own_strain_coupling_, strain_cols) : nullptr;
        rhs = own(own_rhs_, 1);
    }
    stiffness = own(own_stiffness_);
    aux_matrix = own(own_aux_matrix_);
    aux_matrix1 = own(own_aux_matrix1_);
    if (fct_diagonal && fct_diagonal->Rows() != b) fct_diagonal->SetLogicalSize(b);
}

// Binds the solid, medium and fluids of the current element. The material objects are shared by
// all elements and point back to the process and element object that bound them last, so this has
// to be repeated when another element object may have used them in between.
void CFiniteElementStd::SetMaterialProperties()
{
    const int g = mesh_element->material_group;
    const bool two_continua_code = process->type_code == TYPE_CODE_RICHARDS_TWO_CONTINUA;
    const std::size_t media = medium_properties.size();
    auto medium_at = [&](long index)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= media)
            NoMediumOfGroup(element_index, *process, g, index, media);
        CMediumProperties* m = medium_properties[index].get();
        m->process = process;
        m->element_object = this;
        return m;
    };
    // The solid of the group, where the solid file gives one (the kinds that
    // need it stop without it).
    solid = SolidOfGroup(g);
    if (solid)
    {
        solid->process = process;
        solid->current_element = this;
    }
    // The medium: group g, or 2g and 2g + 1 for the two continua.
    long index = g;
    // The media of the two continua lie in pairs: group 3 uses medium 6 for continuum 0 and medium
    // 7 for continuum 1. The medium file thus needs twice as many media as there are groups.
    if (two_continua_code) index = process->continuum_index == 0 ? 2L * g : 2L * g + 1;
    medium = medium_at(index);
    // The medium's area, unless the element has its own from an area file.
    if (!HasDistributedArea(*process->mesh, *mesh_element))
        mesh_element->area = medium->geo_area;
    if (two_continua_code)
        second_medium = medium_at(process->continuum_index == 0 ? 2L * g + 1 : 2L * g);
    // The first fluid; the liquid and the gas where the process has both.
    fluid = fluid_properties.empty() ? nullptr : fluid_properties.front().get();
    if (two_fluid_kind_)
    {
        fluid = MFPGetByFluidType("LIQUID", fluid_positions_[0]);
        gas_fluid = MFPGetByFluidType("GAS", fluid_positions_[1]);
        if (gas_fluid) gas_fluid->element = this;
    }
    if (fluid) fluid->element = this;
}

// A missing solid is accepted while materials are bound and becomes an error only when a kind asks
// for it. Callers use this instead of the raw pointer, which may be null; the caller's name goes
// into the message.
CSolidProperties& CFiniteElementStd::RequireSolid(const char* caller) const
{
    if (!solid)
        ExitWithError(std::string("Error in CFiniteElementStd::") + caller + ": element " +
                      std::to_string(element_index) + " of " + process->TypeName() +
                      " has material group " + std::to_string(mesh_element->material_group) +
                      ", for which the solid file (.msp) gives no solid; the solid file holds " +
                      std::to_string(solid_properties.size()) + " solids");
    return *solid;
}

CompProperties& CFiniteElementStd::Component(const char* caller) const
{
    if (!component)
        ExitWithError(std::string("Error in CFiniteElementStd::") + caller + ": " +
                      process->TypeName() + " transports component " +
                      std::to_string(process->component_index) +
                      ", which the component file (.mcp) does not give");
    return *component;
}

// The message depends on the kind: in a process with liquid and gas the file may hold fluids and
// still lack one of type LIQUID.
CFluidProperties& CFiniteElementStd::Fluid(const char* caller) const
{
    if (!fluid)
        ExitWithError(std::string("Error in CFiniteElementStd::") + caller + ": " +
                      process->TypeName() + " needs a fluid, but the fluid file gives " +
                      (two_fluid_kind_ ? "no LIQUID fluid" : "none"));
    return *fluid;
}

CMediumProperties& CFiniteElementStd::Medium(const char* caller) const
{
    if (!medium)
        ExitWithError(std::string("Error in CFiniteElementStd::") + caller + ": element " +
                      std::to_string(element_index) + " has no medium bound");
    return *medium;
}

double CFiniteElementStd::InterpolateProcessValueLinear(const CNQProcess& p, int column)
{
    // Naming the base class calls its version directly, whatever this class declares under the
    // same name.
    return CElement::InterpolateProcessVariable(column, p);
}

// Returns null unless the process both asks for the output and has an open file object, so callers
// need only one test. The stream remains the property of the process.
std::ostream* CFiniteElementStd::ElementMatrixStream() const
{
    if (!process->write_element_matrices || !process->element_matrix_file) return nullptr;
    return process->element_matrix_file.get();
}

// Expects a prepared element, because it reads the matrix pointers that ConfigureElementMatrices
// sets. Optional matrices are left out when their pointer is null, so the number of blocks differs
// between kinds. The flag adds aux_matrix1.
void CFiniteElementStd::WriteElementMatrices(std::ostream& os, bool with_aux_matrix)
{
    os << "### Element: " << element_index << '\n';
    os << "---Mass matrix: " << '\n';
    (mass ? mass : mass2)->Print(os);
    os << "---Laplacian matrix: " << '\n';
    laplace->Print(os);
    if (with_aux_matrix)
    {
        os << "---AuxMatrix1 matrix: " << '\n';
        aux_matrix1->Print(os);
    }
    if (advection)
    {
        os << "---Advective matrix: " << '\n';
        advection->Print(os);
    }
    if (strain_coupling)
    {
        os << "---Strain couping matrix: " << '\n';
        strain_coupling->Print(os);
    }
    os << "---RHS: " << '\n';
    rhs->Print(os);
    os << '\n';
    os << "Stiffness: " << '\n';
    stiffness->Print(os);
    os << '\n';
}

void CFiniteElementStd::DumpElementMatrices(const std::string& mark)
{
    std::ostream* os = ElementMatrixStream();
    if (!os) return;
    *os << "### Mark: " << mark << '\n';
    WriteElementMatrices(*os, true);
}

// Ends the run, since the storage terms divide by the time step and a step of 0 would put
// infinities into the system.
void CFiniteElementStd::TimeStepIsZero(const CNQProcess& p)
{
    std::ostringstream os;
    os << "\n Zeitschritt ist Null ! Abbruch !\nError in CFiniteElementStd: the time step of "
       << p.TypeName() << " is " << time_step_size << ", so its equations cannot be assembled";
    ExitWithError(os.str());
}
}  // namespace FiniteElement
