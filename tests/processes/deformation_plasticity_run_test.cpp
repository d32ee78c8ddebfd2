// Whole deformation models of plastic and creeping solids against their
// exact answers: a Drucker-Prager square compressed on rollers under
// NEWTON, a NORTON and a LUBBY2 hexahedron creeping at constant stress
// under PICARD and NEWTON, and the localisation band of a biaxial specimen
// seeded at its weak element and grown across it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "deformation_model_support.h"
#include "fem/deformation_element.h"
#include "materials/solid_properties.h"
#include "materials/stress_tensor.h"
#include "mesh/node.h"

namespace
{
using namespace deformation_model;
using pmx_test::FlowModel;

// The largest Newton step number the output reports.
int LastNewtonStep(const std::string& output)
{
    const std::string mark = "*** Newton-Raphson steps: ";
    int last = 0;
    for (std::size_t at = output.find(mark); at != std::string::npos;
         at = output.find(mark, at + 1))
        last = std::max(last, std::stoi(output.substr(at + mark.size())));
    return last;
}

// The unit square of one quadratic quadrilateral on rollers on x = 0,
// x = 1 and y = 0, its top moved down 0.004 m in each step (a displacement
// condition is the displacement reached at the end of the step), of a hardening
// Drucker-Prager solid (E = 30 MPa, nu = 0.25, Y0 = 1e4 Pa, H = 1e6 Pa,
// 30 and 10 degrees) under NEWTON.
std::map<std::string, std::string> DruckerPragerSquare(int steps)
{
    const std::string solid = "#SOLID_PROPERTIES\n$ELASTICITY\nPOISSION 0.25\nYOUNGS_MODULUS\n1 "
                              "3e7\n$PLASTICITY\nDRUCKER-PRAGER\n1e4\n1e6\n30\n10\n0\n";
    return Files({{"pcs", Process("DEFORMATION")},
                  {"msh", QuadMesh(1, 1, 1.0, 1.0)},
                  {"gli", RectangleGeometry(1.0, 1.0)},
                  {"bc", Rollers("DEFORMATION") +
                             Block("BOUNDARY_CONDITION", "DEFORMATION", "DISPLACEMENT_Y1",
                                   "POLYLINE TOP", "CONSTANT -0.004", "$TIM_TYPE\nCURVE 1\n")},
                  {"nqd", "#CURVE\n0 0\n1 1\n2 2\n"},
                  {"msp", solid},
                  {"mmp", Medium()},
                  {"num", Numerics("DEFORMATION", "$NON_LINEAR_SOLVER\nNEWTON 1e-6 1e-10 10 0.0\n")},
                  {"tim", TimeSteps("DEFORMATION", steps, 1.0)}});
}

// The strain of each step is uniaxial, eps_yy = -0.004: the cone return is
// exact in one correction, so every Gauss point holds the stresses and the
// equivalent plastic strain of the step, and Newton ends by its tolerance.
TEST(PlasticityRun, DruckerPragerSquareOnRollers)
{
    const double expected[2][5] = {
        {-53374.1760, -138953.4270, -53374.1760, 0.0, 3.5874142e-4},
        {-113089.4066, -271952.3422, -113089.4066, 0.0, 1.1407661e-3}};
    for (int steps : {1, 2})
    {
        SCOPED_TRACE(steps);
        FlowModel model("", DruckerPragerSquare(steps));
        const ProgramResult r = model.RunProgram();
        ASSERT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(Count(r.output, "Newton-Raphson (DM) terminated"), static_cast<std::size_t>(steps));
        // The first correction is exact: the second Newton step of each load
        // step finds the residual gone (the limit is 10).
        EXPECT_EQ(LastNewtonStep(r.output), 2) << r.output;
        EXPECT_EQ(r.output.find("the local iteration of element"), std::string::npos) << r.output;
        const double* e = expected[steps - 1];
        model.RunDriver(
            [&](CSimulationDriver&)
            {
                int points = 0;
                ForEachGaussPoint(Deformation(),
                                  [&](const ElementStressRecord& s, int g, double, double, double)
                                  {
                                      ++points;
                                      for (int i = 0; i < 4; ++i)
                                          EXPECT_NEAR(s.current_stress->At(i, g), e[i],
                                                      1e-8 * 271952.3422)
                                              << "point " << g << " component " << i;
                                      EXPECT_NEAR(s.plastic_strain->At(g), e[4], 5e-8 * e[4]) << g;
                                  });
                EXPECT_EQ(points, 9);
            });
    }
}

// The unit cube of one hexahedron on rollers on x = 0, y = 0 and z = 0, at
// the uniform stress sigma_zz = -sigma (a stress initial condition), N steps
// of dt. A stress initial condition is a state in equilibrium with the
// loads before the model's own: the deformation process solves for the
// change of the stress, so the same compression as a load on the top face
// would add sigma once more (its stress would be -2 sigma from the first
// step on).
std::map<std::string, std::string> CreepingCube(const std::string& creep, double sigma, int steps,
                                                double dt, const std::string& nonlinear)
{
    const std::string solid = "#SOLID_PROPERTIES\n$ELASTICITY\nPOISSION 0.25\nYOUNGS_MODULUS\n1 "
                              "3e7\n$CREEP " + creep + "\n";
    return Files(
        {{"pcs", Process("DEFORMATION")},
         {"msh", HexMesh(1, 1, 1, 1.0, 1.0, 1.0)},
         {"gli", BoxGeometry(1.0, 1.0, 1.0)},
         {"bc", Fixed("DEFORMATION", "DISPLACEMENT_X1", "SURFACE X0") +
                    Fixed("DEFORMATION", "DISPLACEMENT_Y1", "SURFACE Y0") +
                    Fixed("DEFORMATION", "DISPLACEMENT_Z1", "SURFACE Z0")},
         {"ic", "#INITIAL_CONDITION\n$PCS_TYPE\nDEFORMATION\n$PRIMARY_VARIABLE\nSTRESS_ZZ\n"
                "$GEO_TYPE\nDOMAIN SUB\n1\n0 " + Text(-sigma) + "\n"},
         {"msp", solid},
         {"mmp", Medium()},
         {"num", Numerics("DEFORMATION", nonlinear)},
         {"tim", TimeSteps("DEFORMATION", steps, dt)}});
}

// The creeping cube at constant stress: the strain of N steps is the creep
// strain alone, axial eps and lateral -eps/2, at every node u = eps x; the
// stresses stay sigma_zz = -sigma and the volume is unchanged. NORTON (A,
// n): eps = -N (2/3) A sigma^n dt. LUBBY2 at 0 degrees C: eps = -[t (1 -
// (1 - dt sigma / (t eta_K))^N) + N dt sigma / (Theta eta_M)], and the
// equivalent Kelvin strain of every Gauss point the first part. The same
// under PICARD as under NEWTON.
TEST(CreepRun, CubeAtConstantStress)
{
    const double sigma = 10.0, dt = 0.5;
    const int N = 4;
    const double A = 1e-9, n = 2.0;
    const double eta_M0 = 1e10, m = 0.01, l = 0.002, eta_K0 = 1e9, k1 = 0.02, k2 = 0.01,
                 G_K0 = 1e8;
    const double t = sigma * std::exp(k1 * sigma) / G_K0;
    const double eta_K = eta_K0 * std::exp(k2 * sigma), eta_M = eta_M0 * std::exp(m * sigma);
    const double theta = std::exp(l * 273.16);
    const double kelvin = t * (1.0 - std::pow(1.0 - dt * sigma / (t * eta_K), N));
    struct Case
    {
        const char* name;
        std::string creep;
        double eps_zz;
        double kelvin;  // < 0: none
    };
    const Case cases[] = {
        {"NORTON", "NORTON\n" + Text(A) + " " + Text(n), -N * 2.0 / 3.0 * A * std::pow(sigma, n) * dt,
         -1.0},
        {"LUBBY2",
         "LUBBY2\n" + Text(eta_M0) + " " + Text(m) + " " + Text(l) + " " + Text(eta_K0) + " " +
             Text(k1) + " " + Text(k2) + " " + Text(G_K0),
         -(kelvin + N * dt * sigma / (theta * eta_M)), kelvin}};
    for (const Case& c : cases)
        for (const char* method : {"PICARD 1e-6 10 0.0", "NEWTON 1e-6 1e-10 10 0.0"})
        {
            SCOPED_TRACE(std::string(c.name) + " " + method);
            FlowModel model("", CreepingCube(c.creep, sigma, N, dt,
                                             "$NON_LINEAR_SOLVER\n" + std::string(method) + "\n"));
            model.RunDriver(
                [&](CSimulationDriver&)
                {
                    process::CNQProcessDeformation& p = Deformation();
                    const double eps[3] = {-c.eps_zz / 2, -c.eps_zz / 2, c.eps_zz};
                    const char* names[3] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1",
                                            "DISPLACEMENT_Z1"};
                    for (long k = 0; k < p.mesh->corner_node_count; ++k)
                    {
                        const std::array<double, 3> x = p.mesh->node_list[k]->Coordinates();
                        for (int i = 0; i < 3; ++i)
                            EXPECT_NEAR(Value(p, names[i], k), eps[i] * x[i],
                                        1e-10 * std::fabs(c.eps_zz))
                                << "node " << k << " component " << i;
                    }
                    ForEachGaussPoint(
                        p,
                        [&](const ElementStressRecord& r, int g, double, double, double)
                        {
                            for (int i = 0; i < 6; ++i)
                                EXPECT_NEAR(r.current_stress->At(i, g), i == 2 ? -sigma : 0.0,
                                            1e-9 * sigma)
                                    << "point " << g << " component " << i;
                            if (c.kelvin < 0) return;
                            double e[6];
                            for (int i = 0; i < 6; ++i) e[i] = r.model_history->At(i, 0);
                            EXPECT_NEAR(std::sqrt(2.0 / 3.0 * TensorDoubleContraction(e, e, 3)),
                                        c.kelvin, 1e-10 * c.kelvin);
                        });
                });
        }
}

