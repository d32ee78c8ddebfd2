// The node records that the source terms give the processes of the square
// model (nodes 3j + i at x = i, y = j): placement on points, polylines,
// surfaces and the domain, and the source-term file of $ST_RHS.
#include <cmath>

#include "conditions/source_term.h"
#include "conditions_test_support.h"
#include "solvers/linear_solver_record.h"

namespace
{
using conditions_test::Block;
using conditions_test::ConditionTest;

const std::string kLiquid = " $PCS_TYPE\n  LIQUID_FLOW\n $PRIMARY_VARIABLE\n  PRESSURE1\n";

std::string Term(const std::string& geometry, const std::string& distribution,
                 const std::string& more = "", const std::string& process = kLiquid)
{
    return Block("SOURCE_TERM", process + " $GEO_TYPE\n  " + geometry + "\n $DIS_TYPE\n  " +
                                    distribution + "\n" + more);
}

struct Expected
{
    long node;
    double value;
    double area = 0.0;
};

class STNodeValues : public ConditionTest
{
protected:
    // Sets the model up with the source terms.
    void RunWith(const std::string& st)
    {
        Write("m.st", st + "#STOP\n");
        Run();
        ASSERT_EQ(process_list.size(), 2u) << output_ << errors_;
    }
    // The records of term k in the process, in placement order.
    std::vector<const CNodalSourceValue*> RecordsOf(const CNQProcess& process, std::size_t k)
    {
        std::vector<const CNodalSourceValue*> records;
        EXPECT_EQ(process.st_nodes.size(), process.st_node_terms.size());
        for (std::size_t i = 0; i < process.st_nodes.size(); ++i)
            if (process.st_node_terms[i] == source_terms.at(k).get())
                records.push_back(process.st_nodes[i].get());
        return records;
    }
    void ExpectRecords(std::size_t k, const std::vector<Expected>& expected,
                       std::size_t process = 0)
    {
        const std::vector<const CNodalSourceValue*> records = RecordsOf(Process(process), k);
        const CSourceTerm& term = *source_terms.at(k);
        SCOPED_TRACE("term " + std::to_string(k) + " " + DistributionTypeName(term.GetDisType()));
        ASSERT_EQ(records.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            const CNodalSourceValue& r = *records[i];
            SCOPED_TRACE("record " + std::to_string(i));
            EXPECT_EQ(r.geo_node_number, expected[i].node);
            EXPECT_EQ(r.msh_node_number, expected[i].node);  // one variable: no shift
            // Sums of a few shares: rounding only.
            EXPECT_NEAR(r.node_value, expected[i].value, 1e-14);
            EXPECT_NEAR(r.node_area, expected[i].area, 1e-14);
            EXPECT_EQ(r.CurveIndex, term.CurveIndex);
            EXPECT_EQ(r.distribution_type, term.GetDisType());
            EXPECT_EQ(r.msh_node_number_conditional, -1);
        }
    }
};

// LEFT runs from (0, 2) down to (0, 0): nodes 6, 3, 0, edges of length 1.
// RIGHT runs from (2, 0) up to (2, 2): nodes 2, 5, 8.
TEST_F(STNodeValues, Polylines)
{
    RunWith(Term("POLYLINE LEFT", "CONSTANT_NEUMANN 1.0", " $TIM_TYPE\n  CURVE 1\n") +
            Term("POLYLINE LEFT", "CONSTANT 4.0") + Term("POLYLINE LEFT", "CONSTANT_GEO 6.0") +
            // Density y / 2 along RIGHT, its points listed upper end first.
            Term("POLYLINE RIGHT", "LINEAR_NEUMANN 2\n  2 1.0\n  1 0.0") +
            Term("POLYLINE RIGHT", "LINEAR 2\n  2 10.0\n  1 0.0") +
            Term("POLYLINE LEFT", "GREEN_AMPT 2.0\n  0.1 1e-5 1e-4 0.3") +
            Term("POLYLINE LEFT", "ANALYTICAL 0 1e-9 0.3 0.5 0 0 10 1 1.0") +
            Term("POLYLINE LEFT", "CRITICALDEPTH 3.0\n  0.01"));
    ExpectRecords(0, {{6, 0.5}, {3, 1.0}, {0, 0.5}});
    ExpectRecords(1, {{6, 4.0}, {3, 4.0}, {0, 4.0}});
    ExpectRecords(2, {{6, 2.0}, {3, 2.0}, {0, 2.0}});
    // The integrals of y/2 times each node's hat: 1/12, 1/2, 5/12 (sum 1).
    ExpectRecords(3, {{2, 1.0 / 12.0}, {5, 0.5}, {8, 5.0 / 12.0}});
    // Nodal values; a given 0 counts as 1e-20.
    ExpectRecords(4, {{2, 1e-20}, {5, 5.0}, {8, 10.0}});
    ExpectRecords(5, {{6, 1.0}, {3, 2.0}, {0, 1.0}});
    // Length shares for the evaluation during assembly.
    ExpectRecords(6, {{6, 0.5, 0.5}, {3, 1.0, 1.0}, {0, 0.5, 0.5}});
    ExpectRecords(7, {{6, 0.5, 0.5}, {3, 1.0, 1.0}, {0, 0.5, 0.5}});
    EXPECT_TRUE(Process(1).st_nodes.empty());
    EXPECT_TRUE(source_term_groups.size() >= 2u);
}

// A point source goes to the nearest node; the depth-dependent kinds carry
// the weight 1.
TEST_F(STNodeValues, Points)
{
    RunWith(Term("POINT CENTRE", "CONSTANT 2.5", " $FCT_TYPE\n  RAMP\n") +
            Term("POINT CENTRE", "NORMALDEPTH 2.0\n  0.001 0.02") +
            Term("POINT CENTRE", "GREEN_AMPT 1.0\n  0.1 1e-5 1e-4 0.3") +
            Term("POINT CENTRE", "CONSTANT -1.0", "", " $PCS_TYPE\n  HEAT_TRANSPORT\n "
                                                      "$PRIMARY_VARIABLE\n  TEMPERATURE1\n"));
    ExpectRecords(0, {{4, 2.5}});
    ExpectRecords(1, {{4, 2.0, 1.0}});
    ExpectRecords(2, {{4, 1.0, 1.0}});
    ExpectRecords(3, {{4, -1.0}}, 1);
    // The group of the pressure takes the function of its terms.
    const CSourceTermGroup* group = FindSourceTermGroup("LIQUID_FLOW", "PRESSURE1");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->fct_name, "RAMP");
    EXPECT_EQ(group->mesh, Process(0).mesh);
}

