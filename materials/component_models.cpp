// Diffusion, decay and sorption of a transported component, the element
// mean of its concentration, and the mobility lookup of the driver.
#include <cfloat>
#include <cmath>
#include <iostream>
#include <string>

#include "control/base/curves.h"
#include "control/base/messages.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "mesh/element.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "solvers/numerics.h"

namespace
{
// Absolute threshold, about 2.2e-16, below which a concentration counts as zero and within which
// an exponent counts as 1.
constexpr double kEps = DBL_EPSILON;

// The tests run from left to right, so the process and its mesh are known to exist before the
// element list is asked for its size.
const Mesh_Group::CElem& ElementOf(const CNQProcess* process, long element, const char* function,
                                   const std::string& component)
{
    if (!process || !process->mesh || element < 0 ||
        element >= static_cast<long>(process->mesh->element_list.size()))
        ExitWithError(std::string("Error in CompProperties::") + function + ": component " +
                      component + " is evaluated at element " + std::to_string(element) +
                      ", which its process's mesh does not hold");
    return *process->mesh->element_list[static_cast<std::size_t>(element)];
}

// Without numerics the weight is 1.0, which makes ElementAverageConcentration return the old time
// level alone.
double TimeTheta(const CNQProcess* process)
{
    return process && process->numerics ? process->numerics->time_theta : 1.0;
}
}  // namespace

// The coefficient is the same for every element. The reader accepts models 2 to 9 as well, but
// they end the run here at the first evaluation.
double CompProperties::DiffusionCoefficient(long, CNQProcess*)
{
    switch (diffusion_model)
    {
        case -1:
            return 0.0;
        case 1:
            return diffusion_value_count >= 1 ? diffusion_values[0] : 0.0;
        case 0:
            ExitWithError("Not implemented\nError in CompProperties::DiffusionCoefficient: "
                          "diffusion model 0 of component " +
                          name + " has no formula");
        default:
            ExitWithError("Unknown diffusion model!\nError in CompProperties::DiffusionCoefficient: "
                          "diffusion model " +
                          std::to_string(diffusion_model) + " of component " + name +
                          " has no formula");
    }
}

int CompProperties::ConcentrationColumn(const CNQProcess& process)
{
    // The lookup by name runs only when the process differs from the last one; calls that
    // alternate between processes repeat it each time.
    if (column_process_ != &process)
    {
        concentration_column_ =
            process.NodeValueColumn(name, "CompProperties::ElementAverageConcentration");
        column_process_ = &process;
    }
    return concentration_column_;
}

double CompProperties::ElementAverageConcentration(long element, CNQProcess* process)
{
    const Mesh_Group::CElem& e = ElementOf(process, element, "ElementAverageConcentration", name);
    const int k = ConcentrationColumn(*process);
    const int n = e.corner_node_count;
    if (n <= 0) return 0.0;
    double c_old = 0.0, c_new = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const long node = e.node_indices[static_cast<std::size_t>(i)];
        c_old += process->FetchNodeValue(node, k);
        // The new time level is read from the column directly after the old one.
        c_new += process->FetchNodeValue(node, k + 1);
    }
    c_old /= n;
    c_new /= n;
    // theta c_old + (1 - theta) c_new
    const double theta = TimeTheta(process);
    // With theta = 0.25, an old mean of 2 and a new mean of 4 this gives 0.5 + 3 = 3.5.
    return theta * c_old + (1.0 - theta) * c_new;
}

double CompProperties::DecayRate(long element, CNQProcess* process)
{
    // Models without a rate leave before the concentration is fetched, so they need neither a
    // valid element nor a process.
    if (decay_model != 0 && decay_model != 1 && decay_model != 2) return 0.0;
    const double c = ElementAverageConcentration(element, process);
    const double lambda = decay_values[0];
    const double m = decay_values[1];
    switch (decay_model)
    {
        case 0:
        {
            int valid = 0;
            return CurveValue(decay_curve, 0, std::fabs(c), valid);
        }
        case 1:
            // lambda |c|^(m - 1), with lambda / c for m = 0
            if (std::fabs(m - 1.0) < kEps) return lambda;
            // Any m below kEps, negative ones included, takes the m = 0 form, which keeps the sign
            // of c.
            if (m < kEps) return std::fabs(c) >= kEps ? lambda / c : lambda;
            // For lambda = 0.1, m = 2 and c = 3 the rate is 0.3. Near c = 0 an exponent m - 1
            // below zero would make the power grow without bound, hence the plain lambda.
            return std::fabs(c) >= kEps ? lambda * std::pow(std::fabs(c), m - 1.0) : lambda;
        // Only model 2 gets here, because of the test at the top: lambda = 6, m = 1 and c = 2 give
        // 2.
        default:
            // lambda / (m + c)
            return lambda / (m + c);
    }
}