// A plane-strain biaxial specimen, W x H in nx x ny quadrilaterals, of a
// softening Drucker-Prager solid (30 and 10 degrees, H = 0, softening
// modulus -1e6 Pa), at the initial stress -1e5 Pa in every direction: its
// sides free, it stays confined by 1e5 Pa (the process solves for the change
// of the stress); its bottom on rollers (held in x at its left corner) and
// its top moved down by `step` in each of `steps` steps under NEWTON. One element on the left side (row `weak_row`) is weaker:
// Y0 = 5e3 Pa in place of 1e4 Pa.
std::map<std::string, std::string> BiaxialSpecimen(int nx, int ny, double W, double H, int weak_row,
                                                   int steps, double step)
{
    std::string mesh = QuadMesh(nx, ny, W, H);
    // The weak element's group.
    const std::string weak = "\n" + std::to_string(weak_row * nx) + " 0 quad";
    mesh.replace(mesh.find(weak), weak.size(), "\n" + std::to_string(weak_row * nx) + " 1 quad");
    auto solid = [](double Y0)
    {
        return "#SOLID_PROPERTIES\n$ELASTICITY\nPOISSION 0.25\nYOUNGS_MODULUS\n1 3e7\n"
               "$PLASTICITY\nDRUCKER-PRAGER\n" +
               Text(Y0) + "\n0\n30\n10\n-1e6\n";
    };
    auto ic = [](const char* variable)
    {
        return "#INITIAL_CONDITION\n$PCS_TYPE\nDEFORMATION\n$PRIMARY_VARIABLE\n" +
               std::string(variable) + "\n$GEO_TYPE\nDOMAIN SUB\n2\n0 -1e5\n1 -1e5\n";
    };
    return Files(
        {{"pcs", Process("DEFORMATION\n$NUM_TYPE\nSTRONG_DISCONTINUITY")},
         {"msh", mesh},
         {"gli", RectangleGeometry(W, H)},
         {"bc", Fixed("DEFORMATION", "DISPLACEMENT_Y1", "POLYLINE BOTTOM") +
                    Fixed("DEFORMATION", "DISPLACEMENT_X1", "POINT BASE") +
                    Block("BOUNDARY_CONDITION", "DEFORMATION", "DISPLACEMENT_Y1",
                          "POLYLINE TOP", "CONSTANT " + Text(-step), "$TIM_TYPE\nCURVE 1\n")},
         {"nqd", "#CURVE\n0 0\n1000 1000\n"},
         {"ic", ic("STRESS_XX") + ic("STRESS_YY") + ic("STRESS_ZZ")},
         {"msp", solid(1e4) + solid(5e3)},
         {"mmp", Medium() + Medium()},
         {"num", Numerics("DEFORMATION", "$NON_LINEAR_SOLVER\nNEWTON 1e-6 1e-10 20 0.0\n")},
         {"out", "#OUTPUT\n$NOD_VALUES\nSTRESS_YY\n$GEO_TYPE\nPOINT HEAD\n$PCS_TYPE\n"
                 "DEFORMATION\n"},
         {"tim", TimeSteps("DEFORMATION", steps, 1.0)}});
}

