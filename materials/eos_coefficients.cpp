// The data of the four reference equations of state and their selection by
// the first letter of the fluid name.
//
// Each equation is the residual part of the reduced free energy f / (R T),
// phi^r(delta, tau) with delta = rho / rho_c and tau = T_c / T, summed over
// four kinds of terms (polynomial, exponential, Gaussian bell, non-analytic;
// see ResidualFreeEnergyDerivative). The terms are written here as rows, one
// per term, and spread into the fourteen coefficient arrays of the fluid.
#include <iostream>

#include "control/base/messages.h"
#include "materials/fluid_properties.h"

namespace
{
// Polynomial term n delta^d tau^t (c = 0), or exponential term
// n delta^d tau^t exp(-delta^c).
struct PowerTerm
{
    double n, d, t, c;
};
// Gaussian bell term n delta^d tau^t exp(-alpha (delta - epsilon)^2 - beta (tau - gamma)^2).
struct GaussianTerm
{
    double n, d, t, alpha, beta, gamma, epsilon;
};
// Non-analytic term n Delta^b delta psi, with
// theta = (1 - tau) + A ((delta - 1)^2)^(1 / (2 beta)),
// Delta = theta^2 + B ((delta - 1)^2)^a,
// psi = exp(-C (delta - 1)^2 - D (tau - 1)^2).
struct NonAnalyticTerm
{
    double n, a, b, beta, A, B, C, D;
};

// Carbon dioxide: residual part of the reference equation of Span and Wagner
// (1996), J. Phys. Chem. Ref. Data 25, 1509.
constexpr PowerTerm kCO2Power[] = {
    {0.38856823203161, 1, 0.00, 0},      {0.29385475942740e1, 1, 0.75, 0},
    {-0.55867188534934e1, 1, 1.00, 0},   {-0.76753199592477, 1, 2.00, 0},
    {0.31729005580416, 2, 0.75, 0},      {0.54803315897767, 2, 2.00, 0},
    {0.12279411220335, 3, 0.75, 0},      {0.21658961543220e1, 1, 1.50, 1},
    {0.15841735109724e1, 2, 1.50, 1},    {-0.23132705405503, 4, 2.50, 1},
    {0.58116916431436e-1, 5, 0.00, 1},   {-0.55369137205382, 5, 1.50, 1},
    {0.48946615909422, 5, 2.00, 1},      {-0.24275739843501e-1, 6, 0.00, 1},
    {0.62494790501678e-1, 6, 1.00, 1},   {-0.12175860225246, 6, 2.00, 1},
    {-0.37055685270086, 1, 3.00, 2},     {-0.16775879700426e-1, 1, 6.00, 2},
    {-0.11960736637987, 4, 3.00, 2},     {-0.45619362508778e-1, 4, 6.00, 2},
    {0.35612789270346e-1, 4, 8.00, 2},   {-0.74427727132052e-2, 7, 6.00, 2},
    {-0.17395704902432e-2, 8, 0.00, 2},  {-0.21810121289527e-1, 2, 7.00, 3},
    {0.24332166559236e-1, 3, 12.00, 3},  {-0.37440133423463e-1, 3, 16.00, 3},
    {0.14338715756878, 5, 22.00, 4},     {-0.13491969083286, 5, 24.00, 4},
    {-0.23151225053480e-1, 6, 16.00, 4}, {0.12363125492901e-1, 7, 24.00, 4},
    {0.21058321972940e-2, 8, 8.00, 4},   {-0.33958519026368e-3, 10, 2.00, 4},
    {0.55993651771592e-2, 4, 28.00, 5},  {-0.30335118055646e-3, 8, 14.00, 6},
};
constexpr GaussianTerm kCO2Gaussian[] = {
    {-0.21365488688320e3, 2, 1.00, 25, 325, 1.16, 1},
    {0.26641569149272e5, 2, 0.00, 25, 300, 1.19, 1},
    {-0.24027212204557e5, 2, 1.00, 25, 300, 1.19, 1},
    {-0.28341603423999e3, 3, 3.00, 15, 275, 1.25, 1},
    {0.21247284400179e3, 3, 3.00, 20, 275, 1.22, 1},
};
constexpr NonAnalyticTerm kCO2NonAnalytic[] = {
    {-0.66642276540751, 3.5, 0.875, 0.3, 0.7, 0.3, 10.0, 275},
    {0.72608632349897, 3.5, 0.925, 0.3, 0.7, 0.3, 10.0, 275},
    {0.55068668612842e-1, 3.0, 0.875, 0.3, 0.7, 1.0, 12.5, 275},
};

// Water: residual part of the IAPWS formulation 1995 for the thermodynamic
// properties of ordinary water substance, Wagner and Pruss (2002),
// J. Phys. Chem. Ref. Data 31, 387.
constexpr PowerTerm kWaterPower[] = {
    {0.12533547935523e-1, 1, -0.5, 0},  {0.78957634722828e1, 1, 0.875, 0},
    {-0.87803203303561e1, 1, 1, 0},     {0.31802509345418, 2, 0.5, 0},
    {-0.26145533859358, 2, 0.75, 0},    {-0.78199751687981e-2, 3, 0.375, 0},
    {0.88089493102134e-2, 4, 1, 0},     {-0.66856572307965, 1, 4, 1},
    {0.20433810950965, 1, 6, 1},        {-0.66212605039687e-4, 1, 12, 1},
    {-0.19232721156002, 2, 1, 1},       {-0.25709043003438, 2, 5, 1},
    {0.16074868486251, 3, 4, 1},        {-0.40092828925807e-1, 4, 2, 1},
    {0.39343422603254e-6, 4, 13, 1},    {-0.75941377088144e-5, 5, 9, 1},
    {0.56250979351888e-3, 7, 3, 1},     {-0.15608652257135e-4, 9, 4, 1},
    {0.11537996422951e-8, 10, 11, 1},   {0.36582165144204e-6, 11, 4, 1},
    {-0.13251180074668e-11, 13, 13, 1}, {-0.62639586912454e-9, 15, 1, 1},
    {-0.10793600908932, 1, 7, 2},       {0.17611491008752e-1, 2, 1, 2},
    {0.22132295167546, 2, 9, 2},        {-0.40247669763528, 2, 10, 2},
    {0.58083399985759, 3, 10, 2},       {0.49969146990806e-2, 4, 3, 2},
    {-0.31358700712549e-1, 4, 7, 2},    {-0.74315929710341, 4, 10, 2},
    {0.47807329915480, 5, 10, 2},       {0.20527940895948e-1, 6, 6, 2},
    {-0.13636435110343, 6, 10, 2},      {0.14180634400617e-1, 7, 10, 2},
    {0.83326504880713e-2, 9, 1, 2},     {-0.29052336009585e-1, 9, 2, 2},
    {0.38615085574206e-1, 9, 3, 2},     {-0.20393486513704e-1, 9, 4, 2},
    {-0.16554050063734e-2, 9, 8, 2},    {0.19955571979541e-2, 10, 6, 2},
    {0.15870308324157e-3, 10, 9, 2},    {-0.16388568342530e-4, 12, 8, 2},
    {0.43613615723811e-1, 3, 16, 3},    {0.34994005463765e-1, 4, 22, 3},
    {-0.76788197844621e-1, 4, 23, 3},   {0.22446277332006e-1, 5, 23, 3},
    {-0.62689710414685e-4, 14, 10, 4},  {-0.55711118565645e-9, 3, 50, 6},
    {-0.19905718354408, 6, 44, 6},      {0.31777497330738, 6, 46, 6},
    {-0.11841182425981, 6, 50, 6},
};
constexpr GaussianTerm kWaterGaussian[] = {
    {-0.31306260323435e2, 3, 0, 20, 150, 1.21, 1},
    {0.31546140237781e2, 3, 1, 20, 150, 1.21, 1},
    {-0.25213154341695e4, 3, 4, 20, 250, 1.25, 1},
};
constexpr NonAnalyticTerm kWaterNonAnalytic[] = {
    {-0.14874640856724, 3.5, 0.85, 0.3, 0.32, 0.2, 28, 700},
    {0.31806110878444, 3.5, 0.95, 0.3, 0.32, 0.2, 32, 800},
};

// Methane: exponents and Gaussian parameters of the reference equation of
// Setzmann and Wagner (1991), J. Phys. Chem. Ref. Data 20, 1061; the
// coefficients n are the published ones rounded to four significant digits.
constexpr PowerTerm kMethanePower[] = {
    {0.04368, 1, -0.5, 0},  {0.6709, 1, 0.5, 0},     {-1.766, 1, 1.0, 0},
    {0.8582, 2, 0.5, 0},    {-1.207, 2, 1.0, 0},     {0.512, 2, 1.5, 0},
    {-0.0004, 2, 4.5, 0},   {-0.01248, 3, 0.0, 0},   {0.031, 4, 1.0, 0},
    {0.001755, 4, 3.0, 0},  {-3.172e-6, 8, 1.0, 0},  {-2.24e-6, 9, 3.0, 0},
    {2.947e-7, 10, 3.0, 0}, {0.183, 1, 0.0, 1},      {0.1512, 1, 1.0, 1},
    {-0.4289, 1, 2.0, 1},   {0.06894, 2, 0.0, 1},    {-0.01408, 4, 0.0, 1},
    {-0.03063, 5, 2.0, 1},  {-0.0297, 6, 2.0, 1},    {-0.01932, 1, 5.0, 2},
    {-0.1106, 2, 5.0, 2},   {0.09953, 3, 5.0, 2},    {0.008548, 4, 2.0, 2},
    {-0.06151, 4, 4.0, 2},  {-0.04292, 3, 12.0, 3},  {-0.01813, 5, 8.0, 3},
    {0.03446, 5, 10.0, 3},  {-0.002386, 8, 10.0, 3}, {-0.01159, 2, 10.0, 4},
    {0.06642, 3, 14.0, 4},  {-0.02372, 4, 12.0, 4},  {-0.03962, 4, 18.0, 4},
    {-0.01387, 4, 22.0, 4}, {0.03389, 5, 18.0, 4},   {-0.002927, 6, 14.0, 4},
};
constexpr GaussianTerm kMethaneGaussian[] = {
    {9.325e-5, 2, 2.0, 20, 200, 1.07, 1},
    {-6.287, 0, 0.0, 40, 250, 1.11, 1},
    {12.71, 0, 1.0, 40, 250, 1.11, 1},
    {-6.424, 0, 2.0, 40, 250, 1.11, 1},
};

// Nitrogen: residual part of the reference equation of Span, Lemmon,
// Jacobsen, Wagner and Yokozeki (2000), J. Phys. Chem. Ref. Data 29, 1361.
constexpr PowerTerm kNitrogenPower[] = {
    {0.924803575275, 1, 0.25, 0},      {-0.492448489428, 1, 0.875, 0},
    {0.661883336938, 2, 0.5, 0},       {-0.192902649201e1, 2, 0.875, 0},
    {-0.622469309629e-1, 3, 0.375, 0}, {0.349943957581, 3, 0.75, 0},
    {0.564857472498, 1, 0.5, 1},       {-0.161720005987e1, 1, 0.75, 1},
    {-0.481395031883, 1, 2.0, 1},      {0.421150636384, 3, 1.25, 1},
    {-0.161962230825e-1, 3, 3.5, 1},   {0.172100994165, 4, 1.0, 1},
    {0.735448924933e-2, 6, 0.5, 1},    {0.168077305479e-1, 6, 3.0, 1},
    {-0.107626664179e-2, 7, 0.0, 1},   {-0.137318088513e-1, 7, 2.75, 1},
    {0.635466899859e-3, 8, 0.75, 1},   {0.304432279419e-2, 8, 2.5, 1},
    {-0.435762336045e-1, 1, 4.0, 2},   {-0.723174889316e-1, 2, 6.0, 2},
    {0.389644315272e-1, 3, 6.0, 2},    {-0.212201363910e-1, 4, 3.0, 2},
    {0.408822981509e-2, 5, 3.0, 2},    {-0.551990017984e-4, 8, 6.0, 2},
    {-0.462016716479e-1, 4, 16.0, 3},  {-0.300311716011e-2, 5, 11.0, 3},
    {0.368825891208e-1, 5, 15.0, 3},   {-0.255856846220e-2, 8, 12.0, 3},
    {0.896915264558e-2, 3, 12.0, 4},   {-0.441513370350e-2, 5, 7.0, 4},
    {0.133722924858e-2, 6, 4.0, 4},    {0.264832491957e-3, 9, 16.0, 4},
};
constexpr GaussianTerm kNitrogenGaussian[] = {
    {0.196688194015e2, 1, 0.0, 20, 325, 1.16, 1},
    {-0.209115600730e2, 1, 1.0, 20, 325, 1.16, 1},
    {0.167788306989e-1, 3, 2.0, 15, 300, 1.13, 1},
    {0.262767566274e4, 2, 3.0, 25, 275, 1.25, 1},
};

template <typename Term, std::size_t N>
constexpr int Count(const Term (&)[N])
{
    return static_cast<int>(N);
}

struct EosData
{
    char letter;
    int id;
    double critical_density, critical_temperature, critical_pressure, gas_constant, molar_mass,
        acentric_factor;
    const PowerTerm* power;  // polynomial terms first, then exponential terms
    int polynomial_count, power_count;
    const GaussianTerm* gaussian;
    int gaussian_count;
    const NonAnalyticTerm* non_analytic;
    int non_analytic_count;
};

// The reference equations of state by the first letter of the fluid name.
// The reducing values of methane and nitrogen are this table's own.
const EosData kEosData[] = {
    {'C', 0, 467.6, 304.1282, 7377300.0, 188.9241, 44.0099, 0.22491, kCO2Power, 7, Count(kCO2Power),
     kCO2Gaussian, Count(kCO2Gaussian), kCO2NonAnalytic, Count(kCO2NonAnalytic)},
    {'W', 1, 322.0, 647.096, 22064000.0, 461.51805, 18.01528, 0.344, kWaterPower, 7,
     Count(kWaterPower), kWaterGaussian, Count(kWaterGaussian), kWaterNonAnalytic,
     Count(kWaterNonAnalytic)},
    {'M', 2, 162.66, 190.551, 4599200.0, 518.3, 16.04, 0.011, kMethanePower, 13,
     Count(kMethanePower), kMethaneGaussian, Count(kMethaneGaussian), nullptr, 0},
    {'N', 3, 314.0, 126.2, 3383000.0, 296.8, 28.013, 0.039, kNitrogenPower, 6,
     Count(kNitrogenPower), kNitrogenGaussian, Count(kNitrogenGaussian), nullptr, 0},
};

// Positions of the fourteen arrays in eos_coefficients.
enum EosArray
{
    kN,
    kD,
    kT,
    kC,
    kA,
    kB,
    kCapitalA,
    kCapitalB,
    kCapitalC,
    kCapitalD,
    kAlpha,
    kBeta,
    kGamma,
    kEpsilon
};
}  // namespace

