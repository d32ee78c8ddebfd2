// Specific heat capacity, heat conductivity, enthalpy and the apparent heat
// capacity with latent heat of a fluid.
#include <cmath>
#include <string>

#include "control/base/curves.h"
#include "control/base/messages.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "materials/real_gas_eos.h"
#include "materials/water_if97.h"
#include "processes/process.h"

// Passes Evaluate the variable list, the flag for reading node values and the model function that
// does the work. A new model that reads node values must be added to the flag as well as to the
// switch below.
double CFluidProperties::SpecificHeatCapacity(double* values)
{
    // Only models 2 and 10 read node values.
    return Evaluate(values, heat_capacity_variables,
                    heat_capacity_model == 2 || heat_capacity_model == 10,
                    &CFluidProperties::SpecificHeatCapacityModel);
}

// Stores its result in specific_heat_capacity before returning it. Models without a case, among
// them 3 and 4, leave the member as it is and return the value it already holds.
// HeatCapacityWithLatentHeat reads the same member.
double CFluidProperties::SpecificHeatCapacityModel(ValueSource source, int loaded)
{
    auto who = [&] { return Who("SpecificHeatCapacity", "heat capacity", heat_capacity_model); };
    int valid = 0;
    switch (heat_capacity_model)
    {
        case 0:
            specific_heat_capacity = CurveValue(0, 0, primary_variable[1], valid);
            break;
        case 2:
            if (source == ValueSource::NodeValues)
                RequireLoadedVariables(who, heat_capacity_variables, loaded, 2);
            specific_heat_capacity = LiquidHeatCapacityIF97(
                primary_variable[0], primary_variable[1], primary_variable[2]);
            break;
        case 5:
            if (heat_capacity_curve < 0)
                ExitWithError(who() +
                              " has no heat capacity curve (the curve of heat capacity "
                              "model 3)");
            // The temperature here is heat_capacity_curve_temperature, not a primary variable, so
            // the caller has to set that member first. Enthalpy and HeatCapacityWithLatentHeat
            // both overwrite it.
            specific_heat_capacity =
                CurveValue(heat_capacity_curve, 0, heat_capacity_curve_temperature, valid);
            break;
        case 10:
            specific_heat_capacity = MixtureOfElement(7, source, loaded, heat_capacity_variables,
                                                      "SpecificHeatCapacity", "heat capacity");
            break;
        default:
            break;
    }
    return specific_heat_capacity;
}

double CFluidProperties::HeatConductivity(double* values)
{
    const int model = heat_conductivity_model;
    return Evaluate(values, heat_conductivity_variables, model == 2 || model == 3 || model == 10,
                    &CFluidProperties::HeatConductivityModel);
}

// Works like SpecificHeatCapacityModel: the result goes through the member heat_conductivity, and
// a model without a case returns the value held there.
double CFluidProperties::HeatConductivityModel(ValueSource source, int loaded)
{
    auto who = [&]
    { return Who("HeatConductivity", "heat conductivity", heat_conductivity_model); };
    int valid = 0;
    switch (heat_conductivity_model)
    {
        case 0:
            heat_conductivity = CurveValue(0, 0, primary_variable[0], valid);
            break;
        case 2:
            if (source == ValueSource::NodeValues)
                RequireLoadedVariables(who, heat_conductivity_variables, loaded, 2);
            heat_conductivity = LiquidHeatConductivity(primary_variable[0], primary_variable[1],
                                                       primary_variable[2]);
            break;
        case 3:
        {
            // The correlation of the fluid's equation of state, at the
            // density of the node values (always); isothermal runs take the
            // reference temperature.
            if (source == ValueSource::NodeValues)
                RequireLoadedVariables(who, heat_conductivity_variables, loaded,
                                       heat_transport_present ? 2 : 1);
            // Given values supply their own temperature even when the run is isothermal. Only the
            // node path without heat transport falls back to the reference temperature, which is
            // why one loaded variable is enough there.
            const double T = source == ValueSource::Given || heat_transport_present
                                 ? primary_variable[1]
                                 : reference_temperature;
            const double rho = Density();
            heat_conductivity = HeatConductivityByFluidType(rho, T, fluid_id);
            break;
        }
        case 10:
            heat_conductivity = MixtureOfElement(6, source, loaded, heat_conductivity_variables,
                                                 "HeatConductivity", "heat conductivity");
            break;
        default:
            break;
    }
    return heat_conductivity;
}