// The weak element on the left side (element 2, the left one of row 1)
// localises first: after 8 steps of 2 permille axial strain no element has
// localised; after 9 the weak one alone, and the bands are seeded there,
// with its two band angles and its band segment from the midpoint (0, 0.75)
// of its boundary face across the element, normal to the first angle, to a
// point on another of its edges.
TEST(LocalizationRun, BiaxialSpecimenSeedsAtTheWeakElement)
{
    const double W = 1.0, H = 2.0;
    for (int steps : {8, 9})
    {
        SCOPED_TRACE(steps);
        FlowModel model("", BiaxialSpecimen(2, 4, W, H, 1, steps, 0.004));
        model.RunDriver(
            [&](CSimulationDriver&)
            {
                process::CNQProcessDeformation& p = Deformation();
                const long weak = 2;
                EXPECT_EQ(localization_seeded, steps == 9);
                EXPECT_EQ(localization_band_elements,
                          steps == 9 ? std::vector<long>{weak} : std::vector<long>{});
                for (std::size_t e = 0; e < p.mesh->element_list.size(); ++e)
                {
                    const ElementStressRecord& r = *all_element_deformation_values[e];
                    EXPECT_GT(r.plastic_strain->At(0), 0.01) << e;
                    EXPECT_EQ(r.localized, steps == 9 && static_cast<long>(e) == weak) << e;
                }
                if (steps == 8) return;
                const ElementStressRecord& r = *all_element_deformation_values[weak];
                ASSERT_EQ(r.band_angles.size(), 2u);
                ASSERT_TRUE(r.band_points);
                EXPECT_NEAR(r.band_points->At(0, 0), 0.0, 1e-12);
                EXPECT_NEAR(r.band_points->At(1, 0), 0.75, 1e-12);
                const double x = r.band_points->At(0, 1), y = r.band_points->At(1, 1);
                const bool on_edge = (std::fabs(y - 1.0) < 1e-12 || std::fabs(y - 0.5) < 1e-12)
                                         ? x > 0.0 && x <= 0.5 + 1e-12
                                         : std::fabs(x - 0.5) < 1e-12 && y >= 0.5 && y <= 1.0;
                EXPECT_TRUE(on_edge) << x << " " << y;
                const double theta = r.band_angles[0];
                EXPECT_NEAR(x * std::cos(theta) + (y - 0.75) * std::sin(theta), 0.0, 1e-9);
            });
    }
}

