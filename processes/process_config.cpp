// Configuration of a process by its type: mesh, type code and the three
// variable tables (primary variables, secondary node values, element
// values), whose order becomes the column order of the value tables.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iostream>

#include "conditions/boundary_condition.h"
#include "conditions/initial_condition.h"
#include "conditions/source_term.h"
#include "control/base/messages.h"
#include "control/time_control.h"
#include "fem/scalar_element.h"
#include "mesh/mesh_list.h"
#include "output/output_request.h"
#include "processes/process.h"
#include "processes/process_file.h"
#include "solvers/numerics.h"

namespace
{
// One row of a variable table, held as bare pointers that own nothing. They must stay valid until
// the Add call returns. Literals do; a computed name needs a named string that outlives the call,
// as in ConfigMassTransport.
struct Entry
{
    const char* name;
    const char* unit;
};

// Appends in the order of the braces, so reordering a list at a call site moves the columns. Each
// entry passes the capacity check on its own.
void AddPrimaries(CNQProcess& p, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries)
        p.AddPrimaryVariable(e.name, e.unit);
}

// Repeated names are kept, not merged: {"FLUX"}, {"FLUX"} takes two columns. Dropping one of such
// a pair would shift every column after it.
void AddSecondaries(CNQProcess& p, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries)
        p.AddSecondaryValue(e.name, e.unit);
}

void AddElementValues(CNQProcess& p, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries)
        p.AddElementValue(e.name, e.unit);
}

// Phase 1 gets the names ending in 1; whatever else is passed gets those of phase 2. At the nodes
// the phase digit follows the axis (VELOCITY_X1), while the element names in AddElementVelocities
// carry it before the axis (VELOCITY1_X), so the two spellings are not interchangeable.
void AddVelocities(CNQProcess& p, int phase)
{
    if (phase == 1)
        AddSecondaries(p, {{"VELOCITY_X1", "m/s"}, {"VELOCITY_Y1", "m/s"}, {"VELOCITY_Z1", "m/s"}});
    else
        AddSecondaries(p, {{"VELOCITY_X2", "m/s"}, {"VELOCITY_Y2", "m/s"}, {"VELOCITY_Z2", "m/s"}});
}

void AddElementVelocities(CNQProcess& p, int phase)
{
    if (phase == 1)
        AddElementValues(p, {{"VELOCITY1_X", "m/s"}, {"VELOCITY1_Y", "m/s"}, {"VELOCITY1_Z", "m/s"}});
    else
        AddElementValues(p, {{"VELOCITY2_X", "m/s"}, {"VELOCITY2_Y", "m/s"}, {"VELOCITY2_Z", "m/s"}});
}

// Equation offset i * count for each primary variable i.
void SetBlockOffsets(CNQProcess& p, long count)
{
    // The loop runs over the names already in the table, so the primary variables must be added
    // first; with an empty table no offset is set. Two variables and a count of 100 give offsets 0
    // and 100.
    for (std::size_t i = 0; i < p.primary_names.size(); ++i)
        p.equation_offsets[i] = static_cast<int>(i * count);
}

// Reads an index shared by the whole program, not the mesh of the process. Config sets it to 1 for
// overland flow, which makes this false for what is configured afterwards, as long as nothing else
// changes the index.
bool IsThreeDimensional()
{
    return problem_dimension_index == 2;
}