// Serves model 10 of both properties; type selects the property, 7 for heat capacity and 6 for
// heat conductivity. The element index travels as a double in the third given value, so {p, T,
// 12.0} asks for element 12.
double CFluidProperties::MixtureOfElement(int type, ValueSource source, int loaded,
                                          const std::vector<std::string>& names,
                                          const char* function, const char* what)
{
    // Given values carry the element in the concentration slot; the node
    // path takes the bound element and, in isothermal runs, the reference
    // temperature.
    if (source == ValueSource::Given)
        return ComponentMixtureProperty(type, static_cast<long>(primary_variable[2]),
                                        primary_variable[0], primary_variable[1]);
    auto who = [&] { return Who(function, what, 10); };
    // The check comes before the primary variables are used: pressure is needed in every run,
    // temperature only when heat transport supplies it.
    RequireLoadedVariables(who, names, loaded, heat_transport_present ? 2 : 1);
    return ComponentMixtureProperty(
        type, BoundElementIndex(function), primary_variable[0],
        heat_transport_present ? primary_variable[1] : reference_temperature);
}

// The third argument is ignored; salinity enters only through reference_concentration in the
// viscosity. The method works in Pa and K, reduces every quantity by the constants below, and
// scales the sum of a dilute-gas term, a density term and a near-critical term back to W/(m K).
double CFluidProperties::LiquidHeatConductivity(double p, double T, double) const
{
    // Reducing values of the IAPWS formulation.
    constexpr double T_star = 647.226;      // K
    constexpr double rho_star = 317.763;    // kg/m^3
    constexpr double p_star = 22.115e6;     // Pa
    constexpr double lambda_star = 0.4945;  // W/(m K)
    constexpr double mu_star = 55.071e-6;   // Pa s

    // Density and its derivatives from the IF97 region 1 Gibbs function.
    const Region1Gibbs g = WaterRegion1(p, T);
    const double R = kWaterGasConstantIF97;
    // Follows from v = R T pi gamma_pi / p. Both derivatives below come from the same Gibbs
    // function, so density and slopes stay consistent with each other.
    const double rho = p / (R * T * g.pi * g.gamma_pi);
    // (dp/dT)_rho = -p1* (gamma_pi - tau gamma_pitau) / (T gamma_pipi), reduced by T*/p*
    const double dp_dT =
        -kRegion1Pressure * (g.gamma_pi - g.tau * g.gamma_pitau) / (T * g.gamma_pipi);
    const double dpbar_dTbar = dp_dT * T_star / p_star;
    // (drho/dp)_T = -rho^2 R T gamma_pipi / p1*^2, reduced by p*/rho*
    const double drho_dp =
        -rho * rho * R * T * g.gamma_pipi / (kRegion1Pressure * kRegion1Pressure);
    const double drhobar_dpbar = drho_dp * p_star / rho_star;

    const double Tbar = T / T_star;
    const double rhobar = rho / rho_star;

    // lambda0 = sqrt(Tbar) / sum a_k Tbar^-k
    constexpr double a[4] = {1.0, 6.978267, 2.599096, -0.998254};
    // At T = 300, Tbar is about 0.4635, the sum about 18.13 and lambda0 about 0.0376.
    double sum_a = 0.0;
    for (int k = 0; k < 4; ++k) sum_a += a[k] * std::pow(Tbar, -k);
    const double lambda0 = std::sqrt(Tbar) / sum_a;

    // lambda1 = exp(rhobar sum b_ij (1/Tbar - 1)^i (rhobar - 1)^j)
    constexpr double b[5][6] = {
        {1.3293046, -0.40452437, 0.2440949, 0.018660751, -0.12961068, 0.044809953},
        {1.7018363, -2.2156845, 1.6511057, -0.76736002, 0.37283344, -0.1120316},
        {5.2246158, -10.124111, 4.9874687, -0.27297694, -0.43083393, 0.13333849},
        {8.7127675, -9.5000611, 4.3786606, -0.91783782, 0.0, 0.0},
        {-1.8525999, 0.9340469, 0.0, 0.0, 0.0, 0.0}};
    double sum_b = 0.0;
    // std::pow with exponent 0 gives 1 even for a zero base, so the terms with i = 0 or j = 0
    // remain correct at Tbar = 1 or rhobar = 1. The exponents are whole numbers, so negative bases
    // are allowed too.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j)
            sum_b += b[i][j] * std::pow(1.0 / Tbar - 1.0, i) * std::pow(rhobar - 1.0, j);
    const double lambda1 = std::exp(rhobar * sum_b);

    // lambda2 = 0.0013848 / mubar (Tbar / rhobar)^2 (dpbar/dTbar)^2 (rhobar drhobar/dpbar)^0.4678
    //           rhobar^0.5 exp(-18.66 (Tbar - 1)^2 - (rhobar - 1)^4)
    const double mubar = BrineViscosityOfSalinity(reference_concentration, p, T, true) / mu_star;
    // The power 0.4678 needs a base that is not negative, which holds while gamma_pipi is negative
    // and density grows with pressure. The last exponential confines this term to the critical
    // region: at 300 K and 997 kg/m^3 it is about exp(-26), so lambda2 hardly counts there.
    const double lambda2 = 0.0013848 / mubar * std::pow(Tbar / rhobar, 2) *
                           std::pow(dpbar_dTbar, 2) * std::pow(rhobar * drhobar_dpbar, 0.4678) *
                           std::sqrt(rhobar) *
                           std::exp(-18.66 * std::pow(Tbar - 1.0, 2) - std::pow(rhobar - 1.0, 4));
    return lambda_star * (lambda0 * lambda1 + lambda2);
}

