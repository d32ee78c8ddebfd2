// Terzaghi's consolidation of a column in one system of displacements and
// pressure (DEFORMATION LIQUID_FLOW), against the series solution.
//
// A 1 x 10 m column of 20 quadrilaterals, E = 10 MPa, nu = 0.25, Biot
// constant 1, k = 1e-12 m^2, mu = 1e-3 Pa s, incompressible water, rollers
// on the sides and the bottom, drained top, q = 10 kPa on the top from the
// first step. With m_v = 1 / (lambda + 2 G), storage S and
// c_v = k / (mu (m_v + S)), T_v = c_v t / H^2, M_m = pi (2 m + 1) / 2:
//   p(y, t) = sum_m (2 p0 / M_m) sin(M_m (H - y) / H) exp(-M_m^2 T_v),
//   p0 = q m_v / (m_v + S),
//   U(T_v) = 1 - sum_m 2 exp(-M_m^2 T_v) / M_m^2 (the degree of consolidation).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "deformation_model_support.h"

namespace
{
using namespace deformation_model;
using pmx_test::FlowModel;

constexpr double kH = 10.0;
constexpr double kLoad = 1e4;
constexpr double kPermeability = 1e-12;
constexpr double kViscosity = 1e-3;
const double kPi = std::acos(-1.0);

double SeriesPressure(double y, double Tv, double p0)
{
    double p = 0.0;
    for (int m = 0; m < 400; ++m)
    {
        const double M = kPi * (2 * m + 1) / 2;
        p += 2 * p0 / M * std::sin(M * (kH - y) / kH) * std::exp(-M * M * Tv);
    }
    return p;
}

double DegreeOfConsolidation(double Tv)
{
    double sum = 0.0;
    for (int m = 0; m < 400; ++m)
    {
        const double M = kPi * (2 * m + 1) / 2;
        sum += 2 * std::exp(-M * M * Tv) / (M * M);
    }
    return 1.0 - sum;
}

// The model with storage S and the nonlinear method; 200 steps of
// dT_v = 0.005, the pressure and the settlement along the left side every
// 10 steps.
FlowModel Consolidation(double storage, const std::string& method)
{
    const double mv = 1.0 / kConstrained;
    const double cv = kPermeability / (kViscosity * (mv + storage));
    const double dt = 0.005 * kH * kH / cv;
    const std::string process = "DEFORMATION_FLOW";
    const std::string bc = Rollers(process) + Fixed(process, "PRESSURE1", "POLYLINE TOP");
    const std::string st = Block("SOURCE_TERM", process, "DISPLACEMENT_Y1", "POLYLINE TOP",
                                 "CONSTANT_NEUMANN " + Text(-kLoad));
    return FlowModel(
        "", Files({{"pcs", Process("DEFORMATION\nLIQUID_FLOW")},
                   {"msh", QuadMesh(1, 20, 1.0, kH)},
                   {"gli", RectangleGeometry(1.0, kH)},
                   {"bc", bc},
                   {"st", st},
                   {"msp", Solid()},
                   {"mfp",
                    "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n"
                    "1 " +
                        Text(kViscosity) + "\n"},
                   {"mmp", Medium("$STORAGE\n1 " + Text(storage) + "\n")},
                   {"num", Numerics("DEFORMATION", "$NON_LINEAR_SOLVER\n" + method + "\n",
                                    kIterativeSolver)},
                   {"out",
                    "#OUTPUT\n$NOD_VALUES\nPRESSURE1\nDISPLACEMENT_Y1\n$GEO_TYPE\nPOLYLINE "
                    "LEFT\n$PCS_TYPE\nDEFORMATION_FLOW\n$TIM_TYPE\nSTEPS 10\n"},
                   {"tim", TimeSteps(process, 200, dt)}}));
}

// One zone of the polyline file: per node the distance (y), p and u_y.
struct Profile
{
    std::vector<double> y, p, uy;
};

std::vector<Profile> ReadProfiles(const std::string& text)
{
    std::vector<Profile> zones;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.find("ZONE") != std::string::npos)
        {
            zones.emplace_back();
            continue;
        }
        if (zones.empty()) continue;
        std::istringstream row(line);
        double y, p, uy;
        if (row >> y >> p >> uy)
        {
            zones.back().y.push_back(y);
            zones.back().p.push_back(p);
            zones.back().uy.push_back(uy);
        }
    }
    return zones;
}