void CFluidProperties::LoadEOSCoefficients(const std::string& name)
{
    universal_gas_constant = 8.314472;
    for (const EosData& data : kEosData)
    {
        if (name.empty() || name[0] != data.letter) continue;
        fluid_id = data.id;
        critical_density = data.critical_density;
        critical_temperature = data.critical_temperature;
        critical_pressure = data.critical_pressure;
        specific_gas_constant = data.gas_constant;
        molar_mass = data.molar_mass;
        acentric_factor = data.acentric_factor;
        const int e1 = data.polynomial_count;
        const int e2 = data.power_count;
        const int e3 = e2 + data.gaussian_count;
        const int e4 = e3 + data.non_analytic_count;
        eos_term_ends = {e1, e2, e3, e4};
        eos_coefficients = {};
        std::array<double, 56>* x = eos_coefficients.data();
        for (int i = 0; i < e2; ++i)
        {
            const PowerTerm& term = data.power[i];
            x[kN][i] = term.n;
            x[kD][i] = term.d;
            x[kT][i] = term.t;
            x[kC][i] = term.c;
        }
        for (int i = e2; i < e3; ++i)
        {
            const GaussianTerm& term = data.gaussian[i - e2];
            x[kN][i] = term.n;
            x[kD][i] = term.d;
            x[kT][i] = term.t;
            x[kAlpha][i] = term.alpha;
            x[kBeta][i] = term.beta;
            x[kGamma][i] = term.gamma;
            x[kEpsilon][i] = term.epsilon;
        }
        for (int i = e3; i < e4; ++i)
        {
            const NonAnalyticTerm& term = data.non_analytic[i - e3];
            x[kN][i] = term.n;
            x[kA][i] = term.a;
            x[kB][i] = term.b;
            x[kBeta][i] = term.beta;
            x[kCapitalA][i] = term.A;
            x[kCapitalB][i] = term.B;
            x[kCapitalC][i] = term.C;
            x[kCapitalD][i] = term.D;
        }
        return;
    }
    std::cout << "Error in eos: no fluid name specified!" << std::endl;
}

