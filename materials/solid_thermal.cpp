// Density, heat capacity and heat conductivity of a solid, and its heat
// conductivity tensor with the primary variables it depends on.
#include <cmath>
#include <string>

#include "control/base/messages.h"
#include "materials/evaluation_point.h"
#include "materials/fluid_properties.h"
#include "materials/solid_properties.h"

// The two end checks settle a one-row table and every x outside the rows, so the loop sees
// interior values only. With rows (0, 10) and (10, 20), x = 2.5 gives 10 + 10 * 2.5 / 10 = 12.5. A
// NaN fails each comparison and falls through to the final 0.
double InterpolateTwoColumnTable(const Math_Group::Matrix* table, double x)
{
    if (!table || table->Rows() < 1) return 0.0;
    const Math_Group::Matrix& t = *table;
    const int n = t.Rows();
    if (x < t.At(0, 0)) return t.At(0, 1);
    if (x >= t.At(n - 1, 0)) return t.At(n - 1, 1);
    // y_i + (y_i+1 - y_i)(x - x_i)/(x_i+1 - x_i) in the interval holding x
    for (int i = 0; i + 1 < n; ++i)
    {
        const double x0 = t.At(i, 0), x1 = t.At(i + 1, 0);
        // The half-open test skips an interval of zero width, so the divisor is positive; at a
        // repeated x the value of the later row counts.
        if (x0 <= x && x < x1)
            return t.At(i, 1) + (t.At(i + 1, 1) - t.At(i, 1)) * (x - x0) / (x1 - x0);
    }
    return 0.0;
}

// Also the guard of the table and ramp branches: they call it and drop the value, so that missing
// data end the run before the matrix is dereferenced or the table lookup quietly returns 0.
double CSolidProperties::ConstantOf(const std::unique_ptr<Math_Group::Matrix>& data,
                                    const char* property) const
{
    if (!data || data->Rows() < 1 || data->Cols() < 1)
        ExitWithError(std::string("Error in CSolidProperties: solid ") +
                      (name.empty() ? std::string("(without $NAME)") : name) + " has no " +
                      property + " data; its model was never given values in the solid file");
    return data->At(0, 0);
}

double CSolidProperties::Density(double x)
{
    switch (density_model)
    {
        case 0:
            ConstantOf(density_data, "density");
            return InterpolateTwoColumnTable(density_data.get(), x);
        case 1:
            return ConstantOf(density_data, "density");
        default:
            // No message here: an unlisted model gives density 0, which also zeroes the solid part
            // of HeatCapacityPhaseChange.
            return 0.0;
    }
}

double CSolidProperties::HeatCapacity(double x)
{
    switch (capacity_model)
    {
        case 0:
            ConstantOf(capacity_data, "heat capacity");
            return InterpolateTwoColumnTable(capacity_data.get(), x);
        case 3:
            // c = 1.38 x + 732.5
            return 1.38 * x + 732.5;
        default:
            return ConstantOf(capacity_data, "heat capacity");
    }
}

double CSolidProperties::HeatConductivity(double x)
{
    switch (conductivity_model)
    {
        case 0:
        case 4:
            ConstantOf(conductivity_data, "heat conductivity");
            return InterpolateTwoColumnTable(conductivity_data.get(), x);
        case 1:
            return ConstantOf(conductivity_data, "heat conductivity");
        case 2:
        {
            ConstantOf(conductivity_data, "heat conductivity");
            const Math_Group::Matrix& p = *conductivity_data;
            if (p.Rows() < 4)
                ExitWithError("Error in CSolidProperties::HeatConductivity: solid " + name +
                              " gives fewer than the four values of conductivity model 2");
            // p0 below p2, p1 from p2 + p3 on, linear in between
            if (x < p.At(2)) return p.At(0);
            // With a width p3 of 0, this test and the one before it catch x, so the division below
            // is not reached. For p = (2, 3, 10, 5), x = 12 gives 2 + 1 * 2 / 5 = 2.4.
            if (x >= p.At(2) + p.At(3)) return p.At(1);
            return p.At(0) + (p.At(1) - p.At(0)) * (x - p.At(2)) / p.At(3);
        }
        case 3:
            // 1.28 - 0.71 / (exp(10 (x - 0.65)) + 1)
            return 1.28 - 0.71 / (std::exp(10.0 * (x - 0.65)) + 1.0);
        default:
            // The null pointer forces ConstantOf into its error exit, so an unlisted model ends
            // the run here and the return is only formal.
            ConstantOf(nullptr, "heat conductivity");
            return 0.0;
    }
}

