/*
 * Holds the list of fluid phases and turns a property request into a model evaluation. Evaluate
 * puts either the caller's three values or values loaded through the bound element into
 * primary_variable, then runs the model it was handed, which learns from the ValueSource and the
 * loaded count what the slots contain. Loading goes through cached bindings of variable names to
 * process columns. MFPGetNodeValue fetches the values at one node itself. Both paths write the
 * same slots of the fluid, so an evaluation overwrites what the previous one left.
 */
#include "materials/fluid_properties.h"

#include <iostream>

#include "control/base/messages.h"
#include "processes/process.h"

std::vector<std::unique_ptr<CFluidProperties>> fluid_properties;
double gravity_constant = 9.81;

CFluidProperties::CFluidProperties() = default;

std::string CFluidProperties::Who(const char* function, const char* what, int model) const
{
    return std::string("Error in CFluidProperties::") + function + ": " + what + " model " +
           std::to_string(model) + " of fluid " + fluid_type;
}

long CFluidProperties::BoundElementIndex(const char* function) const
{
    if (!element)
        ExitWithError(std::string("Error in CFluidProperties::") + function + ": fluid " +
                      fluid_type + " is evaluated from node values, but no element is bound to it");
    return element->ElementIndex();
}

// The index travels as a double in the concentration slot. Only the mixture asks for it, so with
// other density models this works without a bound element.
double CFluidProperties::MixtureElementSlot(const char* function) const
{
    return density_model == DENSITY_MIXTURE ? static_cast<double>(BoundElementIndex(function)) : 0.0;
}

VariableBindingCache& CFluidProperties::CacheFor(const std::vector<std::string>& names)
{
    // A list is recognised by its address, not its contents: a copy of density_variables counts as
    // foreign. The position here is the index into binding_caches_, so both must keep the same
    // length.
    const std::vector<std::string>* lists[5] = {&density_variables, &viscosity_variables,
                                                &heat_capacity_variables,
                                                &heat_conductivity_variables, &enthalpy_variables};
    for (int k = 0; k < 5; ++k)
        if (lists[k] == &names) return binding_caches_[k];
    // A list of the caller's own: resolved anew on every call.
    foreign_cache_ = VariableBindingCache();
    return foreign_cache_;
}

int CFluidProperties::LoadPrimaryVariableValues(const std::vector<std::string>& names)
{
    // This exit comes before the slots are cleared, so they keep earlier values; an unsupported
    // mode returns -1 with slots 0 to 2 zeroed.
    if (!element) return -1;
    primary_variable[0] = primary_variable[1] = primary_variable[2] = 0.0;
    if (evaluation_mode != 0 && evaluation_mode != 2 && evaluation_mode != 3) return -1;
    const std::vector<VariableBinding>& bindings = CacheFor(names).Bind(names);
    const double theta = element->TimeWeight(nullptr);
    int loaded = 0;
    for (std::size_t i = 0; i < bindings.size() && i < primary_variable.size(); ++i)
    {
        const VariableBinding& b = bindings[i];
        // Stopping, not skipping, keeps the count a prefix of the list: if the pressure is bound
        // and the temperature is not, 1 is returned and slot 1 stays 0.
        if (!b.Bound()) break;
        if (evaluation_mode == 3)
            primary_variable[i] = element->InterpolateProcessVariable(b.column, *b.process);
        else
        {
            // Only modes 0 and 2 get here. Mode 3 leaves the two time-level arrays as they were.
            TimeLevelValues v = evaluation_mode == 0 ? GaussPointLevels(*element, b)
                                                     : ElementMeanLevels(*element, b);
            primary_variable_t0[i] = v.old_value;
            primary_variable_t1[i] = v.new_value;
            primary_variable[i] = v.Blend(theta);
        }
        ++loaded;
    }
    return loaded;
}

double CFluidProperties::Evaluate(double* values, const std::vector<std::string>& names,
                                  bool reads_node_values,
                                  double (CFluidProperties::*model)(ValueSource, int))
{
    // The load is an argument of the call, so the slots are filled before the model runs. A model
    // that reads no node values gets -1.
    if (!values)
        return (this->*model)(ValueSource::NodeValues,
                              reads_node_values ? LoadPrimaryVariableValues(names) : -1);
    for (int i = 0; i < 3; ++i) primary_variable[i] = values[i];
    return (this->*model)(ValueSource::Given, -1);
}