// The first numerics record of a deformation type becomes the record of
// this process's type; Newton-type deformation numerics switch the coupling
// mode.
void ClaimDeformationNumerics(CNQProcess& p)
{
    // The search matches the word anywhere in the name, so a record for DEFORMATION_FLOW counts as
    // well. The caller must have set type_code and its own coupling mode before this, because the
    // Newton branch reads the first and overwrites the second: 110 for the two coupled types, 101
    // otherwise.
    for (const auto& record : numerics_list)
        if (record->pcs_type_name.find("DEFORMATION") != std::string::npos)
        {
            record->pcs_type_name = p.TypeName();
            if (record->nonlinear_method == static_cast<int>(NonLinearMethod::NEWTON) ||
                record->nonlinear_method == static_cast<int>(NonLinearMethod::JFNK))
                deformation_coupling_mode = p.type_code == TYPE_CODE_DEFORMATION_FLOW ||
                                                    p.type_code == TYPE_CODE_DEFORMATION_H2
                                                ? 110
                                                : 101;
            // Stops at the first match whether or not it uses a Newton method; later deformation
            // records keep their names. If none matches, the coupling mode stays as the caller
            // left it.
            return;
        }
}
}  // namespace

namespace
{
// Appends a name and its unit to one variable table of the process; a full
// table ends the run.
void AddToTable(const CNQProcess& p, std::vector<std::string>& names,
                std::vector<std::string>& units, std::size_t capacity, const char* table,
                const std::string& name, const std::string& unit)
{
    // Tested before appending, so a table can be filled to exactly its capacity and the next entry
    // is the one refused. The message names that entry.
    if (names.size() >= capacity)
        ExitWithError("Error in CNQProcess::Config: " + p.TypeName() + " would get more than " +
                      std::to_string(capacity) + " " + table + " (" + name + ")");
    // Name and unit are appended together, which keeps both vectors the same length: index i in
    // one belongs to index i in the other.
    names.push_back(name);
    units.push_back(unit);
}
}  // namespace

// The three Add methods differ only in the table and the limit they hand to AddToTable; going
// through them rather than pushing to the vectors directly is what keeps the limits enforced.
void CNQProcess::AddPrimaryVariable(const std::string& name, const std::string& unit)
{
    AddToTable(*this, primary_names, primary_units, kMaxPrimaryVariables, "primary variables",
               name, unit);
}

void CNQProcess::AddSecondaryValue(const std::string& name, const std::string& unit)
{
    AddToTable(*this, secondary_names, secondary_units, kMaxSecondaryValues,
               "secondary node values", name, unit);
}

void CNQProcess::AddElementValue(const std::string& name, const std::string& unit)
{
    AddToTable(*this, element_names, element_units, kMaxElementValues, "element values", name,
               unit);
}

