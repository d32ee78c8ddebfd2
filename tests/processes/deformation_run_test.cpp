// Whole deformation models against their exact answers: elastic
// compression, a column under its own weight (with its node stresses in
// the Tecplot point file), the Newton iteration of an elastic model.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>

#include "deformation_model_support.h"
#include "fem/deformation_element.h"
#include "fem/element_stress_record.h"
#include "processes/deformation_process.h"

namespace
{
using namespace deformation_model;
using pmx_test::FlowModel;

// An elastic model without density, one linear step, with the mesh,
// geometry and conditions given.
std::map<std::string, std::string> ElasticModel(const std::string& mesh,
                                                const std::string& geometry,
                                                const std::string& conditions)
{
    return Files({{"pcs", Process("DEFORMATION")},
                  {"msh", mesh},
                  {"gli", geometry},
                  {"bc", conditions},
                  {"msp", Solid()},
                  {"mmp", Medium()},
                  {"num", Numerics("DEFORMATION")},
                  {"tim", TimeSteps("DEFORMATION", 1, 1.0)}});
}

// Elastic compression by a prescribed displacement of the top, one linear
// step: a plane-strain column on rollers is compressed in the constrained
// modulus, sigma_yy = (lambda + 2 G) eps, sigma_xx = sigma_zz = lambda eps;
// a hexahedral column held only on x = 0, y = 0, z = 0 is in uniaxial
// stress, sigma_zz = E eps and nothing else. Exact at every Gauss point and
// node (a constant strain is reproduced by the element).
TEST(DeformationRun, ElasticCompression)
{
    const double eps = -1e-3;
    {
        SCOPED_TRACE("plane strain, 4 quadrilaterals");
        const double H = 4.0;
        FlowModel model(
            "", ElasticModel(QuadMesh(1, 4, 1.0, H), RectangleGeometry(1.0, H),
                             Rollers("DEFORMATION") +
                                 Fixed("DEFORMATION", "DISPLACEMENT_Y1", "POLYLINE TOP", eps * H)));
        model.RunDriver(
            [&](CSimulationDriver&)
            {
                process::CNQProcessDeformation& p = Deformation();
                const double tolerance = 1e-9 * kConstrained * std::fabs(eps);
                const double expected[4] = {kLambda * eps, kConstrained * eps, kLambda * eps, 0.0};
                int points = 0;
                ForEachGaussPoint(p,
                                  [&](const ElementStressRecord& r, int g, double, double, double)
                                  {
                                      ++points;
                                      for (int k = 0; k < 4; ++k)
                                          EXPECT_NEAR(r.current_stress->At(k, g), expected[k],
                                                      tolerance);
                                  });
                EXPECT_EQ(points, 4 * 9);
                const char* names[4] = {"STRESS_XX", "STRESS_YY", "STRESS_ZZ", "STRESS_XY"};
                for (long n = 0; n < p.mesh->corner_node_count; ++n)
                    for (int k = 0; k < 4; ++k)
                        EXPECT_NEAR(Value(p, names[k], n), expected[k], tolerance) << n;
            });
        // The linear step: one solve, no Newton table.
        const ProgramResult r = model.RunProgram();
        ASSERT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(Count(r.output, "Linear solver:\n"), 1u) << r.output;
        EXPECT_EQ(Count(r.output, "Newton-Raphson"), 0u) << r.output;
        EXPECT_EQ(Count(r.output, "*** Step "), 0u) << r.output;
    }
    {
        SCOPED_TRACE("uniaxial stress, 1 x 1 x 2 hexahedra");
        const double H = 2.0;
        FlowModel model(
            "", ElasticModel(HexMesh(1, 1, 2, 1.0, 1.0, H), BoxGeometry(1.0, 1.0, H),
                             Fixed("DEFORMATION", "DISPLACEMENT_X1", "SURFACE X0") +
                                 Fixed("DEFORMATION", "DISPLACEMENT_Y1", "SURFACE Y0") +
                                 Fixed("DEFORMATION", "DISPLACEMENT_Z1", "SURFACE Z0") +
                                 Fixed("DEFORMATION", "DISPLACEMENT_Z1", "SURFACE Z1", eps * H)));
        model.RunDriver(
            [&](CSimulationDriver&)
            {
                process::CNQProcessDeformation& p = Deformation();
                const double scale = kE * std::fabs(eps);
                int points = 0;
                ForEachGaussPoint(p,
                                  [&](const ElementStressRecord& r, int g, double, double, double)
                                  {
                                      ++points;
                                      for (int k = 0; k < 6; ++k)
                                          EXPECT_NEAR(r.current_stress->At(k, g),
                                                      k == 2 ? kE * eps : 0.0, 1e-10 * scale)
                                              << "component " << k;
                                  });
                EXPECT_EQ(points, 2 * 27);
                for (long n = 0; n < p.mesh->corner_node_count; ++n)
                {
                    EXPECT_NEAR(Value(p, "STRESS_ZZ", n), kE * eps, 1e-10 * scale);
                    EXPECT_NEAR(Value(p, "STRESS_XX", n), 0.0, 1e-10 * scale);
                    EXPECT_NEAR(Value(p, "STRESS_YZ", n), 0.0, 1e-10 * scale);
                }
            });
    }
}

// The mesh text with every quadrilateral a b c d cut into the triangles
// a b c and a c d.
std::string Triangles(const std::string& mesh)
{
    std::istringstream in(mesh);
    std::string line, out, elements;
    int count = 0;
    bool in_elements = false;
    while (std::getline(in, line))
    {
        if (line == "$ELEMENTS")
        {
            in_elements = true;
            std::getline(in, line);  // the count
            continue;
        }
        if (!in_elements)
        {
            out += line + "\n";
            continue;
        }
        std::istringstream words(line);
        std::string id, group, type;
        long a, b, c, d;
        if (!(words >> id >> group >> type >> a >> b >> c >> d))
        {
            out += "$ELEMENTS\n" + std::to_string(count) + "\n" + elements + line + "\n";
            in_elements = false;
            continue;
        }
        for (const std::array<long, 3>& t : {std::array<long, 3>{a, b, c}, {a, c, d}})
            elements += std::to_string(count++) + " " + group + " tri " + std::to_string(t[0]) +
                        " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + "\n";
    }
    return out;
}

// The files of the gravity column: 1 x H in rows of quadrilaterals, rollers
// on the sides and the bottom, solid density rho, a time curve at its base.
std::map<std::string, std::string> GravityColumn(int rows, const std::string& solid_extra,
                                                 const std::string& numerics_extra = "",
                                                 double E = kE)
{
    const double H = 10.0;
    std::string solid = "#SOLID_PROPERTIES\n$ELASTICITY\nPOISSION " + Text(kNu) +
                        "\nYOUNGS_MODULUS\n1 " + Text(E) + "\n$DENSITY\n1 2000\n" + solid_extra;
    return Files({{"pcs", Process("DEFORMATION")},
                  {"msh", QuadMesh(1, rows, 1.0, H)},
                  {"gli", RectangleGeometry(1.0, H)},
                  {"bc", Rollers("DEFORMATION")},
                  {"msp", solid},
                  {"mmp", Medium()},
                  {"num", Numerics("DEFORMATION", numerics_extra)},
                  {"out",
                   "#OUTPUT\n$NOD_VALUES\nDISPLACEMENT_Y1\n$GEO_TYPE\nPOINT BASE\n$PCS_TYPE\n"
                   "DEFORMATION\n"},
                  {"tim", TimeSteps("DEFORMATION", 1, 1.0)}});
}

// A column under its own weight on rollers: sigma_yy = -rho g (H - y),
// sigma_xx = sigma_zz = nu / (1 - nu) sigma_yy at every Gauss point, and the
// top settles by rho g H^2 / (2 (lambda + 2 G)) = 0.08175 m (quadratic
// elements hold the linear stress and the quadratic displacement exactly).
// The same model in MPa gives the same settlement and the stresses scaled;
// as a cylinder (axisymmetric, radius 1) the same, with the hoop stress
// equal to the radial one (the element keeps the hoop stress in row 1 and
// the axial stress in row 2); and on quadratic triangles.
TEST(DeformationRun, GravityColumn)
{
    const double H = 10.0, rho = 2000.0, g = 9.81;
    struct Case
    {
        const char* name;
        std::string solid_extra;
        double E;
        double unit;        // Pa per stress unit
        bool axisymmetric;  // x the radius
        bool triangles;     // each quadrilateral cut into two
    };
    const Case cases[] = {{"Pa", "", kE, 1.0, false, false},
                          {"MPa", "$STRESS_UNIT\nMegaPascal\n", kE * 1e-6, 1e6, false, false},
                          {"axisymmetric", "", kE, 1.0, true, false},
                          {"triangles", "", kE, 1.0, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> files = GravityColumn(10, c.solid_extra, "", c.E);
        if (c.axisymmetric) files["m.msh"].insert(files["m.msh"].find("$NODES"), "$AXISYMMETRY\n");
        if (c.triangles) files["m.msh"] = Triangles(files["m.msh"]);
        FlowModel model("", files);
        model.RunDriver(
            [&](CSimulationDriver&)
            {
                process::CNQProcessDeformation& p = Deformation();
                EXPECT_EQ(p.mesh->element_list.size(), c.triangles ? 20u : 10u);
                const double settlement = rho * g * H * H / (2 * kConstrained);
                EXPECT_NEAR(settlement, 0.08175, 1e-12);
                EXPECT_NEAR(Value(p, "DISPLACEMENT_Y1", NodeAt(*p.mesh, 0, H)), -settlement,
                            1e-9 * settlement);
                EXPECT_NEAR(Value(p, "DISPLACEMENT_Y1", NodeAt(*p.mesh, 1, H)), -settlement,
                            1e-9 * settlement);
                const double scale = rho * g * H / c.unit;
                ForEachGaussPoint(p,
                                  [&](const ElementStressRecord& r, int k, double, double y, double)
                                  {
                                      const double syy = -rho * g * (H - y) / c.unit;
                                      // The rows of an axisymmetric element: rr, hoop,
                                      // axial (y), ry.
                                      const int axial = c.axisymmetric ? 2 : 1;
                                      const int third = c.axisymmetric ? 1 : 2;
                                      EXPECT_NEAR(r.current_stress->At(axial, k), syy, 1e-9 * scale)
                                          << y;
                                      EXPECT_NEAR(r.current_stress->At(0, k), kNu / (1 - kNu) * syy,
                                                  1e-9 * scale);
                                      EXPECT_NEAR(r.current_stress->At(third, k),
                                                  kNu / (1 - kNu) * syy, 1e-9 * scale);
                                      EXPECT_NEAR(r.current_stress->At(3, k), 0.0, 1e-9 * scale);
                                  });
            });
    }
}

// With a domain file (two domains of five rows each) the column under its
// weight and a load q on its top gives the exact answer: the deformation process assembles its
// whole system (it has no assembly by domains).
TEST(DeformationRun, GravityColumnWithDomains)
{
    const double H = 10.0, rho = 2000.0, g = 9.81;
    std::map<std::string, std::string> files = GravityColumn(10, "");
    files["m.ddc"] = RowDomains(2, 5);
    const double q = 1e4;
    files["m.st"] = Block("SOURCE_TERM", "DEFORMATION", "DISPLACEMENT_Y1", "POLYLINE TOP",
                          "CONSTANT_NEUMANN " + Text(-q)) +
                    "#STOP\n";
    FlowModel model("", files);
    const ProgramResult r = model.RunProgram();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("DOMRead: 2 domains"), std::string::npos);
    model.RunDriver(
        [&](CSimulationDriver&)
        {
            const CNQProcess& p = Deformation();
            const double settlement = (rho * g * H * H / 2 + q * H) / kConstrained;
            for (double x : {0.0, 1.0})
                EXPECT_NEAR(Value(p, "DISPLACEMENT_Y1", NodeAt(*p.mesh, x, H)), -settlement,
                            1e-9 * settlement);
            EXPECT_NEAR(Value(p, "STRESS_YY", NodeAt(*p.mesh, 0, 0)), -rho * g * H - q,
                        1e-9 * rho * g * H);
        });
}

// The point file of the gravity column at its base carries the invariants
// of the node stresses: p = (1 + 2 nu / (1 - nu)) / 3 rho g H = 5/9 rho g H
// and q = (1 - nu / (1 - nu)) rho g H = 2/3 rho g H; the strain has only its
// yy part, eps = -rho g H / (lambda + 2 G), whose deviator (2/3, -1/3,
// -1/3) eps gives sqrt(3/2 d:d) = |eps|.
TEST(DeformationRun, GravityColumnPointFile)
{
    const double H = 10.0, rho = 2000.0, g = 9.81;
    FlowModel model("", GravityColumn(10, ""));
    const ProgramResult r = model.RunProgram();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string text = pmx_test::ReadFile(model.Path() + "/m_time_BASE_DEFORMATION.tec");
    pmx_test::ExpectInOrder(text,
                            {" TITLE = \"Time curves in points\"\n",
                             " VARIABLES = \"TIME \"  \"DISPLACEMENT_Y1\"  p_(1st_Invariant)  "
                             "q_(2nd_Invariant)   Effective_Strain\n",
                             " ZONE T=\"POINT=POINTBASE\"\n"});
    // The row of step 1: time, u_y, p, q and the effective strain.
    const std::size_t row = text.find("\n1");
    ASSERT_NE(row, std::string::npos) << text;
    std::istringstream values(text.substr(row + 1));
    double time = 0, uy = 1, p = 0, q = 0, strain = 0;
    values >> time >> uy >> p >> q >> strain;
    EXPECT_EQ(time, 1.0);
    EXPECT_NEAR(uy, 0.0, 1e-15);
    EXPECT_NEAR(p, 5.0 / 9.0 * rho * g * H, 1e-9 * rho * g * H);
    EXPECT_NEAR(q, 2.0 / 3.0 * rho * g * H, 1e-9 * rho * g * H);
    const double eps = rho * g * H / kConstrained;
    EXPECT_NEAR(strain, eps, 1e-9 * eps);
}

// An elastic model under NEWTON: the second Newton step finds the residual
// gone and ends without another increment, with the linear step's answer.
TEST(DeformationRun, ElasticNewtonEndsAfterTwoSteps)
{
    const double H = 10.0, rho = 2000.0, g = 9.81;
    FlowModel model("", GravityColumn(10, "", "$NON_LINEAR_SOLVER\nNEWTON 1e-6 1e-10 10 0.0\n"));
    const ProgramResult r = model.RunProgram();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(Count(r.output, "*** Newton-Raphson steps: "), 2u) << r.output;
    pmx_test::ExpectInOrder(r.output,
                            {"*** Step 1 of the total loading steps 1\n", "    Load factor: 1\n",
                             "*** Newton-Raphson steps: 1\n", "*** Newton-Raphson steps: 2\n",
                             "Newton-Raphson (DM) terminated\n"});
    model.RunDriver(
        [&](CSimulationDriver&)
        {
            const CNQProcess& p = Deformation();
            const double settlement = rho * g * H * H / (2 * kConstrained);
            EXPECT_NEAR(Value(p, "DISPLACEMENT_Y1", NodeAt(*p.mesh, 0, H)), -settlement,
                        1e-9 * settlement);
        });
}
}  // namespace