void MFPCheckEquationOfStateData()
{
    for (const std::unique_ptr<CFluidProperties>& f : fluid_properties)
    {
        auto refuse = [&](const char* what, int model, const std::string& needs)
        {
            ExitWithError("Error in MFPRead: " + std::string(what) + " model " +
                          std::to_string(model) + " of fluid " + f->fluid_type + " needs " + needs);
        };
        const std::string eos_data =
            "the data of an equation of state, but its $FLUID_NAME " +
            (f->fluid_name.empty() ? std::string("is missing")
                                   : "\"" + f->fluid_name + "\" selects none") +
            " (first letter C carbon dioxide, W water, M methane, N nitrogen)";
        if (f->fluid_id < 0)
        {
            if (f->density_model >= DENSITY_REDLICH_KWONG &&
                f->density_model <= DENSITY_FREE_ENERGY)
                refuse("density", f->density_model, eos_data);
            if (f->viscosity_model == 9) refuse("viscosity", 9, eos_data);
            if (f->heat_conductivity_model == 3) refuse("heat conductivity", 3, eos_data);
        }
        const std::array<double, 5>& sc = f->super_compressibility;
        if (f->density_model == DENSITY_PENG_ROBINSON_SUPERCOMPRESSIBLE &&
            !(sc[1] > 0.0 && sc[2] > 0.0 && sc[4] > 0.0))
            refuse("density", 15,
                   "a positive critical pressure, critical temperature and molar mass in "
                   "$SUPER_COMPRESSIBILITY (entries 1, 2 and 4)");
    }
}
