// The thermodynamic models of carbon dioxide in sodium chloride brine that the
// CO2-water-salt phase transition takes:
//
//   the vapour pressure of water, P_H2O(T) = (Pc T/Tc)(1 + c1 (-t)^1.9 + c2 t
//     + c3 t^2 + c4 t^3 + c5 t^4), t = (T - Tc)/Tc (Duan and Sun 2003);
//   the molality of carbon dioxide in brine saturated with the gas
//     (Duan and Sun 2003), ln m = ln(y phi p) - mu/RT - 2 lambda b - zeta b^2,
//     with y = 1 - P_H2O/p the carbon dioxide fraction of the gas, phi its
//     fugacity coefficient (ln phi = g/RT of pure carbon dioxide in the gas
//     equation of state, co2_water_gas_eos.h) and b the salt molality;
//   the density of brine (Batzle and Wang 1992), and its increase by the
//     dissolved carbon dioxide through the gas's apparent molar volume
//     (Garcia 2001).
//
// Temperatures in K, pressures in bar, molalities in mol per kg of water,
// densities in kg/m^3. The models hold from 273.15 to 533.15 K and up to
// 2000 bar (the solubility model's range); they are evaluated outside it
// without a check.
#pragma once

// Molar masses (kg/mol) and the moles in a kilogram of water.
constexpr double kMolarMassCO2 = 0.044009;
constexpr double kMolarMassH2O = 0.0180148;
constexpr double kMolarMassNaCl = 0.058443;
constexpr double kWaterMolesPerKilogram = 55.50991407065302;

// The range of the solubility model: 273.15-533.15 K, up to 2000 bar.
constexpr double kBrineModelMinTemperature = 273.15;
constexpr double kBrineModelMaxTemperature = 533.15;
constexpr double kBrineModelMaxPressure = 2000.0;

// Vapour pressure of water (bar).
double WaterVapourPressure(double T);

// The parameter function of the solubility model, c1 + c2 T + c3/T + c4 T^2
// + c5/(630 - T) + c6 p + c7 p ln T + c8 p/T + c9 p/(630 - T)
// + c10 p^2/(630 - T)^2 + c11 T ln p, for the standard chemical potential
// of dissolved carbon dioxide (mu/RT, which = 0), its interaction with Na+
// (lambda, 1) and with Na+ and Cl- (zeta, 2).
double DuanSunParameter(int which, double T, double p);

// ln phi of pure carbon dioxide at T and p; 0 when the gas equation finds
// no density.
double CO2LogFugacityCoefficient(double T, double p);

// Molality of carbon dioxide in brine of salt molality b saturated with a
// gas of carbon dioxide and water vapour at T and p.
double CO2Solubility(double T, double p, double b);

// Density of brine of salt mass fraction S (kg salt per kg brine); S = 0 is
// water.
double BrineDensity(double T, double p, double S);

// Apparent molar volume of dissolved carbon dioxide (cm^3/mol).
double CO2ApparentMolarVolume(double T);

// Density of brine of salt molality b holding carbon dioxide of molality m:
// (1 + b M_NaCl + m M_CO2) / ((1 + b M_NaCl)/rho_brine + m V_phi).
double CO2BrineDensity(double T, double p, double b, double m);