// The stress at the head point in each step, from the time-curve file.
std::vector<double> HeadStresses(const std::string& folder)
{
    std::ifstream in(folder + "/m_time_HEAD_DEFORMATION.tec");
    std::vector<double> values;
    std::string line;
    while (std::getline(in, line))
    {
        double time = 0.0, stress = 0.0;
        if (std::sscanf(line.c_str(), "%lf %lf", &time, &stress) == 2) values.push_back(stress);
    }
    return values;
}

// The band's yield function |t1| + c t0 - J of a discontinuity element at its
// stored stresses: t the traction on the band of the element's mean stress
// (the Gauss sum over the area).
double BandYieldFunction(process::CNQProcessDeformation& p, long e)
{
    Mesh_Group::CElem& element = *p.mesh->element_list[static_cast<std::size_t>(e)];
    const ElementStressRecord& r = *all_element_deformation_values[static_cast<std::size_t>(e)];
    FiniteElement::CFiniteElementVec& fe = *p.fem_vec;
    element.quadratic = true;
    fe.LoadElementGeometry(element);
    double mean[4] = {0.0, 0.0, 0.0, 0.0};
    for (int g = 0; g < r.GaussPoints(); ++g)
    {
        const double w = fe.GetGaussData(g) / element.volume;
        for (int i = 0; i < 4; ++i) mean[i] += w * r.current_stress->At(i, g);
    }
    const double nx = std::cos(r.band_angles[0]), ny = std::sin(r.band_angles[0]);
    const double t0 = nx * nx * mean[0] + ny * ny * mean[1] + 2.0 * nx * ny * mean[3];
    const double t1 = nx * ny * (mean[1] - mean[0]) + (nx * nx - ny * ny) * mean[3];
    const CSolidProperties& s = *solid_properties[static_cast<std::size_t>(element.material_group)];
    const double alpha = s.friction_coefficient;
    const double c = alpha * std::sqrt(2.0 / (1.0 - 3.0 * alpha * alpha));
    return std::fabs(t1) + c * t0 - r.yield_traction;
}