// Integrates the heat capacity curve from 0 to T, and answers 0 for every model but 5.
// HeatCapacityWithLatentHeat therefore switches the model to 5 around its calls. As a side effect
// heat_capacity_curve_temperature is left at the last point sampled.
double CFluidProperties::Enthalpy(double T)
{
    if (heat_capacity_model != 5) return 0.0;
    if (heat_capacity_curve < 0)
        ExitWithError(Who("Enthalpy", "heat capacity", heat_capacity_model) +
                      " has no heat capacity curve (the curve of heat capacity model 3)");
    // c(theta): the heat capacity curve at theta.
    auto c = [&](double theta)
    {
        heat_capacity_curve_temperature = theta;
        int valid = 0;
        return CurveValue(heat_capacity_curve, 0, theta, valid);
    };
    // Trapezoid sums over [0, T1] in 100 steps and [T1, T] in 500 steps.
    auto trapezoid = [&](double from, double to, int steps)
    {
        // The step is signed, so a T below T1 makes the second integral negative and takes the
        // surplus off the first. A constant c gives exactly c (to - from), since the two half
        // weights and the steps - 1 inner points add up to steps.
        const double h = (to - from) / steps;
        double sum = 0.5 * (c(from) + c(to));
        for (int k = 1; k < steps; ++k) sum += c(from + k * h);
        return sum * h;
    };
    // The split at T1 gives the range where latent heat acts a finer step: with T1 = 270 and T =
    // 280 the steps are 2.7 below and 0.02 above.
    const double T1 = latent_heat_lower_temperature;
    return trapezoid(0.0, T1, 100) + trapezoid(T1, T, 500);
}

