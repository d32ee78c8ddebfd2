#include "materials/water_if97.h"

#include <cmath>

namespace
{
struct Region1Term
{
    int I;
    int J;
    double n;
};

// IAPWS-IF97, region 1: exponents I, J and coefficients n of the 34 terms.
constexpr Region1Term kRegion1[34] = {
    {0, -2, 0.14632971213167},        {0, -1, -0.84548187169114},
    {0, 0, -0.37563603672040e1},      {0, 1, 0.33855169168385e1},
    {0, 2, -0.95791963387872},        {0, 3, 0.15772038513228},
    {0, 4, -0.16616417199501e-1},     {0, 5, 0.81214629983568e-3},
    {1, -9, 0.28319080123804e-3},     {1, -7, -0.60706301565874e-3},
    {1, -1, -0.18990068218419e-1},    {1, 0, -0.32529748770505e-1},
    {1, 1, -0.21841717175414e-1},     {1, 3, -0.52838357969930e-4},
    {2, -3, -0.47184321073267e-3},    {2, 0, -0.30001780793026e-3},
    {2, 1, 0.47661393906987e-4},      {2, 3, -0.44141845330846e-5},
    {2, 17, -0.72694996297594e-15},   {3, -4, -0.31679644845054e-4},
    {3, 0, -0.28270797985312e-5},     {3, 6, -0.85205128120103e-9},
    {4, -5, -0.22425281908000e-5},    {4, -2, -0.65171222895601e-6},
    {4, 10, -0.14341729937924e-12},   {5, -8, -0.40516996860117e-6},
    {8, -11, -0.12734301741641e-8},   {8, -6, -0.17424871230634e-9},
    {21, -29, -0.68762131295531e-18}, {23, -31, 0.14478307828521e-19},
    {29, -38, 0.26335781662795e-22},  {30, -39, -0.11947622640071e-22},
    {31, -40, 0.18228094581404e-23},  {32, -41, -0.93537087292458e-25}};
}  // namespace

Region1Gibbs WaterRegion1(double p, double T)
{
    Region1Gibbs g;
    g.pi = p / kRegion1Pressure;
    g.tau = kRegion1Temperature / T;
    const double a = 7.1 - g.pi;
    const double b = g.tau - 1.222;
    for (const Region1Term& t : kRegion1)
    {
        // gamma_pi = sum -n I a^(I-1) b^J
        g.gamma_pi += -t.n * t.I * std::pow(a, t.I - 1) * std::pow(b, t.J);
        // gamma_pipi = sum n I (I-1) a^(I-2) b^J
        g.gamma_pipi += t.n * t.I * (t.I - 1) * std::pow(a, t.I - 2) * std::pow(b, t.J);
        // gamma_pitau = sum -n I a^(I-1) J b^(J-1)
        g.gamma_pitau += -t.n * t.I * std::pow(a, t.I - 1) * t.J * std::pow(b, t.J - 1);
        // gamma_tautau = sum n a^I J (J-1) b^(J-2)
        g.gamma_tautau += t.n * std::pow(a, t.I) * t.J * (t.J - 1) * std::pow(b, t.J - 2);
    }
    return g;
}

double WaterRegion1Density(double p, double T)
{
    Region1Gibbs g = WaterRegion1(p, T);
    // rho = p / (R T pi gamma_pi)
    return p / (kWaterGasConstantIF97 * T * g.pi * g.gamma_pi);
}