double CSolidProperties::HeatCapacityPhaseChange(double T, double n, double S)
{
    ConstantOf(capacity_data, "heat capacity");
    const Math_Group::Matrix& p = *capacity_data;
    if (p.Rows() < 5)
        ExitWithError("Error in CSolidProperties::HeatCapacityPhaseChange: solid " + name +
                      " gives fewer than the five values of heat capacity model 2");
    // The density is taken at 0 whatever T is, so a density table contributes only its value
    // there.
    const double rho_s = std::fabs(Density(0.0));
    // The magnitude of T; latent heat only on the positive side.
    const double h = std::fabs(T) > 1e-9 ? T / std::fabs(T) : 1.0;
    // h is the sign of T, set to 1 within 1e-9 of zero to avoid 0 / 0; T = -5 and T = 5 therefore
    // meet the same ramp.
    const double Tm = h * T;
    if (Tm < p.At(2)) return p.At(0) * rho_s;
    if (Tm >= p.At(2) + p.At(3)) return p.At(1) * rho_s;
    // rho_s (c0 + (c1 - c0)(T' - T_start)/width) + rho_f n S L / width
    double c = rho_s * (p.At(0) + (p.At(1) - p.At(0)) * (Tm - p.At(2)) / p.At(3));
    // The latent heat is spread evenly over the ramp, so a fluid is needed on this path only. The
    // two returns above have already ruled out a zero width.
    if (h > 0.0)
    {
        if (fluid_properties.empty())
            ExitWithError("Error in CSolidProperties::HeatCapacityPhaseChange: the latent heat "
                          "of solid " +
                          name + " needs the density of a fluid; the fluid file gives none");
        c += fluid_properties.front()->Density() * n * S * p.At(4) / p.At(3);
    }
    return c;
}

void CSolidProperties::EvaluateDependenceVariables(const std::vector<std::string>& names)
{
    // Without an element the stored values stay as they are, and HeatConductivityTensor then reads
    // those.
    if (!current_element) return;
    const std::vector<VariableBinding>& bindings = dependence_bindings_.Bind(names);
    const double theta = current_element->TimeWeight(nullptr);
    for (std::size_t i = 0; i < bindings.size() && i < variable_values_theta.size(); ++i)
    {
        // The first name without node values ends the loop; its entry and the later ones keep what
        // they held before.
        if (!bindings[i].Bound()) break;
        const TimeLevelValues v = GaussPointLevels(*current_element, bindings[i]);
        variable_values_old[i] = v.old_value;
        variable_values_new[i] = v.new_value;
        // A theta of 1 takes the new level alone, 0 the old one; theta 0.5 with old 10 and new 20
        // gives 15.
        variable_values_theta[i] = theta * v.new_value + (1.0 - theta) * v.old_value;
    }
}

void CSolidProperties::HeatConductivityTensor(int dimension, double* tensor)
{
    // The conductivity at the variables its model depends on.
    auto variable = [&](std::size_t k)
    {
        // With an element set, the value has to come from node values, so an unbound name ends the
        // run instead of returning an entry that EvaluateDependenceVariables skipped.
        if (current_element)
        {
            const std::vector<VariableBinding>& b = dependence_bindings_.Bind(conductivity_variable_names);
            if (k >= b.size() || !b[k].Bound())
                ExitWithError("Error in CSolidProperties::HeatConductivityTensor: conductivity "
                              "model " +
                              std::to_string(conductivity_model) + " of solid " + name +
                              " reads the node values of " +
                              (k < conductivity_variable_names.size()
                                   ? conductivity_variable_names[k]
                                   : std::string("a variable it does not name")) +
                              ", which no process holds");
        }
        return variable_values_theta[k];
    };
    // Must precede the switch: variable(k) reads variable_values_theta, which this call fills.
    EvaluateDependenceVariables(conductivity_variable_names);
    double lambda = 0.0;
    switch (conductivity_model)
    {
        case 0:
        case 2:
            lambda = HeatConductivity(variable(0));
            break;
        case 1:
            lambda = HeatConductivity(0.0);
            break;
        case 3:
            // Model 3 takes its argument from the second named variable, so with an element set
            // conductivity_variable_names needs at least two entries.
            lambda = HeatConductivity(variable(1));
            break;
        default:
            ExitWithError("***Error in CSolidProperties::HeatConductivityTensor(): conductivity "
                          "mode is not supported \nsolid " +
                          name + ", conductivity model " + std::to_string(conductivity_model));
    }
    const int d = dimension;
    // Types 1 and 2 hold entries packed for one dimension, and a mismatch would put them in the
    // wrong slots; type 0 fits any dimension.
    if ((conductivity_tensor_type == 1 || conductivity_tensor_type == 2) &&
        d != conductivity_tensor_dimension)
        ExitWithError("***Error in CSolidProperties::HeatConductivityTensor(): problem dimension "
                      "and the given tensor dimension are not same.\nsolid " +
                      name + ": problem dimension " + std::to_string(d) +
                      ", tensor dimension " + std::to_string(conductivity_tensor_dimension));
    for (int i = 0; i < 9; ++i) tensor[i] = 0.0;
    const std::array<double, 9>& k = conductivity_tensor;
    const int m = conductivity_tensor_dimension;
    switch (conductivity_tensor_type)
    {
        case 0:
            for (int i = 0; i < d; ++i) tensor[i * d + i] = 1.0;
            break;
        case 1:
            tensor[0] = k[0];
            // Row-by-row storage puts yy at 1 * 2 + 1 = 3 in the plane, and yy and zz at 4 and 8
            // in space.
            if (m == 2) tensor[3] = k[1];
            if (m == 3)
            {
                tensor[4] = k[1];
                tensor[8] = k[2];
            }
            break;
        case 2:
            for (int i = 0; i < m * m && i < 9; ++i) tensor[i] = k[i];
            break;
        default:
            break;
    }
    // lambda times the form of the tensor
    for (int i = 0; i < d * d; ++i) tensor[i] *= lambda;
}