// Sets up shared state, mesh and continua first, then lets the process type pick the type code and
// tables. The front process of the list must be configured first: it resets the coupling mode, and
// doing so later would wipe out what a deformation process had chosen.
void CNQProcess::Config()
{
    // The first process configured starts the coupling mode from what the
    // process file says; the deformation processes refine it.
    if (!process_list.empty() && process_list.front().get() == this)
        deformation_coupling_mode = ProcessFileCouplingMode();
    // Looked up before the switch because several of the Define methods take node counts from the
    // mesh for their equation offsets.
    mesh = MSHFindByProcessName(TypeName());
    if (!mesh)
    {
        std::cout << "Error in CNQProcess::Config - no MSH data" << std::endl;
        ExitFatal();
    }
    ApplyDeactivatedSubdomains();
    // The size of this list serves as the number of continua below, so an empty list becomes one
    // continuum and selects the single-continuum branches for Richards flow and heat transport.
    if (medium_continua.empty())
        medium_continua.push_back(1.0);

    switch (GetPcsType())
    {
    case LIQUID_FLOW:
    case FLUID_FLOW:
        type_code = TYPE_CODE_FLOW;
        std::cout << "CNQProcess::Config LIQUID_FLOW" << std::endl;
        DefineLiquidFlowVariables();
        break;
    case GROUNDWATER_FLOW:
        type_code = TYPE_CODE_FLOW;
        DefineHeadFlowVariables();
        break;
    case RICHARDS_FLOW:
        type_code = TYPE_CODE_RICHARDS_FLOW;
        // The type code has to change along with the variable tables: with two continua
        // DefineRichardsFlowVariables adds a second pressure and a second block of equations.
        if (medium_continua.size() > 1)
        {
            type_code = TYPE_CODE_RICHARDS_TWO_CONTINUA;
            richards_two_continua = true;
        }
        DefineRichardsFlowVariables();
        break;
    case OVERLAND_FLOW:
        type_code = TYPE_CODE_OVERLAND_FLOW;
        problem_dimension_index = 1;
        DefineHeadFlowVariables();
        break;
    case AIR_FLOW:
        type_code = TYPE_CODE_AIR_FLOW;
        DefineAirFlowVariables();
        break;
    case TWO_PHASE_FLOW:
        type_code = TYPE_CODE_TWO_PHASE_FLOW;
        DefineTwoPhaseFlowVariables();
        break;
    case HEAT_TRANSPORT:
        type_code = TYPE_CODE_HEAT_TRANSPORT;
        DefineHeatTransportVariables();
        break;
    case MASS_TRANSPORT:
        type_code = TYPE_CODE_MASS_TRANSPORT;
        ConfigMassTransport();
        break;
    // These four share one setup, which derives the type code itself, since the variable tables
    // and the numerics depend on it.
    case DEFORMATION:
    case DEFORMATION_DYNAMIC:
    case DEFORMATION_FLOW:
    case DEFORMATION_H2:
        SetupDeformation();
        break;
    case FLUID_MOMENTUM:
        type_code = TYPE_CODE_PARTICLES;
        DefineFluidMomentumVariables();
        break;
    // Random walk gets no primary variable, just one element value, although it shares its type
    // code with fluid momentum.
    case RANDOM_WALK:
        type_code = TYPE_CODE_PARTICLES;
        AddElementValue("CONCENTRATION0", "kg/m3");
        break;
    case MULTI_PHASE_FLOW:
        type_code = TYPE_CODE_MULTI_PHASE_FLOW;
        DefineMultiPhaseFlowVariables();
        break;
    case PS_GLOBAL:
        type_code = TYPE_CODE_PS_GLOBAL;
        DefinePSGlobalVariables();
        break;
    case PTC_FLOW:
        type_code = TYPE_CODE_PTC_FLOW;
        DefinePTCFlowVariables();
        break;
    // Other types keep their type code and tables as they were, but still have their mesh and
    // continua set.
    default:
        break;
    }
    // Must follow the switch: the search for names already present needs the finished table, and
    // DefineMultiPhaseFlowVariables clears the secondary values, which would remove densities
    // added earlier.
    AddCoupledSimulatorDensities();
}

void CNQProcess::AddCoupledSimulatorDensities()
{
    // The outside simulators deliver the phase densities at the nodes: two
    // phases of a multiphase flow with DuMux or ECLIPSE, the liquid with
    // ECLIPSE.
    const bool outside = simulator == "DUMUX" || simulator == "ECLIPSE";
    const bool two_phases = GetPcsType() == MULTI_PHASE_FLOW && outside;
    const bool liquid = GetPcsType() == LIQUID_FLOW && simulator == "ECLIPSE";
    // Adds a density only if its name is missing, so the conditions below may overlap. A
    // multiphase flow with DUMUX and phase transition asks for both densities twice and gets each
    // of them once. The comparison is by text, not by pointer.
    auto add = [this](const char* name)
    {
        if (std::find(secondary_names.begin(), secondary_names.end(), name) == secondary_names.end())
            AddSecondaryValue(name, "kg/m3");
    };
    // DUMUX alone does not bring a density to a liquid flow; that case needs ECLIPSE.
    if (two_phases || liquid)
        add("DENSITY1");
    if (two_phases)
        add("DENSITY2");
    // The phase transition keeps both phases' densities and viscosities at
    // the nodes.
    if (GetPcsType() == MULTI_PHASE_FLOW && phase_transition == 1)
    {
        add("DENSITY1");
        add("DENSITY2");
        // The first viscosity stands for the pair: if it is there, neither is added.
        if (std::find(secondary_names.begin(), secondary_names.end(), "VISCOSITY1") ==
            secondary_names.end())
        {
            AddSecondaryValue("VISCOSITY1", "Pa s");
            AddSecondaryValue("VISCOSITY2", "Pa s");
        }
    }
}

