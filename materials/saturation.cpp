// Saturation relations of a medium: relative permeability from saturation,
// capillary pressure from saturation, saturation from capillary pressure, and
// the two derivatives of the unsaturated and two-phase element terms.
//
// Saturations are held inside [Sr + eps, Smax - eps] before the closed forms,
// eps the double machine epsilon. A model number without a formula ends the
// run at its first evaluation, naming the medium.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <string>

#include "control/base/curves.h"
#include "control/base/messages.h"
#include "materials/medium_properties.h"
#include "processes/process.h"

namespace
{
// Besides being the saturation margin, this is the capillary pressure below which the inverse
// relations and the derivative dS/dpc treat the medium as having no suction.
constexpr double kEps = DBL_EPSILON;

// lo when v < lo, else hi when v > hi, else v (the lower bound first).
double Clamp(double v, double lo, double hi)
{
    // A NaN fails both comparisons and is returned unchanged, so a bad parameter shows up in the
    // result instead of being hidden by a bound.
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// max(min(S, Smax - eps), Sr + eps): the upper bound first.
double ClampSaturation(double S, double Sr, double Smax)
{
    // The margins keep the effective saturation strictly between 0 and 1 when Sr lies well below
    // Smax. The closed forms need this, because they raise it to negative powers and take powers
    // of one minus it. The lower bound wins if the two cross.
    return std::max(std::min(S, Smax - kEps), Sr + kEps);
}
}  // namespace

// Callers index the per-phase parameters with the phase straight after this check, so it has to
// come before the first of those reads.
void CMediumProperties::RequirePhase(int phase, const char* function) const
{
    if (phase < 0 || phase >= kMaxFluidPhases)
        ExitWithError(std::string("Error in CMediumProperties::") + function + ": medium " + name +
                      " is evaluated for fluid phase " + std::to_string(phase) + "; there are " +
                      std::to_string(kMaxFluidPhases) + " phases at most");
}

// Being noreturn lets the default branches of the value-returning switches end here without a
// return statement, so this must keep ending in a call that does not come back.
[[noreturn]] void CMediumProperties::NoSaturationModel(const std::string& message,
                                                       const char* what, int model) const
{
    ExitWithError(message + "\nmedium " + name + ": " + what + " model " + std::to_string(model) +
                  " has no formula");
}

// The result is also kept in last_relative_permeability, except on the early returns of 1.0 (no
// process, single-phase flow, model 1), which leave the member at its previous value.
double CMediumProperties::PermeabilitySaturationFunction(double S, int phase)
{
    // Single-phase flow keeps full permeability.
    if (!process)
    {
        std::cout << "CMediumProperties::PermeabilitySaturationFunction: no PCS data" << std::endl;
        return 1.0;
    }
    // Outside Richards flow the models apply only with exactly two fluids. This return precedes
    // the phase check, so single-phase callers may pass any phase.
    if (process->GetPcsType() != RICHARDS_FLOW && fluid_properties.size() != 2) return 1.0;
    RequirePhase(phase, "PermeabilitySaturationFunction");
    const int i = phase;
    const double Sr = residual_saturation[i];
    const double Smax = maximum_saturation[i];
    const double m = saturation_exponent[i];
    const double kmin = minimum_relative_permeability;
    // Clamped effective saturation.
    const double Se = (ClampSaturation(S, Sr, Smax) - Sr) / (Smax - Sr);
    // Two-residual effective saturation of the Brooks-Corey models.
    const double Sr0 = residual_saturation[0];
    // Se2 uses the residuals of phases 0 and 1 whichever phase is asked for. With Sr0 = 0.2, Sr1 =
    // 0.1 and S = 0.6 it is 0.4 / 0.7 = 0.571.
    const double Sr1 = residual_saturation[1];
    const double Se2 = (ClampSaturation(S, Sr0, maximum_saturation[0]) - Sr0) / (1.0 - Sr0 - Sr1);
    // Van Genuchten-Mualem, wetting phase: Se^0.5 (1 - (1 - Se^(1/m))^m)^2
    auto mualem = [&](double exponent)
    {
        // With Se = 0.5 and exponent 0.5, Se^2 = 0.25, the root of 0.75 is 0.866, f = 0.134, and
        // the result is 0.707 * 0.134^2 = 0.0127.
        const double f = 1.0 - std::pow(1.0 - std::pow(Se, 1.0 / exponent), exponent);
        return Clamp(std::sqrt(Se) * f * f, 0.0, 1.0);
    };
    const int model = relative_permeability_model[i];
    switch (model)
    {
        case 0:
        {
            // The curve gets S as passed in, without the saturation margins, and its value is
            // stored without the floor kmin.
            int valid = 0;
            last_relative_permeability =
                CurveValue(static_cast<int>(relative_permeability_curve[i]), 0, S, valid);
            break;
        }
        case 1:
            return 1.0;
        case 2:
            // Se bounded by the maximum saturation, not by 1
            last_relative_permeability = Clamp(Se, kmin, Smax);
            break;
        case 22:
            // Mirror of model 2: with Sr = 0.2, Smax = 1 and S = 0.4, Se is 0.25 and this gives
            // 0.75.
            last_relative_permeability = Clamp(1.0 - Se, kmin, Smax);
            break;
        case 3:
        case 33:
        {
            // Su^m or (1 - Su)^m with Su without the epsilon margins
            const double Su = Clamp((S - Sr) / (Smax - Sr), 0.0, 1.0);
            // Without the margins the end points are exact, so model 3 gives exactly 1 at Smax.
            // With Sr = 0.2, Smax = 1, S = 0.6 and m = 3, Su is 0.5 and both models give 0.125
            // unless kmin is larger.
            last_relative_permeability =
                Clamp(std::pow(model == 3 ? Su : 1.0 - Su, m), kmin, 1.0);
            break;
        }
        case 4:
        case 14:
            last_relative_permeability = mualem(m);
            break;
        case 15:
            // (1 - Se)^0.5 (1 - Se^(1/m))^(2m), non-wetting phase
            last_relative_permeability = Clamp(
                std::sqrt(1.0 - Se) * std::pow(1.0 - std::pow(Se, 1.0 / m), 2.0 * m), 0.0, 1.0);
            break;
        case 16:
            // Only phases 0 and 1 have an exponent for this model, so a higher phase ends the run
            // before capillary_model16_values is indexed.
            if (i > 1)
                NoSaturationModel(
                    "Error in CFluidProperties::PermeabilitySaturationFunction: no valid "
                    "material model",
                    "relative permeability (phase 2)", model);
            last_relative_permeability = mualem(capillary_model16_values[i]);
            break;
        case 44:
            // (1 - Se)^(1/3) (1 - Se^(1/m))^(2m)
            last_relative_permeability =
                Clamp(std::cbrt(1.0 - Se) * std::pow(1.0 - std::pow(Se, 1.0 / m), 2.0 * m), kmin,
                      1.0);
            break;
        case 6:
        {
            // Brooks-Corey, wetting: Se2^((2 + 3 lambda0) / lambda0)
            const double l0 = saturation_exponent[0];
            // The exponent is that of phase 0 for any phase, and the floor is eps instead of kmin.
            // With lambda0 = 2 the power is 8 / 2 = 4, so Se2 = 0.5 gives 0.0625.
            last_relative_permeability = Clamp(std::pow(Se2, (2.0 + 3.0 * l0) / l0), kEps, 1.0);
            break;
        }
        case 66:
        {
            // Brooks-Corey, non-wetting: (1 - Se2)^2 (1 - Se2^((2 + lambda) / lambda))
            const double l = m;
            // Here lambda belongs to the phase asked for. With lambda = 2 and Se2 = 0.5 this is
            // 0.25 * (1 - 0.25) = 0.1875.
            last_relative_permeability =
                Clamp((1.0 - Se2) * (1.0 - Se2) * (1.0 - std::pow(Se2, (2.0 + l) / l)), kmin, 1.0);
            break;
        }
        default:
            NoSaturationModel(
                "Error in CFluidProperties::PermeabilitySaturationFunction: no valid material "
                "model",
                "relative permeability", model);
    }
    return last_relative_permeability;
}

double CMediumProperties::LiquidDensityForCapillaryPressure() const
{
    // The fluid is found by its type, not by the phase index, so the van Genuchten pressure uses
    // the liquid density for any phase.
    CFluidProperties* liquid = MFPGetByFluidType("LIQUID", liquid_position_);
    if (!liquid)
        ExitWithError("Error in CMediumProperties::CapillaryPressureFunction: capillary pressure "
                      "model " +
                      std::to_string(capillary_pressure_model) + " of medium " + name +
                      " needs the density of the LIQUID fluid; the fluid file has no fluid of "
                      "$FLUID_TYPE LIQUID");
    return liquid->Density();
}

// The first three arguments are unused; the pressure depends on S, the phase and the medium's
// parameters alone.
double CMediumProperties::CapillaryPressureFunction(long, const double*, double, int phase,
                                                    double S)
{
    RequirePhase(phase, "CapillaryPressureFunction");
    const int i = phase;
    const double Sr = residual_saturation[i];
    const double Smax = maximum_saturation[i];
    const int model = capillary_pressure_model;
    switch (model)
    {
        case 0:
        {
            int valid = 0;
            return CurveValue(static_cast<int>(capillary_pressure_parameter), 0, S, valid);
        }
        case 1:
        case 2:
        case 3:
        case 5:
        case 7:
        case 8:
            // These models have no suction at any saturation, so dS/dpc from
            // SaturationCapillaryPressureDerivative is 0 for them.
            return 0.0;
        case 4:
        case 16:
        {
            // Van Genuchten: rho g / alpha (Se^(-1/m) - 1)^(1 - m), at least eps
            const double rho = LiquidDensityForCapillaryPressure();
            // Model 4 has one alpha for the medium, model 16 one per phase. Alpha is an inverse
            // length, which makes rho g / alpha a pressure. With m = 0.5 and Se = 0.5 the factor
            // is (4 - 1)^0.5 = 1.732.
            const double alpha = model == 4 ? capillary_pressure_parameter : saturation_alpha[i];
            const double m = saturation_exponent[i];
            const double Se = (ClampSaturation(S, Sr, Smax) - Sr) / (Smax - Sr);
            const double pc =
                rho * gravity_constant / alpha * std::pow(std::pow(Se, -1.0 / m) - 1.0, 1.0 - m);
            return std::max(pc, kEps);
        }
        case 6:
        {
            // Brooks-Corey: pe Sb^(-1/lambda0), Sb at least 1e-9
            const double Sr0 = residual_saturation[0];
            const double Sr1 = residual_saturation[1];
            const double Sc = ClampSaturation(S, Sr, Smax);
            // The floor keeps the negative power finite when S is at or below Sr0. With lambda0 =
            // 2 it limits the pressure to about 31623 times the entry pressure.
            const double Sb = std::max((Sc - Sr0) / (1.0 - Sr0 - Sr1), 1e-9);
            return capillary_pressure_parameter * std::pow(Sb, -1.0 / saturation_exponent[0]);
        }
        default:
            NoSaturationModel("Error in CFluidProperties::CapillaryPressure: no valid material model",
                              "capillary pressure", model);
    }
}

double CMediumProperties::SaturationCapillaryPressureFunction(double pc, int phase)
{
    RequirePhase(phase, "SaturationCapillaryPressureFunction");
    const int i = phase;
    const double Sr = residual_saturation[i];
    const double Smax = maximum_saturation[i];
    const double Sr0 = residual_saturation[0];
    const double Smax0 = maximum_saturation[0];
    const int model = capillary_pressure_model;
    switch (model)
    {
        case 0:
        {
            int valid = 0;
            const double S =
                CurveValueInverse(static_cast<int>(capillary_pressure_parameter), 0, pc, valid);
            // The bounds are those of phase 0 whichever phase is asked for, as in model 6.
            return ClampSaturation(S, Sr0, Smax0);
        }
        case 1:
            return 1.0;
        case 4:
        case 16:
        {
            // RequirePhase only checks against the largest possible number of phases; fewer fluids
            // may have been read, so the index is checked again before the density is taken.
            if (static_cast<std::size_t>(i) >= fluid_properties.size())
                ExitWithError("Error in CMediumProperties::SaturationCapillaryPressureFunction: "
                              "capillary pressure model " +
                              std::to_string(model) + " of medium " + name +
                              " needs the density of fluid phase " + std::to_string(i) +
                              "; the fluid file gives " + std::to_string(fluid_properties.size()) +
                              " fluids");
            const double rho = fluid_properties[i]->Density();
            const double alpha = model == 4 ? capillary_pressure_parameter : saturation_alpha[i];
            const double m = saturation_exponent[i];
            // Sr + (Smax - Sr) (1 + (alpha pc / (rho g))^(1/(1-m)))^(-m)
            double S = Smax;
            // Zero or negative suction keeps Smax, which also avoids a fractional power of a
            // negative number. Written as a negation, the test sends a NaN pressure into the
            // formula, so it reaches the caller.
            if (!(pc < kEps))
                S = Sr + (Smax - Sr) *
                             std::pow(1.0 + std::pow(alpha * pc / (rho * gravity_constant),
                                                     1.0 / (1.0 - m)),
                                      -m);
            return ClampSaturation(S, Sr, Smax);
        }
        case 6:
        {
            // Sr0 + (1 - Sr0 - Sr1) (pc / pe)^(-lambda0)
            double S = Smax;
            // Below the entry pressure the power exceeds 1 and the clamp caps the result. With Sr0
            // = 0.2, Sr1 = 0.1 and lambda0 = 2, pc = 2 pe gives 0.2 + 0.7 / 4 = 0.375.
            if (!(pc < kEps))
                S = Sr0 + (1.0 - Sr0 - residual_saturation[1]) *
                              std::pow(pc / capillary_pressure_parameter, -saturation_exponent[0]);
            return ClampSaturation(S, Sr0, Smax0);
        }
        // Models 2, 3, 5, 7 and 8 also end here: they have a zero pressure but no inverse.
        default:
            NoSaturationModel(
                "Error in CMediumProperties::SaturationCapillaryPressureFunction: no valid "
                "material model",
                "capillary pressure", model);
    }
}

int CMediumProperties::CapillaryDeltaSearch(double S, double theta, double& delta, double& pc1,
                                            double& pc2)
{
    // pc(S - delta), pc(S + delta); delta shrinks tenfold while pc2 vanishes
    delta = 0.001;
    pc1 = CapillaryPressureFunction(number, nullptr, theta, 0, S - delta);
    pc2 = CapillaryPressureFunction(number, nullptr, theta, 0, S + delta);
    int reductions = 0;
    // Models 4 and 16 never return less than eps, so they keep the first delta. A model with zero
    // pressure everywhere runs through 13 reductions, from 1e-3 to 1e-16, where delta falls below
    // eps and the loop stops.
    while (delta > kEps && pc2 < kEps / 100.0)
    {
        delta /= 10.0;
        ++reductions;
        pc1 = CapillaryPressureFunction(number, nullptr, theta, 0, S - delta);
        pc2 = CapillaryPressureFunction(number, nullptr, theta, 0, S + delta);
    }
    return reductions;
}

double CMediumProperties::SaturationCapillaryPressureDerivative(double S, double, double theta)
{
    evaluation_mode = 2;
    const double pc = CapillaryPressureFunction(number, nullptr, theta, 0, S);
    if (pc < kEps) return 0.0;
    double delta, pc1, pc2;
    CapillaryDeltaSearch(S, theta, delta, pc1, pc2);
    // |dS/dpc| = 2 delta / (pc(S - delta) - pc(S + delta))
    double result = 0.0;
    // The pressure must drop by more than eps across the interval, which rules out division by
    // zero and a negative result; otherwise the derivative stays 0. With pc1 = 1200, pc2 = 1000
    // and delta = 0.001 it is 0.002 / 200 = 1e-5.
    if ((pc1 > kEps || pc2 > kEps) && pc1 - pc2 > kEps) result = 2.0 * delta / (pc1 - pc2);
    evaluation_mode = 0;
    return result;
}

double CMediumProperties::CapillaryPressureSaturationDerivative(double S, double, double theta)
{
    if (capillary_pressure_model == 6)
    {
        // -pe Sd^(-1/lambda0) / (lambda0 Sd)
        const double Sr0 = residual_saturation[0];
        const double Smax0 = maximum_saturation[0];
        const double l0 = saturation_exponent[0];
        const double Sd = (ClampSaturation(S, Sr0, Smax0) - Sr0) / (Smax0 - Sr0);
        // The margin in Sd keeps both the power and the division finite at residual saturation.
        // With lambda0 = 2 and Sd = 0.25 this is -pe * 2 / 0.5 = -4 pe.
        return -capillary_pressure_parameter * std::pow(Sd, -1.0 / l0) / (l0 * Sd);
    }
    // The other models are differentiated numerically. The sign is kept, so a pressure that falls
    // with saturation gives a negative value, unlike the magnitude returned by
    // SaturationCapillaryPressureDerivative.
    double delta, pc1, pc2;
    CapillaryDeltaSearch(S, theta, delta, pc1, pc2);
    // central difference (pc(S + delta) - pc(S - delta)) / (2 delta)
    return (pc2 - pc1) / (2.0 * delta);
}