// After the seeding the weak element computes as a discontinuity element
// and the band grows from it across the specimen to the top edge, through
// the crossing points each element's band gives the next; each band
// element's jump opens, its band traction stays on its softened yield
// traction (|f| < 1e-4 at the stored stresses), and the axial stress at the
// head falls step after step while the top keeps moving down.
TEST(LocalizationRun, BiaxialSpecimenBandGrowsAndSoftens)
{
    const int steps = 14;
    FlowModel model("", BiaxialSpecimen(2, 4, 1.0, 2.0, 1, steps, 0.004));
    model.RunDriver(
        [&](CSimulationDriver&)
        {
            process::CNQProcessDeformation& p = Deformation();
            ASSERT_EQ(localization_band_elements, (std::vector<long>{2, 4, 5, 7}));
            for (std::size_t k = 0; k < localization_band_elements.size(); ++k)
            {
                const long e = localization_band_elements[k];
                const ElementStressRecord& r = *all_element_deformation_values[static_cast<std::size_t>(e)];
                ASSERT_TRUE(r.localized && r.band_points) << e;
                EXPECT_GT(r.jump, 0.0) << e;
                EXPECT_LT(std::fabs(BandYieldFunction(p, e)), 1e-4) << e;
                if (k == 0) continue;
                const ElementStressRecord& before =
                    *all_element_deformation_values[static_cast<std::size_t>(localization_band_elements[k - 1])];
                for (int i = 0; i < 2; ++i)
                    EXPECT_NEAR(r.band_points->At(i, 0), before.band_points->At(i, 1), 1e-12) << e;
            }
            EXPECT_NEAR(all_element_deformation_values[7]->band_points->At(1, 1), 2.0, 1e-12);
            const std::vector<double> head = HeadStresses(model.Path());
            ASSERT_EQ(head.size(), static_cast<std::size_t>(steps + 1));
            for (int step = 1; step <= 9; ++step) EXPECT_LT(head[step], head[step - 1]) << step;
            EXPECT_GT(head[10], head[9]);
            for (int step = 13; step <= steps; ++step) EXPECT_GT(head[step], head[step - 1]) << step;
        });
}
}  // namespace
