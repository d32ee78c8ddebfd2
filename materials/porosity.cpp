// Porosity models of a medium.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "control/base/curves.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "processes/deformation_process.h"
#include "processes/process.h"

// Evaluates at the element bound to the medium, with the caller's theta as the time weight of the
// node variables. The element object may be null for models that do not need it.
double CMediumProperties::Porosity(long index, double theta)
{
    return PorosityOf(index, theta, element_object, false);
}

// Gauss-point variant: the time weight comes from the process of each variable, so the 0.0 passed
// as theta has no effect. It also records the element in porosity_element.
double CMediumProperties::PorosityAtGaussPoint(MaterialEvaluationPoint* point)
{
    if (!point)
        ExitWithError("Error in CMediumProperties::PorosityAtGaussPoint: medium " + name +
                      " is evaluated at a Gauss point without an element");
    porosity_element = point->ElementIndex();
    return PorosityOf(porosity_element, 0.0, point, true);
}

// Fetches argument k of a porosity model and blends its time levels with the weight. A model that
// asks for more variables than are bound gets 0.0, while a bound name that no process holds ends
// the run. evaluation_mode chooses Gauss point (0), node (1) or element mean (2); in mode 1 index
// is used as the node number.
double CMediumProperties::PorosityVariable(std::size_t k, MaterialEvaluationPoint* point,
                                           long index, double theta, bool theta_from_process)
{
    const std::vector<VariableBinding>& bindings = porosity_bindings_.Bind(porosity_variable_names);
    auto who = [&]
    {
        return "Error in CMediumProperties::Porosity: porosity model " +
               std::to_string(porosity_model) + " of medium " + name;
    };
    if (k >= bindings.size()) return 0.0;
    const VariableBinding& b = bindings[k];
    if (!b.Bound())
        ExitWithError(who() + " reads the node values of " + porosity_variable_names[k] +
                      ", which no process holds");
    // Has to precede the weight, which dereferences point when the weight comes from the process.
    // Mode 1 with the caller's theta works without an element.
    if ((evaluation_mode == 0 || evaluation_mode == 2 || theta_from_process) && !point)
        ExitWithError(who() + " is evaluated at an element, but no element is bound to it");
    // The time weight of the variable's own process at Gauss points.
    const double weight = theta_from_process ? point->TimeWeight(b.process) : theta;
    switch (evaluation_mode)
    {
        case 0:
            return GaussPointLevels(*point, b).Blend(weight);
        case 1:
            return NodeLevels(index, b).Blend(weight);
        case 2:
            return ElementMeanLevels(*point, b).Blend(weight);
        default:
            return 0.0;
    }
}

// Leaves its result in the member last_porosity as well as returning it, so an evaluation changes
// the medium's state.
double CMediumProperties::PorosityOf(long index, double theta, MaterialEvaluationPoint* point,
                                     bool at_gauss_point)
{
    int valid = 0;
    switch (porosity_model)
    {
        case 0:
        {
            const double p0 = PorosityVariable(0, point, index, theta, at_gauss_point);
            last_porosity = CurveValue(porosity_curve, 0, p0, valid);
            break;
        }
        case 1:
            last_porosity = porosity;
            break;
        case 4:
        {
            const double S = PorosityVariable(0, point, index, theta, at_gauss_point);
            const double T = PorosityVariable(1, point, index, theta, at_gauss_point);
            last_porosity = PorosityInterlayerSwelling(index, S, T);
            break;
        }
        case 7:
        {
            // the curve at the mean stress -(sxx + syy + szz) / 3 of the
            // element's record at the current Gauss point
            int g = 0;
            const Math_Group::Matrix& sigma =
                GaussPointStresses(point, index, "porosity model 7", g);
            // With compression counted negative, the sign change gives the curve a positive
            // argument: stresses of -3e6, -6e6 and -9e6 give 6e6.
            const double trace = sigma.At(0, g) + sigma.At(1, g) + sigma.At(2, g);
            last_porosity = CurveValue(porosity_curve, 0, -trace / 3.0, valid);
            break;
        }
        // The distributed value is looked up only for element evaluations; at a Gauss point the
        // medium's constant porosity is used.
        case 11:
            if (at_gauss_point)
            {
                last_porosity = porosity;
                break;
            }
            last_porosity = DistributedValue("POROSITY", index, "Porosity");
            break;
        case 2:
        case 3:
        case 5:
        case 6:
        case 10:
            break;
        default:
            if (at_gauss_point)
                MsgLine("Unknown porosity model!");
            else
                std::cout << "Unknown porosity model!" << std::endl;
            break;
    }
    return last_porosity;
}

// Looks up the solid density by material group and passes it on. The null check has to come before
// solid is used, since a group may have no solid properties.
double CMediumProperties::PorosityInterlayerSwelling(long element, double S, double T)
{
    // The density of the solid of the element's material group.
    const long group = ElementMaterialGroup(process, element);
    CSolidProperties* solid = SolidOfGroup(group);
    if (!solid)
        ExitWithError("Error in CMediumProperties::PorosityInterlayerSwelling: porosity model 4 of "
                      "medium " +
                      name + " at element " + std::to_string(element) +
                      " needs the solid density of material group " + std::to_string(group) +
                      ", which the solid file (.msp) does not give");
    return InterlayerSwellingPorosity(std::fabs(solid->Density(1.0)), element, S, T);
}