// Surfaces of a 2-D mesh: area densities over the elements (each unit
// quadrilateral a quarter to each corner); a LINEAR_NEUMANN term takes its
// own point values onto the nodes before it is integrated.
TEST_F(STNodeValues, SurfacesOfAPlaneMesh)
{
    RunWith(Term("SURFACE SQUARE", "CONSTANT_NEUMANN 1.0") +
            Term("SURFACE SQUARE", "LINEAR_NEUMANN 4\n  0 2.0\n  1 2.0\n  2 2.0\n  3 2.0") +
            Term("SURFACE SQUARE", "CONSTANT 3.0"));
    const std::vector<Expected> shares = {{0, 0.25}, {1, 0.5}, {2, 0.25}, {3, 0.5}, {4, 1.0},
                                          {5, 0.5},  {6, 0.25}, {7, 0.5}, {8, 0.25}};
    std::vector<long> order;
    for (const CNodalSourceValue* r : RecordsOf(Process(0), 0))
        order.push_back(r->geo_node_number);
    // The records follow the order in which the surface search lists the
    // nodes; compare node by node.
    auto reorder = [&](double factor)
    {
        std::vector<Expected> e;
        for (long node : order)
            e.push_back({node, factor * shares[static_cast<std::size_t>(node)].value});
        return e;
    };
    ASSERT_EQ(order.size(), 9u);
    ExpectRecords(0, reorder(1.0));
    ExpectRecords(1, reorder(2.0));
    std::vector<Expected> constant;
    for (long node : order)
        constant.push_back({node, 3.0});
    ExpectRecords(2, constant);
}

