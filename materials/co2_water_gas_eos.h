// The gas equation of state of carbon dioxide-water mixtures (Duan, Møller
// and Weare), with their mixing rules and the temperature-dependent
// interaction parameters of the pair carbon dioxide-water:
//
//   Z = p V / (R T) = 1 + B/V + C/V^2 + D/V^4 + E/V^5
//                       + (F/V^2) (beta + gamma/V^2) exp(-gamma/V^2)
//
// with V the molar volume in cm^3/mol, p in bar, R = 83.14472 bar cm^3/(mol K)
// and the parameters scaled to V (B of a component is its reduced B times
// Vc = 83.14467 Tc/Pc). Component codes: 0 carbon dioxide, 1 water. The
// functions keep no state.
#pragma once

#include <functional>

constexpr int kGasCO2 = 0;
constexpr int kGasH2O = 1;
// Gas constants of the residual and of the critical volume, bar cm^3/(mol K).
constexpr double kGasEOSResidualR = 83.14472;
constexpr double kGasEOSCriticalVolumeR = 83.14467;

// The parameters of one component at a temperature (reduced, B..gamma) or of
// a mixture (scaled to the molar volume). Vc, Tc, Pc and M of a mixture are
// the mole-fraction means; its code is -1.
struct GasEOSRecord
{
    double B = 0.0;
    double C = 0.0;
    double D = 0.0;
    double E = 0.0;
    double F = 0.0;
    double beta = 0.0;
    double gamma = 0.0;
    double Vc = 0.0;  // cm^3/mol
    double Tc = 0.0;  // K
    double Pc = 0.0;  // bar
    double M = 0.0;   // g/mol
    int code = 0;
};

// The constants of component 0 or 1: a[0..14] = a1..a15, Tc (K), Pc (bar),
// M (g/mol). Any other code gives those of carbon dioxide.
void GasComponentCoefficients(int code, double a[15], double& Tc, double& Pc, double& M);

// B = a1 + a2/Tr^2 + a3/Tr^3, ... at Tr = T/Tc, and Vc = 83.14467 Tc/Pc.
void GasEOSParameters(GasEOSRecord& record, int code, double T);

// r(V) = p V/(R T) - 1 - B/V - C/V^2 - D/V^4 - E/V^5
//        - (F/V^2)(beta + gamma/V^2) exp(-gamma/V^2), p in bar.
double GasEOSResidual(double T, double p, double V, double B, double C, double D, double E,
                      double F, double beta, double gamma);
double GasEOSResidual(double T, double p, double V, const GasEOSRecord& mixture);

// The residual Gibbs energy g/RT of the root V (the logarithm of the
// fugacity coefficient): Z - 1 - ln Z + B/V + C/(2V^2) + D/(4V^4) + E/(5V^5)
// + F/(2 gamma) [beta + 1 - (beta + 1 + gamma/V^2) exp(-gamma/V^2)].
double GasEOSResidualGibbs(double T, double p, double V, const GasEOSRecord& mixture);

// Interaction parameter k1, k2 or k3 of carbon dioxide and water at T (K),
// by temperature range (T < 373.15, T > 673.15, T < 495.15, otherwise); any
// other parameter number gives 1.
double GasEOSTemperaturePolynomial(int parameter, double T);

// The mixture of component 1 (mole fraction x) and component 2 (1 - x) by
// the mixing rules over ordered index tuples, with the interaction
// parameters applied to the terms with unlike indices.
void GasEOSMixtureParameters(const GasEOSRecord& component1, const GasEOSRecord& component2,
                             double T, double x, GasEOSRecord& mixture);

// The molar volume root that the coarse scan finds: the smallest signed
// residual of V = 6, 8, ..., 52 (a later one winning a tie), the rising run
// upwards from there (up to max(1000, 83.14467 T/p)), the upper end widened
// in steps of 1 until the residual changes sign (at most to
// 100 max(1000, 83.14467 T/p)), then bisection to |r| < 1e-5 in at most 1001
// steps. -1 and " max it reached " on standard output when it fails.
double GasEOSSmallestRootVolume(const std::function<double(double)>& residual, double T, double p);

// The largest molar volume root: downwards from 2 83.14467 T/p by factors
// 0.98 to the first change of sign (not below V = 6), then the same
// bisection. -1 when there is none.
double GasEOSLargestRootVolume(const std::function<double(double)>& residual, double T, double p);

// Density in kg/m^3 of the gas at T (K), p (Pa) and the mole fraction x of
// component 1: 1000 M / V. Below the mixture's critical temperature both the
// smallest and the largest root are found and, when they differ by more than
// 1 %, the one of lower residual Gibbs energy is taken. -1.0 when the search
// fails.
double GasEOSDensity(double T, double p, double x, int code1, int code2);