// Besides returning the porosity, it stores the interlayer porosity, the porosity, n_sw and the
// change of n_sw for the element. The process must hold all four values, otherwise the run ends
// before anything is stored.
double CMediumProperties::InterlayerSwellingPorosity(double solid_density, long element, double S,
                                                     double T)
{
    const std::array<double, 14>& a = porosity_model_values;
    const double nref = porosity;
    // Temperatures outside 0 to 600 are replaced by 298, in the local copy only; T = 700 is
    // computed as 298. At 298 the permittivity below is 87 exp(-0.114), about 77.6.
    if (T < 0.0 || T > 600.0) T = 298.0;
    // Relative permittivity of water: 87 exp(-0.00456 (T - 273))
    const double permittivity = 87.0 * std::exp(-0.00456 * (T - 273.0));
    // Debye length sqrt(eps_r eps_0 R T / (2000 F^2 c))
    const double L =
        std::sqrt(permittivity * 8.854e-12 * 8.31451 * T / (2000.0 * 96484.6 * 96484.6 * a[3]));
    // L is a length in metres: at T = 298 and a[3] = 0.1 it is about 9.6e-10. a[3] must be
    // positive, as it stands in the denominator under the root.
    const double A = 1.0 * a[1] * a[2] * a[0] * 1000.0 * std::fabs(solid_density) * L;
    const double reference_term = A * std::pow(a[4], a[5]);
    // Interlayer porosity change: A (S^a5 - a4^a5)
    const double n_il = A * std::pow(S, a[5]) - reference_term;
    CNQProcess* owner = process;
    const char* who = "PorosityInterlayerSwelling";
    const int il = ProcessElementColumn(owner, "POROSITY_IL", who);
    const int por = ProcessElementColumn(owner, "POROSITY", who);
    const int sw = ProcessElementColumn(owner, "n_sw", who);
    const int rate_column = ProcessElementColumn(owner, "n_sw_rate", who);
    owner->StoreElementValue(element, il + 1, A * std::pow(S, a[5]));
    // a[6] is the lower bound of the porosity; swelling beyond it no longer reduces n.
    const double n = std::max(nref - n_il, a[6]);
    owner->StoreElementValue(element, por + 1, n);
    // Example: nref = 0.4, reference_term = 0.05 and a[6] = 0.1 give a threshold of 0.25. With
    // n_il = 0.35 the porosity stops at 0.1 and n_sw is 0.35 - 0.25 = 0.1. Below the threshold
    // n_sw is 0.
    const double n_sw = std::max(n_il - (nref - reference_term - a[6]), 0.0);
    // In the first step the elapsed time equals the step size. Both levels of n_sw then get the
    // same value, so the difference formed below is 0.
    const bool first_step = time_step_size == current_time;
    if (first_step)
    {
        owner->StoreElementValue(element, sw, n_sw);
        owner->StoreElementValue(element, sw + 1, n_sw);
    }
    if (2.0 * time_step_size <= current_time) owner->StoreElementValue(element, sw + 1, n_sw);
    const double rate =
        owner->FetchElementValue(element, sw + 1) - owner->FetchElementValue(element, sw);
    if (first_step) owner->StoreElementValue(element, rate_column, rate);
    owner->StoreElementValue(element, rate_column + 1, rate);
    return n;
}

// Returns the element's current stress matrix by reference, so it stays valid only as long as the
// record does. Rows are stress components and columns Gauss points; g receives the column to read.
const Math_Group::Matrix& CMediumProperties::GaussPointStresses(
    const MaterialEvaluationPoint* point, long element, const std::string& model, int& g) const
{
    auto fail = [&](const std::string& text)
    {
        ExitWithError("Error in CMediumProperties: " + model + " of medium " + name + " " + text);
    };
    // An element number outside the container and an empty slot both end up as a null record, and
    // so give the same error.
    const ElementStressRecord* record =
        element >= 0 && element < static_cast<long>(all_element_deformation_values.size())
            ? all_element_deformation_values[static_cast<std::size_t>(element)].get()
            : nullptr;
    if (!record)
        fail("needs the stresses of the deformation process at element " +
             std::to_string(element) + ", which has no stress record");
    if (!point)
        fail("is evaluated at element " + std::to_string(element) + " without its element object");
    g = point->GaussPointNumber();
    // The counts are compared as well as g, because the same number under another integration rule
    // would mean another position in the element.
    if (point->GaussPointCount() != record->GaussPoints() || g < 0 || g >= record->GaussPoints())
        fail("reads the stresses at Gauss point " + std::to_string(g) + " of " +
             std::to_string(point->GaussPointCount()) + " of element " + std::to_string(element) +
             ", but its stress record keeps " + std::to_string(record->GaussPoints()) +
             " (the flow and the deformation need the same Gauss points, $ELE_GAUSS_POINTS)");
    return *record->current_stress;
}