// The top of two unit cubes side by side (area 2) as a surface of a 3-D
// mesh: the face integrals give a quarter of each face to its corners. A
// GREEN_AMPT term integrates its own value; a LINEAR_NEUMANN term its
// point values taken onto the nodes.
TEST_F(STNodeValues, SurfaceOfASolidMesh)
{
    Write("m.msh", "#FEM_MSH\n$NODES\n12\n"
                   "0 0 0 0\n1 1 0 0\n2 2 0 0\n3 0 1 0\n4 1 1 0\n5 2 1 0\n"
                   "6 0 0 1\n7 1 0 1\n8 2 0 1\n9 0 1 1\n10 1 1 1\n11 2 1 1\n"
                   "$ELEMENTS\n2\n0 0 hex 0 1 4 3 6 7 10 9\n1 0 hex 1 2 5 4 7 8 11 10\n#STOP\n");
    Write("m.gli", "#POINTS\n0 0 0 1\n1 2 0 1\n2 2 1 1\n3 0 1 1\n"
                   "#POLYLINE\n$NAME\nTOPLINE\n$POINTS\n0\n1\n2\n3\n0\n"
                   "#SURFACE\n$NAME\nTOP\n$TYPE\n0\n$POLYLINES\nTOPLINE\n#STOP\n");
    Write("m.bc", "#STOP\n");
    Write("m.ic", "#STOP\n");
    RunWith(Term("SURFACE TOP", "CONSTANT_NEUMANN 2.0") +
            Term("SURFACE TOP", "GREEN_AMPT 2.0\n  0.1 1e-5 1e-4 0.3") +
            Term("SURFACE TOP", "LINEAR_NEUMANN 4\n  0 2.0\n  1 2.0\n  2 2.0\n  3 2.0"));
    std::vector<Expected> shares;
    for (const CNodalSourceValue* r : RecordsOf(Process(0), 0))
    {
        const long x = r->geo_node_number % 3;
        shares.push_back({r->geo_node_number, x == 1 ? 1.0 : 0.5});
    }
    ASSERT_EQ(shares.size(), 6u);
    for (std::size_t k = 0; k < 3; ++k)
        ExpectRecords(k, shares);
}

// The domain: every corner node, with the value 0 (the evaluation gives
// the values, with a warning for a term whose value would be lost); an
// analytical term only the nodes of its material group.
TEST_F(STNodeValues, Domain)
{
    RunWith(Term("DOMAIN", "CONSTANT 5.0") +
            Term("DOMAIN", "ANALYTICAL 1 1e-9 0.3 0.5 0 0 10 1 1.0") + Term("VOLUME BLOCK", "CONSTANT 1.0"));
    ExpectRecords(0, {{0, 0}, {1, 0}, {4, 0}, {3, 0}, {2, 0}, {5, 0}, {7, 0}, {6, 0}, {8, 0}});
    ExpectRecords(1, {{3, 0}, {4, 0}, {7, 0}, {6, 0}, {5, 0}, {8, 0}});
    ExpectRecords(2, {});
    // The constant value is not placed, and the user is told.
    EXPECT_NE(output_.find("Warning in CSourceTermGroup::SetDomain - the CONSTANT source term of"),
              std::string::npos)
        << output_;
    EXPECT_EQ(output_.find("SetDomain - the ANALYTICAL"), std::string::npos);
}

// A coupled term pairs each node with the nearest node of the coupled
// process's mesh (here the same mesh).
TEST_F(STNodeValues, CoupledTerm)
{
    RunWith(Block("SOURCE_TERM", kLiquid +
                                     " $GEO_TYPE\n  POLYLINE LEFT\n $DIS_TYPE_CONDITION\n"
                                     "  CONSTANT 1.0\n  PCS HEAT_TRANSPORT\n  TEMPERATURE1\n"
                                     "  1e-3 0.01\n"));
    const std::vector<const CNodalSourceValue*> records = RecordsOf(Process(0), 0);
    ASSERT_EQ(records.size(), 3u);
    for (const CNodalSourceValue* r : records)
        EXPECT_EQ(r->msh_node_number_conditional, r->geo_node_number);
}