void MFPClear()
{
    // Pointers handed out by the lookup functions dangle after this; gravity_constant keeps its
    // value.
    fluid_properties.clear();
}

CFluidProperties* MFPGetByFluidType(const std::string& name)
{
    for (const std::unique_ptr<CFluidProperties>& fluid : fluid_properties)
        if (fluid->fluid_type == name) return fluid.get();
    return nullptr;
}

CFluidProperties* MFPGetByFluidType(const std::string& name, std::size_t& position)
{
    // With two fluids of the same type, a remembered position 1 keeps returning the second one,
    // not the first. The bounds test allows any start value, and a failed search leaves position
    // unchanged.
    if (position < fluid_properties.size() && fluid_properties[position]->fluid_type == name)
        return fluid_properties[position].get();
    for (std::size_t i = 0; i < fluid_properties.size(); ++i)
        if (fluid_properties[i]->fluid_type == name)
        {
            position = i;
            return fluid_properties[i].get();
        }
    return nullptr;
}

CFluidProperties* MFPGetByFluidId(int id)
{
    for (const std::unique_ptr<CFluidProperties>& fluid : fluid_properties)
        if (fluid->fluid_id == id) return fluid.get();
    return nullptr;
}

double MFPGetNodeValue(long node, const std::string& name, int phase)
{
    if (phase < 0) phase = 0;
    if (static_cast<std::size_t>(phase) >= fluid_properties.size())
        ExitWithError("Error in MFPGetNodeValue: the fluid file has no phase " +
                      std::to_string(phase));
    CFluidProperties& fluid = *fluid_properties[phase];
    const char letter = name.empty() ? '\0' : name[0];
    const std::vector<std::string>* names = letter == 'V'   ? &fluid.viscosity_variables
                                            : letter == 'D' ? &fluid.density_variables
                                            : letter == 'H' ? &fluid.heat_conductivity_variables
                                            : letter == 'S' ? &fluid.heat_capacity_variables
                                                            : nullptr;
    if (!names)
    {
        std::cout << "MFPGetNodeValue: no MFP data" << std::endl;
        return 0.0;
    }
    // Only the mode is put back at the end; node and primary_variable keep what this call wrote.
    const int saved_mode = fluid.evaluation_mode;
    fluid.evaluation_mode = 0;
    fluid.node = node;
    // The old-level node values of the property's variables, in list order,
    // as the node-value path of the models reads them.
    fluid.primary_variable[0] = fluid.primary_variable[1] = fluid.primary_variable[2] = 0.0;
    const std::vector<VariableBinding>& bindings = fluid.CacheFor(*names).Bind(*names);
    int loaded = 0;
    for (std::size_t i = 0; i < bindings.size() && i < fluid.primary_variable.size(); ++i)
    {
        if (!bindings[i].Bound()) break;
        fluid.primary_variable[i] = bindings[i].process->FetchNodeValue(node, bindings[i].column);
        ++loaded;
    }
    double value = 0.0;
    // Model 18 of density and viscosity takes its value from the phase transition at the node, so
    // the loaded count is not used there.
    if (letter == 'D')
        value = fluid.density_model == DENSITY_PHASE_TRANSITION
                    ? fluid.PhaseTransitionNodeValue(node, 0)
                    : fluid.DensityFromPrimaryVariables(loaded);
    else if (letter == 'V')
        value = fluid.viscosity_model == 18
                    ? fluid.PhaseTransitionNodeValue(node, 1)
                    : fluid.ViscosityModel(CFluidProperties::ValueSource::NodeValues, loaded);
    else if (letter == 'H')
        value = fluid.HeatConductivityModel(CFluidProperties::ValueSource::NodeValues, loaded);
    else
        value = fluid.SpecificHeatCapacityModel(CFluidProperties::ValueSource::NodeValues, loaded);
    fluid.evaluation_mode = saved_mode;
    return value;
}