// Returns 0 for models other than 3 and 4, so FluidHeatCapacityOfElement can add the result
// without checking the model. Inside the latent-heat interval both models use the enthalpy
// difference; outside it, model 3 reads the curve and model 4 evaluates a vapour formula.
double CFluidProperties::HeatCapacityWithLatentHeat()
{
    const int model = heat_capacity_model;
    if (model != 3 && model != 4) return 0.0;
    auto who = [&] { return Who("HeatCapacityWithLatentHeat", "heat capacity", model); };
    const int loaded = LoadPrimaryVariableValues(heat_capacity_variables);
    // Both time levels of the temperature are filled in evaluation modes 0
    // and 2 only.
    if (loaded < 0 || evaluation_mode == 3)
        ExitWithError(who() + " needs both time levels of the temperature at the bound element");
    RequireLoadedVariables(who, heat_capacity_variables, loaded, 2);
    double Tn = primary_variable_t1[1];
    const double To = primary_variable_t0[1];
    const double p = primary_variable[0];
    const double T1 = latent_heat_lower_temperature;
    const double T2 = latent_heat_upper_temperature;
    int valid = 0;
    // Both bounds are exclusive, so a temperature exactly at T1 or T2 is handled by the code after
    // this block.
    if (T1 < Tn && Tn < T2)
    {
        // (H(Tn) - H(To)) / (Tn - To) of the enthalpy of the curve.
        heat_capacity_model = 5;
        const double H1 = Enthalpy(Tn);
        if (std::fabs(Tn - To) < 1.0e-8) Tn += 1.0e-8;
        const double H0 = Enthalpy(To);
        heat_capacity_model = model;
        // The secant over the time step catches a narrow latent-heat peak between the two
        // temperatures that a single reading at Tn could miss. With a constant curve of 4000, To =
        // 272 and Tn = 274, it gives 8000 / 2 = 4000.
        return (H1 - H0) / (Tn - To);
    }
    // Outside the latent-heat interval the capacity is taken at the current
    // temperature.
    heat_capacity_curve_temperature = Tn;
    if (model == 3)
    {
        if (heat_capacity_curve < 0) ExitWithError(who() + " has no heat capacity curve");
        return CurveValue(heat_capacity_curve, 0, heat_capacity_curve_temperature, valid);
    }
    const double x = heat_capacity_curve_temperature;
    const double rho = Density();
    constexpr double Rv = 461.5;  // J/(kg K), water vapour
    // f = exp(p / (rho x Rv)); u = f 4.9759 exp(19.81 - 4975.9 / x) / x^2 - rho f p / (x^2 rho Rv)
    const double f = std::exp(p / (rho * x * Rv));
    // The factor 4.9759 is 0.001 times 4975.9: the first term is f times the temperature
    // derivative of 0.001 exp(19.81 - 4975.9 / x), the saturated vapour density also used in
    // FluidHeatCapacityOfElement.
    const double u =
        f * 4.9759 * std::exp(19.81 - 4975.9 / x) / (x * x) - rho * f * p / (x * x * rho * Rv);
    // specific_heat_capacity is read as stored. Model 4 has no case in SpecificHeatCapacityModel,
    // so that function does not refresh it.
    return (u / rho) * ((x - T1) * specific_heat_capacity + latent_heat);
}