// Terms that no placement rule covers end the model's set-up.
TEST_F(STNodeValues, TermsThatCannotBePlacedEndTheRun)
{
    Write("m.st", Term("SURFACE SQUARE", "NORMALDEPTH 2.0\n  0.001 0.02") + "#STOP\n");
    PMX_EXPECT_FATAL(CSimulationDriver driver(&base_), "Error in CSourceTermGroup::Set: the NORMALDEPTH source term of "
                            "LIQUID_FLOW PRESSURE1 on SURFACE \"SQUARE\" cannot be placed");
    Write("m.st", Term("DOMAIN", "CRITICALDEPTH 2.0\n  0.02") + "#STOP\n");
    PMX_EXPECT_FATAL(CSimulationDriver driver(&base_), "Error in CSourceTermGroup::Set: the CRITICALDEPTH source term of "
                            "LIQUID_FLOW PRESSURE1 on DOMAIN cannot be placed");
    // Node averaging has no area assembly for a liquid flow: no node pairs.
    Write("m.st", Block("SOURCE_TERM", kLiquid +
                                           " $GEO_TYPE\n  POLYLINE LEFT\n $NODE_AVERAGING\n"
                                           " $DIS_TYPE_CONDITION\n  CONSTANT 1.0\n"
                                           "  PCS HEAT_TRANSPORT\n  TEMPERATURE1\n  1e-3 0.01\n") +
                      "#STOP\n");
    PMX_EXPECT_FATAL(CSimulationDriver driver(&base_), "Warning in CSourceTermGroup::SetPolylineNodeVectorConditional - no "
                            "area assembly for this process\n"
                            "Error in CSourceTerm::CreateNodeRecords: the coupled CONSTANT "
                            "source term of LIQUID_FLOW PRESSURE1 on POLYLINE \"LEFT\" found no "
                            "nodes of HEAT_TRANSPORT to exchange with");
}

// $ST_RHS 1 writes the records after placing them; $ST_RHS 2 reads them
// back instead of placing, to the same right-hand side.
TEST_F(STNodeValues, SourceTermFileWrittenAndReadBack)
{
    const std::string head = " $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n";
    Write("m.st", Term("POLYLINE LEFT", "CONSTANT_NEUMANN 1.0", "", head) +
                      Term("POLYLINE RIGHT", "LINEAR_NEUMANN 2\n  1 0.0\n  2 1.0", "", head) +
                      Term("POLYLINE LEFT", "CONSTANT_GEO 6.0", " $TIM_TYPE\n  CURVE 2\n", head) +
                      "#STOP\n");
    auto run = [&](int mode)
    {
        Write("m.pcs", "#PROCESS\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $ST_RHS\n  " +
                           std::to_string(mode) + "\n#STOP\n");
        Run();
        EXPECT_EQ(process_list.size(), 1u) << output_ << errors_;
        // The right-hand side of the records alone, at time 0.
        CNQProcess& p = Process(0);
        std::fill(p.equation_system->b.begin(), p.equation_system->b.end(), 0.0);
        p.IncorporateSourceTerms(-1);
        return p.equation_system->b;
    };
    const std::vector<double> placed = run(1);
    const std::string file = dir_ / "m_GROUNDWATER_FLOW_ST_RHS.asc";
    EXPECT_EQ(pmx_test::ReadFile(file),
              "$PCS_TYPE  \n"
              "GROUNDWATER_FLOW\n"
              "geo_node_number  msh_node_number  CurveIndex node_value \n"
              "9\n"
              "6  6  -1  5.00000000000000e-01  \n"
              "3  3  -1  1.00000000000000e+00  \n"
              "0  0  -1  5.00000000000000e-01  \n"
              "2  2  -1  8.33333333333333e-02  \n"
              "5  5  -1  5.00000000000000e-01  \n"
              "8  8  -1  4.16666666666667e-01  \n"
              "6  6  2  2.00000000000000e+00  \n"
              "3  3  2  2.00000000000000e+00  \n"
              "0  0  2  2.00000000000000e+00  \n");
    // Curve 2 at time 0 is 1: node 0 gets 0.5 + 2.
    EXPECT_DOUBLE_EQ(placed[0], 2.5);
    EXPECT_DOUBLE_EQ(placed[5], 0.5);

    const std::vector<double> read = run(2);
    EXPECT_EQ(Process(0).st_nodes.size(), 9u);
    ASSERT_EQ(read.size(), placed.size());
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_NEAR(read[i], placed[i], 1e-14) << i;  // 15 digits written
}
}  // namespace