void CNQProcess::DefineLiquidFlowVariables()
{
    AddPrimaryVariable("PRESSURE1", "Pa");
    AddSecondaryValue("HEAD", "m");
    AddVelocities(*this, 1);
    AddHeterogeneousMediumVariables();
    AddElementValue("VOLUME", "m3");
    AddElementVelocities(*this, 1);
    AddElementValues(*this, {{"POROSITY", "-"}, {"PERMEABILITY", "m2"}});
}

// Serves groundwater and overland flow alike. The two differ in type code and dimension index, not
// in their tables, so a change here reaches both.
void CNQProcess::DefineHeadFlowVariables()
{
    AddPrimaryVariable("HEAD", "m");
    AddSecondaries(*this, {{"FLUX", "m3/s"},
                           {"WDEPTH", "m"},
                           {"COUPLING", "m/s"},
                           {"COUPLING", "m/s"},
                           {"STORE", "m"}});
    AddVelocities(*this, 1);
    AddHeterogeneousMediumVariables();
    AddElementValue("VOLUME", "m3");
    AddElementVelocities(*this, 1);
    AddElementValues(*this, {{"PERMEABILITY", "m^2"}, {"POROSITY", "-"}});
    // The mesh's mobile nodes start fixed; creation marks the mobile ones.
    if (mesh)
        mesh->DefineMobileNodes();
}

void CNQProcess::DefineRichardsFlowVariables()
{
    // One continuum leaves dof_per_node and the equation offsets untouched; two continua set both
    // in the other branch.
    if (medium_continua.size() == 1)
    {
        AddPrimaryVariable("PRESSURE1", "Pa");
        AddSecondaries(*this, {{"SATURATION1", "m3/m3"},
                               {"SATURATION1", "m3/m3"},
                               {"PRESSURE_CAP1", "Pa"},
                               {"FLUX", "m/s"},
                               {"FLUX", "m/s"}});
        AddVelocities(*this, 1);
        AddSecondaries(*this, {{"COUPLING", "m/s"}, {"COUPLING", "m/s"}});
    }
    else if (medium_continua.size() == 2)
    {
        AddPrimaries(*this, {{"PRESSURE1", "Pa"}, {"PRESSURE2", "Pa"}});
        AddSecondaries(*this, {{"SATURATION1", "m3/m3"},
                               {"SATURATION1", "m3/m3"},
                               {"SATURATION2", "m3/m3"},
                               {"SATURATION2", "m3/m3"},
                               {"PRESSURE_CAP1", "Pa"},
                               {"PRESSURE_CAP2", "Pa"},
                               {"TOTAL_SATURATION", "m3/m3"},
                               {"TOTAL_SATURATION", "m3/m3"}});
        AddVelocities(*this, 1);
        AddVelocities(*this, 2);
        dof_per_node = 2;
        // Needs the two pressures in the table. On a mesh of 100 nodes the first continuum starts
        // at equation 0 and the second at 100.
        SetBlockOffsets(*this, mesh->total_node_count);
    }
    // Common to both cases; the element velocities cover phase 1 only, even with two continua,
    // whereas the node table then has both sets.
    AddHeterogeneousMediumVariables();
    AddElementVelocities(*this, 1);
    AddElementValues(*this, {{"POROSITY", "-"},
                             {"POROSITY_IL", "-"},
                             {"PERMEABILITY", "-"},
                             {"n_sw", "-"},
                             {"n_sw_rate", "-"}});
}

void CNQProcess::DefineAirFlowVariables()
{
    AddPrimaryVariable("PRESSURE1", "Pa");
    AddSecondaryValue("NOD_MASS_FLUX", "kg/s");
    AddElementVelocities(*this, 1);
}