// Returns density times specific heat capacity, a value per volume. The branches are tried in
// order and the first match returns: the flow process, the vapour-diffusion mixture, coupled
// multiphase flow, then the fluid's own values with a correction for partial saturation.
double FluidHeatCapacityOfElement(MaterialEvaluationPoint& point)
{
    const ElementBinding b = point.Binding();
    const double e = static_cast<double>(point.ElementIndex());
    if (!b.fluid)
        ExitWithError("Error in FluidHeatCapacityOfElement: element " +
                      std::to_string(point.ElementIndex()) + " has no fluid");
    CFluidProperties& f = *b.fluid;
    // rho c of a fluid at the given values (p, T, element)
    auto rho_c_at = [e](CFluidProperties& fluid, double p, double T)
    {
        double c_values[3] = {p, T, e};
        double rho_values[3] = {p, T, e};
        return fluid.Density(rho_values) * fluid.SpecificHeatCapacity(c_values);
    };
    // A flow process takes pressure and temperature from the old time level; the branches below
    // read the new one.
    if (b.process && b.process->GetPcsType() == PTC_FLOW)
        return rho_c_at(f, point.InterpolateBuffer(ElementNodeBuffer::OwnOld),
                        point.InterpolateBuffer(ElementNodeBuffer::TemperatureOld));
    const CNQProcess* coupled = b.coupled_process;
    // The process's own variable is the temperature here and the coupled one the pressure; 273.15
    // turns degrees Celsius into kelvin.
    if (f.density_model == DENSITY_MIXTURE && b.medium &&
        b.medium->diffusion_model == DIFFUSION_VAPOUR && coupled)
        return rho_c_at(f, point.InterpolateBuffer(ElementNodeBuffer::CoupledNew),
                        point.InterpolateBuffer(ElementNodeBuffer::OwnNew) + 273.15);
    if (coupled && coupled->type_code == TYPE_CODE_MULTI_PHASE_FLOW)
    {
        // Checked first because the code below indexes fluids 0 and 1 and dereferences the medium.
        if (fluid_properties.size() < 2 || !b.medium)
            ExitWithError("Error in FluidHeatCapacityOfElement: the coupled MULTI_PHASE_FLOW "
                          "needs two fluids and a medium");
        // Both constants are per kmol, J/(kmol K) and kg/kmol, so R / Mw is the gas constant of
        // water vapour per kg.
        constexpr double R = 8314.41, Mw = 18.016;
        const double pc = point.InterpolateBuffer(ElementNodeBuffer::CoupledNew);
        const double S = b.medium->SaturationCapillaryPressureFunction(pc, 0);
        const double pg = point.InterpolateBuffer(ElementNodeBuffer::SecondPressure);
        const double T = point.InterpolateBuffer(ElementNodeBuffer::OwnNew) + 273.15;
        const double rho_w = f.Density();
        // rho_v = 0.001 exp(19.81 - 4975.9 / T) exp(-Mw pc / (rho_w R T))
        const double h = std::exp(-Mw * pc / (rho_w * R * T));
        const double rho_v = 0.001 * std::exp(19.81 - 4975.9 / T) * h;
        // Subtracts the vapour's partial pressure from the gas pressure. In the same example the
        // vapour takes about 3453 Pa, so pg = 101325 leaves about 97872 for pa. The gas density is
        // then fluid 1 at pa plus the vapour.
        const double pa = pg - rho_v * R * T / Mw;
        double values[3] = {pa, T, 0.0};
        const double rho_g = fluid_properties[1]->Density(values) + rho_v;
        CFluidProperties& f0 = *fluid_properties[0];
        CFluidProperties& f1 = *fluid_properties[1];
        // rho_0 S c_0 + (1 - S) rho_g c_1
        return f0.Density() * S * f0.SpecificHeatCapacity() +
               (1.0 - S) * rho_g * f1.SpecificHeatCapacity();
    }
    double r = f.Density() * f.SpecificHeatCapacity();
    if (!coupled || coupled->type_code == TYPE_CODE_FLOW) return r;
    const double p = point.InterpolateBuffer(ElementNodeBuffer::CoupledNew);
    // At zero or positive pressure the pores count as full and the liquid value stands. The
    // negated test also returns here when p is NaN.
    if (!(p < 0.0)) return r;
    if (!b.medium)
        ExitWithError("Error in FluidHeatCapacityOfElement: element " +
                      std::to_string(point.ElementIndex()) + " has no medium");
    // S (rho c)_liquid + (1 - S) (rho c)_gas, and the latent heat of the gas
    // part
    const double S = b.medium->SaturationCapillaryPressureFunction(-p, 0);
    r *= S;
    // Without a gas fluid its share is left out. For S = 0.8, a liquid value of 4.2e6 and a gas
    // value of 1200, r becomes 3.36e6 + 240.
    if (b.gas_fluid) r += (1.0 - S) * b.gas_fluid->Density() * b.gas_fluid->SpecificHeatCapacity();
    return r + (1.0 - S) * f.HeatCapacityWithLatentHeat();
}
