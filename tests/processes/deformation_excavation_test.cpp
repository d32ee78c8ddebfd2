// Excavation: a gravity column whose upper part is removed by an EXCAVATION
// source term, and the elements of a solid whose $EXCAVATION curve falls
// below 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "conditions/nodal_source_value.h"
#include "deformation_model_support.h"
#include "fem/deformation_element.h"
#include "fem/element_stress_record.h"
#include "materials/solid_properties.h"
#include "mesh/node.h"
#include "processes/deformation_process.h"

namespace
{
using namespace deformation_model;
using pmx_test::FlowModel;

constexpr double kH = 10.0, kRho = 2000.0, kG = 9.81;

double Uy(const CNQProcess& p, long n)
{
    return p.FetchNodeValue(n, p.GetNodeValueIndex("DISPLACEMENT_Y1") + 1);
}

// The column of 10 rows of 1 m: rows 8 and 9 (y above 8) form material
// group 1, the rest group 0; the interface y = 8 is the polyline INTERFACE.
std::map<std::string, std::string> TwoGroupColumn(const std::string& process_lines,
                                                  const std::string& upper_solid_extra = "",
                                                  const std::string& st = "", int steps = 1)
{
    const std::string solid = Solid("$DENSITY\n1 2000\n");
    return Files({{"pcs", Process("DEFORMATION\n" + process_lines)},
                  {"msh", QuadMesh(1, 10, 1.0, kH, [](int row) { return row >= 8 ? 1 : 0; })},
                  {"gli", RectangleGeometry(1.0, kH, {{"INTERFACE", 8.0}})},
                  {"bc", Rollers("DEFORMATION")},
                  {"st", st},
                  {"msp", solid + solid + upper_solid_extra},
                  {"mmp", Medium() + Medium()},
                  {"num", Numerics("DEFORMATION")},
                  {"tim", TimeSteps("DEFORMATION", steps, 1.0)}});
}

const std::string kExcavationTerm =
    "#SOURCE_TERM\n$PCS_TYPE\nDEFORMATION\n$PRIMARY_VARIABLE\nEXCAVATION\n$GEO_TYPE\nPOLYLINE "
    "INTERFACE\nMAT_GROUP 1\n$DIS_TYPE\nCONSTANT 0\n";

// The check of the excavated column after its first step: the remaining
// column (H_r = 8) carries the weight of its own height, its top has risen
// by rho g h H_r / (lambda + 2 G) = 0.02616 m (h = 2), the removed nodes
// keep their (zeroed) displacement.
void CheckExcavatedColumn()
{
    process::CNQProcessDeformation& p = Deformation();
    const double h = 2.0, Hr = 8.0;
    const double rise = kRho * kG * h * Hr / kConstrained;
    EXPECT_NEAR(rise, 0.02616, 1e-12);
    EXPECT_NEAR(Uy(p, NodeAt(*p.mesh, 0, Hr)), rise, 1e-9 * rise);
    EXPECT_NEAR(Uy(p, NodeAt(*p.mesh, 1, Hr)), rise, 1e-9 * rise);
    EXPECT_EQ(Uy(p, NodeAt(*p.mesh, 0, kH)), 0.0);
    EXPECT_EQ(Uy(p, NodeAt(*p.mesh, 1, 9.0)), 0.0);
    for (std::size_t e = 0; e < p.mesh->element_list.size(); ++e)
    {
        Mesh_Group::CElem& element = *p.mesh->element_list[e];
        EXPECT_EQ(element.mark, element.material_group == 0) << e;
        if (!element.mark) continue;
        element.quadratic = true;
        p.fem_vec->LoadElementGeometry(element);
        const ElementStressRecord& r = *all_element_deformation_values[e];
        for (int g = 0; g < r.GaussPoints(); ++g)
        {
            p.fem_vec->GetGaussData(g);
            p.fem_vec->EvaluateShapeFunctions(2);
            double x, y, z;
            p.fem_vec->GaussPointRealCoordinates(x, y, z);
            const double syy = -kRho * kG * (Hr - y);
            EXPECT_NEAR(r.current_stress->At(1, g), syy, 1e-9 * kRho * kG * kH) << y;
            EXPECT_NEAR(r.current_stress->At(0, g), kNu / (1 - kNu) * syy, 1e-9 * kRho * kG * kH);
        }
    }
}

TEST(Excavation, RemovedGroupReleasesItsWeight)
{
    FlowModel model("", TwoGroupColumn("$NUM_TYPE\nEXCAVATION\n", "", kExcavationTerm));
    model.RunDriver(
        [&](CSimulationDriver&)
        {
            CheckExcavatedColumn();
            EXPECT_EQ(deformation_stage_code, 1);
            EXPECT_FALSE(body_force_active);
        });
    const ProgramResult r = model.RunProgram();
    EXPECT_EQ(r.exit_code, 0);
    pmx_test::ExpectInOrder(
        r.output, {"\n ***Excavation simulation: 1. Establish initial stress profile...\n",
                   "\n    ->Process: 1, DEFORMATION\n",
                   "\n ***Excavation simulation: 2. Excavating...\n", "Time step: 1|"});
}

// The same with a domain file: the excavated column in two domains (rows 0
// to 4, rows 5 to 9) gives the same answer.
TEST(Excavation, WithDomains)
{
    std::map<std::string, std::string> files =
        TwoGroupColumn("$NUM_TYPE\nEXCAVATION\n", "", kExcavationTerm);
    files["m.ddc"] = RowDomains(2, 5);
    FlowModel model("", files);
    model.RunDriver([&](CSimulationDriver&) { CheckExcavatedColumn(); });
}

// With the initial stresses of a stress file ($RELOAD 2) the gravity step is
// skipped and the same release follows. The file comes from a gravity run
// of the same column.
TEST(Excavation, InitialStressesFromTheStressFile)
{
    FlowModel gravity("", TwoGroupColumn("$RELOAD\n1\n"));
    gravity.RunDriver([](CSimulationDriver&) {});
    const std::string stresses = pmx_test::ReadFile(gravity.Path() + "/m.sts");
    ASSERT_FALSE(stresses.empty());

    std::map<std::string, std::string> files =
        TwoGroupColumn("$NUM_TYPE\nEXCAVATION\n$RELOAD\n2\n", "", kExcavationTerm);
    files["m.sts"] = stresses;
    FlowModel model("", files);
    model.RunDriver([&](CSimulationDriver&) { CheckExcavatedColumn(); });
    const ProgramResult r = model.RunProgram();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output.find("1. Establish initial stress profile"), std::string::npos);
    EXPECT_NE(r.output.find("\n ***Excavation simulation: 2. Excavating...\n"), std::string::npos);
}

