// Real-gas equations of state of carbon dioxide, water, methane and
// nitrogen: the pieces of the residual free energy, the pressure residual
// that the density root search solves, the ancillary saturation equations,
// the viscosity and heat-conductivity correlations, and the cubic equations
// of Peng-Robinson and Redlich-Kwong with the root search itself.
//
// A fluid takes its equation by the first letter of its "$FLUID_NAME"
// (CFluidProperties::LoadEOSCoefficients); the functions that take a fluid
// number (0 carbon dioxide, 1 water, 2 methane, 3 nitrogen) use the data of
// the first fluid with that number (MFPGetByFluidId) and end the run when
// there is none. Densities in kg/m^3, temperatures in K, pressures in Pa.
#pragma once

class CFluidProperties;

// Equation-of-state fluid numbers.
constexpr int kFluidCO2 = 0;
constexpr int kFluidWater = 1;
constexpr int kFluidMethane = 2;
constexpr int kFluidNitrogen = 3;

// The fluid of that equation-of-state number; ends the run, naming the
// function and the number, when no fluid has it.
CFluidProperties& EosFluid(int fluid_number, const char* function);

// --- Non-analytic terms of the residual free energy ---
// theta = (1 - tau) + A ((delta - 1)^2)^(1 / (2 beta))
double NonAnalyticTheta(double tau, double A, double delta, double beta);
// Delta = theta^2 + B ((delta - 1)^2)^a
double NonAnalyticDelta(double theta, double B, double delta, double a);
// psi = exp(-C (delta - 1)^2 - D (tau - 1)^2)
double NonAnalyticPsi(double C, double delta, double D, double tau);
// d Delta / d delta
double NonAnalyticDeltaDerivative(double delta, double A, double theta, double beta, double B,
                                  double a);

// p - rho R T (1 + delta d phi^r / d delta) of the fluid of that number: zero
// at the density of the state (T, p).
double PressureResidualAtDensity(double T, double p, int fluid_number, double rho);
// The same for a given fluid.
double PressureResidualAtDensity(const CFluidProperties& fluid, double T, double p, double rho);

// --- Ancillary saturation equations ---
double SaturationPressureCO2(double T);
double SaturatedLiquidDensityCO2(double T);
double SaturatedVapourDensityCO2(double T);
double SaturationPressureWater(double T);
// Saturated vapour density of water of the IAPWS auxiliary equations.
double SaturatedVapourDensityWater(double T);
double SaturationPressureMethane(double T);
double SaturatedLiquidDensityMethane(double T);
double SaturatedVapourDensityMethane(double T);
double SaturationPressureNitrogen(double T);
double SaturatedLiquidDensityNitrogen(double T);
double SaturatedVapourDensityNitrogen(double T);

// --- Transport correlations, Pa s and W/(m K) ---
double ViscosityCO2(double rho, double T);
double ViscosityWater(double rho, double T);
double ViscosityMethane(double rho, double T);
double ViscosityNitrogen(double rho, double T);
double HeatConductivityCO2(double rho, double T);
double HeatConductivityWater(double rho, double T);
double HeatConductivityMethane(double rho, double T);
double HeatConductivityNitrogen(double rho, double T);
// By fluid number: 0 to 3 their correlations, any other 0.001 Pa s; p unused.
double ViscosityByFluidType(double rho, double T, double p, int fluid_number);
// By fluid number: 0 to 2 their correlations, 3 and 4 nitrogen, any other
// 0.5 W/(m K).
double HeatConductivityByFluidType(double rho, double T, int fluid_number);

// --- Cubic equations and the density root search ---
// Peng-Robinson density of the fluid of that number (its critical data and
// acentric factor), the smallest non-negative root of the density cubic.
double PengRobinsonDensityOfFluid(double T, double p, int fluid_number);
// Redlich-Kwong density of the fluid of that number, from the largest root
// of the volume cubic; a negative pressure counts as 1e5 Pa.
double RedlichKwongDensityOfFluid(double T, double p, int fluid_number);
// The density interval of the root search at (T, p).
void DensityBracket(double T, double p, int fluid_number, double& low, double& high);
// The density at which the pressure residual of the fluid is zero, by
// Brent's method on the interval of DensityBracket; the result lies within
// 1e-15 rho + tolerance / 2 of a root. Ends the run when the interval holds
// no sign change or the search does not converge in 100 iterations. When
// evaluations is given it receives the number of residual evaluations.
double zbrent(double T, double p, int fluid_number, double tolerance, int* evaluations = nullptr);