// The two processes of a two-phase flow stand first and second in the
// process list: the first solves the pressure, the second the saturation.
void CNQProcess::DefineTwoPhaseFlowVariables()
{
    // The size test comes first so that the two list accesses stay in range. Both processes must
    // be in the list before either is configured, as the first one already checks the second.
    const bool pair_in_place = process_list.size() >= 2 &&
                               process_list[0]->GetPcsType() == TWO_PHASE_FLOW &&
                               process_list[1]->GetPcsType() == TWO_PHASE_FLOW;
    if (!pair_in_place || (list_position != 0 && list_position != 1))
        ExitWithError("Error in CNQProcess::Config: TWO_PHASE_FLOW takes two processes, the first "
                      "and the second of the process file (the process at position " +
                      std::to_string(list_position) + " is refused)");
    // Position alone decides the role, since both processes have the same type. Swapping them in
    // the process file swaps pressure and saturation.
    if (list_position == 0)
    {
        AddPrimaryVariable("PRESSURE1", "Pa");
        AddSecondaries(*this, {{"PRESSURE2", "Pa"},
                               {"PRESSURE2", "Pa"},
                               {"PRESSURE_CAP", "Pa"},
                               {"FLUX", "m3/s"},
                               {"DENSITY1", "kg/m3"},
                               {"VISCOSITY1", "Pa s"}});
        AddElementVelocities(*this, 1);
        AddElementValues(*this, {{"POROSITY1", "-"},
                                 {"POROSITY1_IL", "-"},
                                 {"PERMEABILITY1", "-"},
                                 {"POROSITY1_SW", "-"}});
    }
    else
    {
        AddPrimaryVariable("SATURATION2", "m3/m3");
        AddSecondaries(*this, {{"SATURATION1", "m3/m3"},
                               {"SATURATION1", "m3/m3"},
                               {"PRESSURE_CAP", "Pa"},
                               {"FLUX", "m3/s"},
                               {"DENSITY2", "kg/m3"},
                               {"VISCOSITY2", "Pa s"}});
        AddElementVelocities(*this, 2);
        AddElementValues(*this, {{"POROSITY", "-"},
                                 {"POROSITY_IL", "-"},
                                 {"PERMEABILITY", "-"},
                                 {"POROSITY_SW", "-"}});
    }
    // Both processes carry the node velocities of both phases, after their own six values: in a
    // table that started empty they take columns 6 to 11. Element velocities are split instead,
    // phase 1 with the pressure and phase 2 with the saturation.
    AddVelocities(*this, 1);
    AddVelocities(*this, 2);
}

void CNQProcess::DefineHeatTransportVariables()
{
    // One temperature per continuum. The block offsets and dof_per_node are not set here, unlike
    // in the two-continua Richards flow.
    if (medium_continua.size() == 1)
        AddPrimaryVariable("TEMPERATURE1", "K");
    else if (medium_continua.size() == 2)
        AddPrimaries(*this, {{"TEMPERATURE1", "K"}, {"TEMPERATURE2", "K"}});
}

void CNQProcess::DefineFluidMomentumVariables()
{
    // The same three names appear as primary variables and, through AddElementVelocities, as
    // element values; a lookup by name must therefore say which table it means.
    AddPrimaries(*this, {{"VELOCITY1_X", "m/s"}, {"VELOCITY1_Y", "m/s"}, {"VELOCITY1_Z", "m/s"}});
    AddElementVelocities(*this, 1);
}

// Only appends, so it can also extend the deformation tables: for DEFORMATION_H2 the pressures
// land behind the displacements, where SetupDeformation expects them. Clearing the tables belongs
// in DefineMultiPhaseFlowVariables and would destroy the displacements here.
void CNQProcess::FillMultiPhaseVariableTable()
{
    AddPrimaries(*this, {{"PRESSURE1", "Pa"}, {"PRESSURE2", "Pa"}});
    AddSecondaries(*this, {{"SATURATION1", "m3/m3"}, {"SATURATION1", "m3/m3"}, {"PRESSURE_W", "m/s"}});
    AddVelocities(*this, 1);
    AddVelocities(*this, 2);
}