// Where the excavation begins: only a $NUM_TYPE beginning with
// "EXCAVATION" excavates; two terms for one group give that group once,
// and the forces reach the nodes of both geometries, one record per
// equation; a point adds no node.
TEST(Excavation, TermsAndGroups)
{
    {
        SCOPED_TRACE("FEM_EXCAVATION");
        FlowModel model("", TwoGroupColumn("$NUM_TYPE\nFEM_EXCAVATION\n", "", kExcavationTerm));
        const ProgramResult r = model.RunProgram();
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.output.find("Excavation simulation"), std::string::npos);
    }
    {
        SCOPED_TRACE("two terms");
        const std::string point_term =
            "#SOURCE_TERM\n$PCS_TYPE\nDEFORMATION\n$PRIMARY_VARIABLE\nEXCAVATION\n$GEO_TYPE\nPOINT "
            "HEAD\nMAT_GROUP 1\n$DIS_TYPE\nCONSTANT 0\n";
        const std::string other_polyline =
            "#SOURCE_TERM\n$PCS_TYPE\nDEFORMATION\n$PRIMARY_VARIABLE\nEXCAVATION\n$GEO_TYPE\n"
            "POLYLINE TOP\nMAT_GROUP 1\n$DIS_TYPE\nCONSTANT 0\n";
        FlowModel model("", TwoGroupColumn("$NUM_TYPE\nEXCAVATION\n", "",
                                           kExcavationTerm + point_term + other_polyline));
        model.SetUpDriver(
            [&](CSimulationDriver&, const std::string&)
            {
                process::CNQProcessDeformation& p = Deformation();
                EXPECT_EQ(p.deactivated_subdomains, std::vector<int>{1});
                // The interface and the top: 3 nodes each, 2 components.
                ASSERT_EQ(p.st_nodes.size(), 12u);
                std::vector<long> rows;
                for (const auto& record : p.st_nodes) rows.push_back(record->msh_node_number);
                std::sort(rows.begin(), rows.end());
                EXPECT_EQ(std::unique(rows.begin(), rows.end()), rows.end());
                // The forces of the interface sum to the weight of the removed
                // part (rho g h per metre of width), upwards.
                double up = 0.0, top = 0.0;
                const long N = p.mesh->total_node_count;
                for (const auto& record : p.st_nodes)
                {
                    if (record->msh_node_number < N) continue;
                    const double y = p.mesh->node_list[record->geo_node_number]->y;
                    (y < 9.0 ? up : top) += record->node_value;
                }
                EXPECT_NEAR(up, kRho * kG * 2.0, 1e-9 * kRho * kG);
                EXPECT_NEAR(top, 0.0, 1e-9 * kRho * kG);
            });
    }
    {
        SCOPED_TRACE("no element of the group");
        std::string term = kExcavationTerm;
        term.replace(term.find("MAT_GROUP 1"), 11, "MAT_GROUP 7");
        FlowModel model("", TwoGroupColumn("$NUM_TYPE\nEXCAVATION\n", "", term));
        const ProgramResult r = model.RunProgram();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(
            r.output.find("No element specified for excavation. Please check data in .st file \n"),
            std::string::npos);
    }
}

// A solid whose $EXCAVATION curve falls below 1 (after t = 1.5) has its
// elements switched off after the step that sees it and out of the nodes'
// element lists.
TEST(Excavation, ByTheSolidsCurve)
{
    std::map<std::string, std::string> files = TwoGroupColumn("", "$EXCAVATION\n1\n", "", 3);
    files["m.nqd"] = "#CURVE\n0 1\n1.5 1\n1.6 0\n10 0\n#STOP\n";
    FlowModel model("", files);
    model.RunDriver(
        [&](CSimulationDriver&)
        {
            process::CNQProcessDeformation& p = Deformation();
            for (const auto& element : p.mesh->element_list)
                EXPECT_EQ(element->mark, element->material_group == 0);
            const Mesh_Group::CNode& node = *p.mesh->node_list[NodeAt(*p.mesh, 0, 8.0)];
            EXPECT_EQ(node.connected_elements, std::vector<long>{7});
            EXPECT_TRUE(solid_properties[1]->excavated);
        });
}
}  // namespace