double CompProperties::SorptionCoefficient(long element, CNQProcess* process)
{
    if (isotherm_model == -1) return 1.0;
    const Mesh_Group::CElem& e = ElementOf(process, element, "SorptionCoefficient", name);
    const double k1 = isotherm_values[0];
    const double k2 = isotherm_values[1];
    // Needs no medium or solid, so it is settled before they are looked up. With k1 = 0.2 and an
    // area of 0.1 the factor is 1 + 0.2 / 0.05 = 5.
    if (isotherm_model == 4)
        // surface sorption: 1 + k1 / (0.5 b), b the element's area value
        return 1.0 + k1 / (0.5 * e.area);
    if (!Sorbs())
    {
        if (!sorption_warned_)
        {
            MsgLine("Unknown sorption isotherm type. Assuming no sorption");
            sorption_warned_ = true;
        }
        return 1.0;
    }
    const long group = e.material_group;
    CMediumProperties* medium = MediumOfGroup(group);
    CSolidProperties* solid = SolidOfGroup(group);
    if (!medium || !solid)
        ExitWithError("Error in CompProperties::SorptionCoefficient: isotherm model " +
                      std::to_string(isotherm_model) + " of component " + name + " at element " +
                      std::to_string(element) + " needs the " + (medium ? "solid" : "medium") +
                      " of material group " + std::to_string(group) + ", which the " +
                      (medium ? "solid" : "medium") + " file does not give");
    if (solid->density_model != 0 && solid->density_model != 1 && !density_warned_)
    {
        std::cerr << "Warning: component " << name << " sorbs (isotherm model " << isotherm_model
                  << "), but solid " << solid->name << " of material group " << group
                  << " has no $DENSITY; the sorption has no effect" << std::endl;
        density_warned_ = true;
    }
    const double n = medium->Porosity(element, TimeTheta(process));
    // Written as a negation so that NaN is caught too; n is the divisor of the result. With n =
    // 0.25, rho_s = 2000 and s = 0.001 the factor is 1 + 0.001 * 0.75 * 2000 / 0.25 = 7.
    if (!(n > 0.0))
        ExitWithError("Error in CompProperties::SorptionCoefficient: component " + name +
                      " sorbs (isotherm model " + std::to_string(isotherm_model) +
                      ") at element " + std::to_string(element) + ", whose porosity is " +
                      DoubleText(n));
    const double rho_s = std::fabs(solid->Density(0.0));
    // The magnitude is needed because std::pow of a negative base with a fractional exponent gives
    // NaN.
    const double c = std::fabs(ElementAverageConcentration(element, process));
    // The slope of the isotherm at c.
    double s = 0.0;
    switch (isotherm_model)
    {
        case 0:
        {
            int valid = 0;
            s = CurveDerivative(isotherm_curve, 0, c, valid);
            break;
        }
        case 1:
            s = k1;
            break;
        // k1 = 2, k2 = 0.5 and c = 4 give 2 * 0.5 * 0.5 = 0.5. For k2 below 1 the slope is
        // infinite at c = 0, so k1 stands in there.
        case 2:
            // Freundlich: k1 k2 c^(k2 - 1)
            s = std::fabs(k2 - 1.0) < kEps || c < kEps ? k1 : k1 * k2 * std::pow(c, k2 - 1.0);
            break;
        // Only model 3 is left after Sorbs(). k1 = 1, k2 = 8 and c = 1 give 8 / 4 = 2.
        default:
            // Langmuir: k1 k2 / (k1 c + 1)^2
            s = k1 * k2 / ((k1 * c + 1.0) * (k1 * c + 1.0));
            break;
    }
    // R = 1 + s (1 - n) rho_s / n
    return 1.0 + s * (1.0 - n) * rho_s / n;
}

int CPIsMobile(int index)
{
    const CompProperties* c = ComponentOfIndex(index);
    if (!c)
    {
        MsgLine("The requested component properties are not defined!");
        return 0;
    }
    // A negative value is reported but still returned, so callers can receive it.
    if (c->mobile < 0) MsgLine("Error getting component property");
    return c->mobile;
}
