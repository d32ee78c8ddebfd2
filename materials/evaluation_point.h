// What the material models need of the place where they are evaluated, and
// the node values of named variables that they read.
//
// A material function evaluated at a Gauss point takes the current element
// and Gauss point from the element object that the caller bound to the fluid
// or medium. The element objects implement MaterialEvaluationPoint for that;
// the material code needs nothing else of them.
#pragma once

#include <string>
#include <vector>

class CNQProcess;
class CFluidProperties;
class CMediumProperties;
class CSolidProperties;

// The node-value buffers of a scalar element that the heat and transport
// models read at the Gauss point: the old and new level of the element's own
// primary variable, both levels of the coupled flow process's first
// variable, its second variable (the gas pressure of the two-phase type
// codes) and the old absolute temperature of PTC_FLOW.
enum class ElementNodeBuffer
{
    OwnOld,
    OwnNew,
    CoupledOld,
    CoupledNew,
    SecondPressure,
    TemperatureOld
};

// The material objects and processes a scalar element bound for its current
// element (none bound: all null).
struct ElementBinding
{
    CSolidProperties* solid = nullptr;
    CFluidProperties* fluid = nullptr;      // the liquid
    CFluidProperties* gas_fluid = nullptr;  // the gas, where the kind has one
    CMediumProperties* medium = nullptr;
    CNQProcess* process = nullptr;          // the element's own process
    CNQProcess* coupled_process = nullptr;  // its coupled flow (or heat) process
};

class MaterialEvaluationPoint
{
public:
    virtual ~MaterialEvaluationPoint() = default;

    // --- What the heat and transport models read of a scalar element ---
    // The binding of the current element.
    virtual ElementBinding Binding() const { return ElementBinding(); }
    // A node-value buffer interpolated at the current Gauss point; an
    // evaluation point without buffers ends the run.
    virtual double InterpolateBuffer(ElementNodeBuffer buffer);
    // The temperature the element's coefficients last put at the Gauss
    // point (gp_temperature).
    virtual double GaussPointTemperature() const { return 0.0; }
    // Gravity acts along the element's last axis: its coordinate code ends
    // in 2 (z is a coordinate) or it is axisymmetric.
    virtual bool GravityAxis() const { return false; }
    // The velocity (3 components) of Gauss point g of the current element
    // for the phase code 0 (liquid) or 10 (gas); an evaluation point
    // without velocities ends the run.
    virtual void GaussPointVelocity(int g, int phase_code, double* v) const;

    // --- What the stress-dependent models read (values kept per Gauss
    //     point of the deformation element) ---
    // The number of the current Gauss point and of the points of the
    // element's rule; -1 and 0 for an evaluation point without a rule.
    virtual int GaussPointNumber() const { return -1; }
    virtual int GaussPointCount() const { return 0; }
    // The real coordinates of the current point (from the shape functions
    // last evaluated); an evaluation point without them ends the run.
    virtual void GaussPointCoordinates(double& x, double& y, double& z) const;
    // The liquid pressure the element's coefficients last put at the point
    // (gp_pressure of a scalar element); 0 where there is none.
    virtual double GaussPointPressure() const { return 0.0; }

    // Index of the current mesh element.
    virtual long ElementIndex() const = 0;
    // The process's node values of that column at the corner nodes of the
    // current element, interpolated with the linear shape functions at the
    // current Gauss point.
    virtual double InterpolateProcessVariable(int column, const CNQProcess& process) = 0;
    // The arithmetic mean of the same corner values.
    virtual double ElementMeanOfProcessVariable(int column, const CNQProcess& process) = 0;
    // The time-weighting factor theta of the linear solver in the numerics
    // of that process, or of the element's own process when null.
    virtual double TimeWeight(const CNQProcess* process) const = 0;
};

// Where the node values of one named variable are: the process that holds
// the name and the column of its old time level (the new level is the next
// column). process is null when no process holds the name.
struct VariableBinding
{
    const CNQProcess* process = nullptr;
    int column = -1;
    bool Bound() const { return process != nullptr && column >= 0; }
};

// The binding of one name (FindProcessByVariableName, GetNodeValueIndex).
VariableBinding BindVariable(const std::string& name);

// The bindings of a list of variable names, resolved once, on first use
// (the processes exist by then), and again only when the list has changed
// length.
class VariableBindingCache
{
public:
    const std::vector<VariableBinding>& Bind(const std::vector<std::string>& names);

private:
    std::vector<VariableBinding> bindings_;
    bool resolved_ = false;
};

// Old and new time level of a bound variable and their blend with theta:
// (1 - theta) old + theta new.
struct TimeLevelValues
{
    double old_value = 0.0;
    double new_value = 0.0;
    double Blend(double theta) const { return (1.0 - theta) * old_value + theta * new_value; }
};

// Both levels at the current Gauss point of the element.
TimeLevelValues GaussPointLevels(MaterialEvaluationPoint& point, const VariableBinding& binding);
// Both levels as element means.
TimeLevelValues ElementMeanLevels(MaterialEvaluationPoint& point, const VariableBinding& binding);
// Both levels at a mesh node.
TimeLevelValues NodeLevels(long node, const VariableBinding& binding);

// The message of RequireLoadedVariables, and the end of the run.
[[noreturn]] void ExitMissingVariable(const std::string& who, const std::vector<std::string>& names,
                                      int loaded, int needed);

// Ends the run when fewer than `needed` of the names were loaded: the model
// reads a variable that no process holds. loaded < 0 means that nothing was
// loaded on purpose (no element object bound, or an evaluation mode that
// loads nothing), which is not checked. who() names the function and the
// model ("Error in CFluidProperties::Density: density model 4 of fluid
// LIQUID"); it is called only to write the message, so that the check
// costs nothing on the evaluation path.
template <typename Who>
void RequireLoadedVariables(const Who& who, const std::vector<std::string>& names, int loaded,
                            int needed)
{
    if (loaded >= 0 && loaded < needed) ExitMissingVariable(who(), names, loaded, needed);
}