void CNQProcess::DefineMultiPhaseFlowVariables()
{
    dof_per_node = 2;
    // Empties the primary and secondary tables with their units, so a second call does not double
    // them. The element values are left alone.
    primary_names.clear();
    primary_units.clear();
    secondary_names.clear();
    secondary_units.clear();
    FillMultiPhaseVariableTable();
    AddHeterogeneousMediumVariables();
    // Both pressures live on corner nodes only. With 100 corner nodes the offsets are 0 and 100
    // and nodes_per_variable is {100, 100}; offsets and counts must use the same node count.
    SetBlockOffsets(*this, mesh->corner_node_count);
    nodes_per_variable.assign(2, mesh->corner_node_count);
}

void CNQProcess::DefinePSGlobalVariables()
{
    AddPrimaries(*this, {{"PRESSURE1", "Pa"}, {"SATURATION2", "m3/m3"}});
    AddSecondaries(*this, {{"PRESSURE2", "Pa"}, {"PRESSURE_CAP", "Pa"}, {"SATURATION1", "m3/m3"}});
    AddVelocities(*this, 1);
    AddVelocities(*this, 2);
    dof_per_node = 2;
    // Blocks here span all nodes of the mesh, not just the corners as in
    // DefineMultiPhaseFlowVariables.
    SetBlockOffsets(*this, mesh->total_node_count);
}

void CNQProcess::DefinePTCFlowVariables()
{
    AddPrimaries(*this, {{"PRESSURE1", "Pa"}, {"TEMPERATURE1", "K"}});
    AddVelocities(*this, 1);
    dof_per_node = 2;
    SetBlockOffsets(*this, mesh->total_node_count);
}

// Relies on type_code being set already. Displacements go first and pressures last, so the
// pressure index equals the number of displacements: 2 in the plane, 3 in space. SetupDeformation
// assigns its offsets by that order.
void CNQProcess::DefineDeformationVariables()
{
    AddPrimaries(*this, {{"DISPLACEMENT_X1", "m"}, {"DISPLACEMENT_Y1", "m"}});
    if (IsThreeDimensional())
        AddPrimaryVariable("DISPLACEMENT_Z1", "m");
    AddSecondaries(*this, {{"STRESS_XX", "Pa"},
                           {"STRESS_XY", "Pa"},
                           {"STRESS_YY", "Pa"},
                           {"STRESS_ZZ", "Pa"},
                           {"STRAIN_XX", "-"},
                           {"STRAIN_XY", "-"},
                           {"STRAIN_YY", "-"},
                           {"STRAIN_ZZ", "-"},
                           {"STRAIN_PLS", "-"}});
    // The out-of-plane shear terms are appended after STRAIN_PLS, which leaves the first nine
    // columns in the same place for two and three dimensions.
    if (IsThreeDimensional())
        AddSecondaries(*this, {{"STRESS_XZ", "Pa"},
                               {"STRESS_YZ", "Pa"},
                               {"STRAIN_XZ", "--"},
                               {"STRAIN_YZ", "--"}});
    if (type_code == TYPE_CODE_DEFORMATION_FLOW) AddPrimaryVariable("PRESSURE1", "Pa");
    // Two displacements and two pressures make four primary variables; SetupDeformation has
    // already refused the three-dimensional case.
    if (type_code == TYPE_CODE_DEFORMATION_H2)
    {
        FillMultiPhaseVariableTable();
        AddHeterogeneousMediumVariables();
    }
}