// Runs the model and checks the pressures at T_v = 0.05 (within 0.02 p0),
// 0.1, 0.2, 0.5 and 1 (within 0.01 p0) and, without storage, the degree of
// consolidation from the top settlement (within 0.005). Answers the
// profiles.
std::vector<Profile> CheckConsolidation(double storage, const std::string& method)
{
    FlowModel model = Consolidation(storage, method);
    const ProgramResult r = model.RunProgram();
    EXPECT_EQ(r.exit_code, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000
                                                                        : 0);
    const std::vector<Profile> zones =
        ReadProfiles(pmx_test::ReadFile(model.Path() + "/m_ply_LEFT_t0_DEFORMATION_FLOW.tec"));
    EXPECT_EQ(zones.size(), 21u);
    if (zones.size() != 21u) return zones;
    const double mv = 1.0 / kConstrained;
    const double p0 = kLoad * mv / (mv + storage);
    for (const auto& [step, bound] : std::vector<std::pair<int, double>>{
             {10, 0.02}, {20, 0.01}, {40, 0.01}, {100, 0.01}, {200, 0.01}})
    {
        const Profile& zone = zones[static_cast<std::size_t>(step / 10)];
        const double Tv = 0.005 * step;
        EXPECT_EQ(zone.y.size(), 21u);
        for (std::size_t i = 0; i < zone.y.size(); ++i)
            EXPECT_NEAR(zone.p[i], SeriesPressure(zone.y[i], Tv, p0), bound * p0)
                << "T_v " << Tv << ", y " << zone.y[i];
        if (storage == 0.0)
        {
            EXPECT_NEAR(-zone.uy.back() / (kLoad * kH * mv), DegreeOfConsolidation(Tv), 0.005)
                << "T_v " << Tv;
        }
    }
    return zones;
}

// The storage S = m_v halves the pressure the load starts with and the
// coefficient of consolidation.
TEST(Consolidation, WithStorage)
{
    CheckConsolidation(1.0 / kConstrained, "PICARD 1e-6 1 0.0");
}

// Without storage the load starts on the water alone. The Newton iteration
// of the same linear model reaches the Picard values (1e-8 q) and ends
// every step after its second Newton step.
TEST(Consolidation, WithoutStorageAndUnderNewton)
{
    const std::vector<Profile> picard = CheckConsolidation(0.0, "PICARD 1e-6 1 0.0");
    FlowModel model = Consolidation(0.0, "NEWTON 1e-6 1e-10 10 0.0");
    const ProgramResult r = model.RunProgram();
    ASSERT_EQ(r.exit_code, 0);
    std::size_t second = 0, third = 0;
    for (std::size_t at = r.output.find("*** Newton-Raphson steps: 2\n"); at != std::string::npos;
         at = r.output.find("*** Newton-Raphson steps: 2\n", at + 1))
        ++second;
    for (std::size_t at = r.output.find("*** Newton-Raphson steps: 3\n"); at != std::string::npos;
         at = r.output.find("*** Newton-Raphson steps: 3\n", at + 1))
        ++third;
    EXPECT_EQ(second, 200u);
    EXPECT_EQ(third, 0u);
    const std::vector<Profile> newton =
        ReadProfiles(pmx_test::ReadFile(model.Path() + "/m_ply_LEFT_t0_DEFORMATION_FLOW.tec"));
    ASSERT_EQ(newton.size(), picard.size());
    for (std::size_t z = 0; z < newton.size(); ++z)
        for (std::size_t i = 0; i < newton[z].p.size(); ++i)
            EXPECT_NEAR(newton[z].p[i], picard[z].p[i], 1e-8 * kLoad) << z << " " << i;
}
}  // namespace