// Here accelerations and the pressure rate are solved for, while displacements, velocities and
// pressure become node values. The pressure rate is added whatever the type code, which is why
// SetupDeformation gives it a block even without flow.
void CNQProcess::DefineDynamicDeformationVariables()
{
    AddPrimaries(*this, {{"ACCELERATION_X1", "m/s^2"}, {"ACCELERATION_Y1", "m/s^2"}});
    if (IsThreeDimensional())
        AddPrimaryVariable("ACCELERATION_Z1", "m/s^2");
    AddPrimaryVariable("PRESSURE_RATE1", "Pa/s");
    AddSecondaries(*this, {{"STRESS_XX", "Pa"},
                           {"STRESS_XY", "Pa"},
                           {"STRESS_YY", "Pa"},
                           {"STRESS_ZZ", "Pa"},
                           {"STRAIN_XX", "-"},
                           {"STRAIN_XY", "-"},
                           {"STRAIN_YY", "-"},
                           {"STRAIN_ZZ", "-"},
                           {"STRAIN_PLS", "-"},
                           {"DISPLACEMENT_X1", "m"},
                           {"DISPLACEMENT_Y1", "m"},
                           {"VELOCITY_DM_X", "m/s"},
                           {"VELOCITY_DM_Y", "m/s"},
                           {"PRESSURE1", "Pa"}});
    // Appended behind PRESSURE1, so DISPLACEMENT_Z1 does not stand next to its X and Y partners.
    // Finding it by counting on from DISPLACEMENT_X1 would hit another variable.
    if (IsThreeDimensional())
        AddSecondaries(*this, {{"STRESS_XZ", "Pa"},
                               {"STRESS_YZ", "Pa"},
                               {"STRAIN_XZ", "-"},
                               {"STRAIN_YZ", "-"},
                               {"DISPLACEMENT_Z1", "m"},
                               {"VELOCITY_DM_Z", "m/s"}});
}

void CNQProcess::ConfigMassTransport()
{
    // The k-th transport process of the file, counted from 0, gets component k.
    ++component_index;
    // The index counts from 0, so the third transport process has index 2 and needs at least three
    // sets of component properties.
    if (ComponentPropertiesCount() < component_index + 1)
    {
        std::cout << "Error in CNQProcess::ConfigMassTransport - not enough MCP data" << std::endl;
        ExitFatal();
    }
    AddPrimaryVariable(ComponentPropertyName(component_index), "kg/m3");
    // Kept in a named local because the entries below hold only its character pointer. For
    // component 2 both columns are called MASS_FLUX_2.
    const std::string flux = "MASS_FLUX_" + std::to_string(component_index);
    AddSecondaries(*this, {{flux.c_str(), "kg/m3/s"}, {flux.c_str(), "kg/m3/s"}});
    if (adaptive_error_control)
        AddSecondaryValue("CONC_BACK_" + std::to_string(component_index), "kg/m3");
}

// The order of steps matters: quadratic nodes before the node counts are read, type code before
// the numerics and the tables, tables before new_level_columns is sized by them.
void CNQProcess::SetupDeformation()
{
    // Three displacements plus two pressures give the five. Refusing it here stops the run before
    // the mesh is changed.
    if (GetPcsType() == DEFORMATION_H2 && IsThreeDimensional())
        ExitWithError("Error in CNQProcess::SetupDeformation: DEFORMATION_H2 on a three-dimensional "
                      "mesh needs five primary variables; a process holds at most " +
                      std::to_string(kMaxPrimaryVariables));
    // The quadratic middle nodes of the displacement elements.
    mesh->CreateQuadraticNodes();
    // Type code and coupling.
    type_code = TYPE_CODE_DEFORMATION;
    // Plain and dynamic deformation both keep TYPE_CODE_DEFORMATION; IsDynamic tells them apart
    // further down.
    if (GetPcsType() == DEFORMATION_FLOW) type_code = TYPE_CODE_DEFORMATION_FLOW;
    if (GetPcsType() == DEFORMATION_H2) type_code = TYPE_CODE_DEFORMATION_H2;
    // Mode 11 is the starting value for the coupled types; ClaimDeformationNumerics, called next,
    // may raise it to 110.
    if (type_code == TYPE_CODE_DEFORMATION_FLOW || type_code == TYPE_CODE_DEFORMATION_H2)
    {
        cpl_type_name = "MONOLITHIC";
        deformation_coupling_mode = 11;
    }
    // The deformation numerics take this process's type name.
    ClaimDeformationNumerics(*this);
    // Variable tables.
    if (IsDynamic())
        DefineDynamicDeformationVariables();
    else
        DefineDeformationVariables();
    // Displacement components and their equation blocks.
    deformation_dimension = mesh->coordinate_code / 10;
    // N includes the quadratic middle nodes, n just the corners. The integer division above drops
    // the last digit of the coordinate code, so 32 gives d = 3, which must agree with the number
    // of displacement variables the tables received.
    const long N = mesh->total_node_count;
    const long n = mesh->corner_node_count;
    const int d = deformation_dimension;
    // With d = 2 and N = 25 the displacement blocks start at 0 and 25, and the first free equation
    // is 50.
    for (int i = 0; i < d; ++i)
        equation_offsets[i] = static_cast<int>(i * N);
    // Nodes per variable: displacements on all nodes, pressures on the
    // corner nodes after them.
    nodes_per_variable.assign(d, N);
    // The pressure rate of a dynamic solid without flow: on all nodes after
    // the accelerations (its rows stay empty and keep its initial values).
    if (type_code == TYPE_CODE_DEFORMATION && IsDynamic())
    {
        // Uses N rather than n, unlike the pressures of the coupled types: in the example it takes
        // equations 50 to 74.
        nodes_per_variable.push_back(N);
        equation_offsets[d] = static_cast<int>(d * N);
    }
    if (type_code == TYPE_CODE_DEFORMATION_FLOW)
    {
        // With n = 9 the pressure takes equations 50 to 58. Its offset still counts in N, because
        // full displacement blocks lie before it.
        nodes_per_variable.push_back(n);
        equation_offsets[d] = static_cast<int>(d * N);
    }
    if (type_code == TYPE_CODE_DEFORMATION_H2)
    {
        nodes_per_variable.push_back(n);
        nodes_per_variable.push_back(n);
        equation_offsets[d] = static_cast<int>(d * N);
        // The second pressure follows a block of corner nodes, hence + n and not + N: 50 and 59 in
        // the example, 68 equations in all.
        equation_offsets[d + 1] = static_cast<int>(d * N + n);
    }
    // One zero per primary variable, so it has to come after the tables are complete.
    new_level_columns.assign(primary_names.size(), 0);
    // A monolithic model addresses everything to the one coupled process.
    if (type_code == TYPE_CODE_DEFORMATION_FLOW || type_code == TYPE_CODE_DEFORMATION_H2)
        BindDeformationInitialConditions();
}

// Despite its name it rebinds boundary conditions, source terms, output requests and time controls
// too. It overwrites the type of every object in those lists, whatever process it named before,
// and reaches only objects already in the lists when it runs.
void CNQProcess::BindDeformationInitialConditions()
{
    const ProcessTypeId type = GetPcsType();
    for (const auto& condition : initial_conditions)
        condition->SetPcsType(type);
    for (const auto& condition : boundary_conditions)
        condition->SetPcsType(type);
    for (const auto& term : source_terms)
        term->SetPcsType(type);
    for (const auto& request : output_requests)
        request->SetPcsType(type);
    // Time controls hold their process by name, so they take the type name instead of the type id.
    for (const auto& control : time_controls)
        control->pcs_type_name = TypeName();
}

void CNQProcess::ConfigureFiniteElementObject()
{
    // Without an element object nothing happens. The offsets are passed as a raw pointer into this
    // process, so Config must have filled them first.
    if (fem)
        fem->SetCouplingProcesses(this, equation_offsets.data(), IsDynamic());
}
