// The source-term node record, its row format and the process's file of
// source-term records.
#include <fstream>
#include <sstream>

#include "conditions/source_term.h"
#include "conditions_test_support.h"

namespace
{
using conditions_test::ConditionTest;

// Fills just the four values that a row of the file carries, in the row's order; node_area,
// distribution_type and msh_node_number_conditional keep their defaults.
CNodalSourceValue Record(long geo, long msh, int curve, double value)
{
    CNodalSourceValue r;
    r.geo_node_number = geo;
    r.msh_node_number = msh;
    r.CurveIndex = curve;
    r.node_value = value;
    return r;
}

TEST(NodalSourceValue, DefaultsRowFormatAndRoundTrip)
{
    // The defaults are the baseline for the later checks: a field that reading did not touch still
    // shows them. Unset node numbers are -1 because 0 is a real node.
    const CNodalSourceValue fresh;
    EXPECT_EQ(fresh.geo_node_number, -1);
    EXPECT_EQ(fresh.msh_node_number, -1);
    EXPECT_EQ(fresh.node_value, 0.0);
    EXPECT_EQ(fresh.node_area, 0.0);
    EXPECT_EQ(fresh.CurveIndex, -1);
    EXPECT_EQ(fresh.msh_node_number_conditional, -1);
    EXPECT_EQ(fresh.distribution_type, 0);

    // 1/3 has no finite decimal form, so the row must round it. The three fields set next get
    // values other than their defaults, so that the checks after reading can show that the row
    // does not carry them.
    CNodalSourceValue written = Record(3, 12, -1, 1.0 / 3.0);
    written.node_area = 2.0;
    written.distribution_type = NORMALDEPTH;
    written.msh_node_number_conditional = 4;
    std::ostringstream os;
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.precision(14);
    written.WriteLine(os);
    EXPECT_EQ(os.str(), "3  12  -1  3.33333333333333e-01  \n");

    std::istringstream is(os.str());
    CNodalSourceValue read;
    ASSERT_TRUE(read.ReadLine(is));
    EXPECT_EQ(read.geo_node_number, 3);
    EXPECT_EQ(read.msh_node_number, 12);
    EXPECT_EQ(read.CurveIndex, -1);
    // Fourteen digits after the point: the relative error stays below 1e-14.
    EXPECT_NEAR(read.node_value, 1.0 / 3.0, 1e-14);
    EXPECT_EQ(read.node_area, 0.0);
    EXPECT_EQ(read.distribution_type, 0);
    EXPECT_EQ(read.msh_node_number_conditional, -1);
    // The value is followed by two blanks and a line end, where reading a number alone would stop
    // short of the end; eof therefore shows that ReadLine also consumed the white space after the
    // row.
    EXPECT_TRUE(is.eof());
}

TEST(NodalSourceValue, RowsOverSeveralLinesAndShortRows)
{
    // The first record is spread over lines with a carriage return, a tab and an empty line
    // between its numbers; the second has three numbers instead of four.
    std::istringstream is("7\n 8\r\n\t2\n\n-4.5e-3   \n9 10 1");
    CNodalSourceValue a;
    ASSERT_TRUE(a.ReadLine(is));
    EXPECT_EQ(a.geo_node_number, 7);
    EXPECT_EQ(a.msh_node_number, 8);
    EXPECT_EQ(a.CurveIndex, 2);
    EXPECT_EQ(a.node_value, -4.5e-3);
    // The next row lacks its value: nothing is taken.
    CNodalSourceValue b;
    // 9, 10 and 1 are readable, yet b keeps its defaults: the fields may be assigned only once all
    // four values have been read.
    EXPECT_FALSE(b.ReadLine(is));
    EXPECT_EQ(b.geo_node_number, -1);
    EXPECT_EQ(b.CurveIndex, -1);
}

class SourceTermFile : public ConditionTest
{
protected:
    std::string FileName() const { return base_ + "_LIQUID_FLOW_ST_RHS.asc"; }
};

// $ST_RHS 1 writes the records (here none: the model has no source terms);
// the process's writer and reader keep rows of records.
TEST_F(SourceTermFile, WriteAndReadBack)
{
    Write("m.pcs", "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$ST_RHS\n1\n#STOP\n");
    Run();
    // With no records the file still has its three heading lines and the count 0.
    EXPECT_EQ(pmx_test::ReadFile(FileName()),
              "$PCS_TYPE  \nLIQUID_FLOW\ngeo_node_number  msh_node_number  CurveIndex node_value "
              "\n0\n");
    CNQProcess& liquid = Process(0);
    // The records go into st_nodes without a matching entry in st_node_terms; the writer needs
    // only the records. The second has different geometry and mesh numbers, 8 and 7, so swapped
    // columns would show.
    liquid.st_nodes.push_back(std::make_shared<CNodalSourceValue>(Record(0, 0, 2, 1.5)));
    liquid.st_nodes.push_back(std::make_shared<CNodalSourceValue>(Record(8, 7, -1, -2e-7)));
    liquid.WriteSourceTermRHS();
    EXPECT_EQ(pmx_test::ReadFile(FileName()),
              "$PCS_TYPE  \nLIQUID_FLOW\ngeo_node_number  msh_node_number  CurveIndex node_value "
              "\n2\n0  0  2  1.50000000000000e+00  \n8  7  -1  -2.00000000000000e-07  \n");

    // Reading replaces the old records, which no one holds any more.
    std::weak_ptr<CNodalSourceValue> old = liquid.st_nodes[0];
    // One entry is put into the parallel list so that its clearing by the reader can be seen; the
    // weak pointer above does not keep the old record alive.
    liquid.st_node_terms.push_back(nullptr);
    liquid.ReadSourceTermRHS();
    EXPECT_TRUE(old.expired());
    EXPECT_TRUE(liquid.st_node_terms.empty());
    ASSERT_EQ(liquid.st_nodes.size(), 2u);
    EXPECT_EQ(liquid.st_nodes[1]->geo_node_number, 8);
    EXPECT_EQ(liquid.st_nodes[1]->msh_node_number, 7);
    EXPECT_EQ(liquid.st_nodes[1]->CurveIndex, -1);
    EXPECT_EQ(liquid.st_nodes[1]->node_value, -2e-7);
}

// $ST_RHS 2 reads the records in place of the source terms.
TEST_F(SourceTermFile, ReadInPlaceOfTheSourceTerms)
{
    Write("m.pcs", "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$ST_RHS\n2\n#STOP\n");
    // The third line may be any text, and the one row may break before its value.
    Write("m_LIQUID_FLOW_ST_RHS.asc", "$PCS_TYPE  \nLIQUID_FLOW\nheading\n1\n4  4  -1\n  2.5e+00  \n");
    const std::string out = Run();
    // The two messages must follow each other directly, with nothing printed between them.
    EXPECT_NE(out.find("->Create ST\n->Config ELE values"), std::string::npos) << out;
    ASSERT_EQ(Process(0).st_nodes.size(), 1u);
    EXPECT_EQ(Process(0).st_nodes[0]->geo_node_number, 4);
    EXPECT_EQ(Process(0).st_nodes[0]->node_value, 2.5);
    EXPECT_TRUE(source_term_groups.empty());
}

TEST_F(SourceTermFile, BadFiles)
{
    Write("m.pcs", "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n#STOP\n");
    Run();
    CNQProcess& liquid = Process(0);
    // The run had no $ST_RHS, so no file has been written yet.
    PMX_EXPECT_FATAL(liquid.ReadSourceTermRHS(), "File " + FileName() + " is not found\n");
    const struct
    {
        // In the case without a type line, the three lines passed over are "$PCS_TYPE", "heading"
        // and "2". The count then comes from "0 0 -1 1.0": it is 0, and the rest of that line is
        // the surplus reported.
        const char* text;
        std::string message;
    } cases[] = {
        {"$PCS_TYPE\nLIQUID_FLOW\nheading\n3\n0 0 -1 1.0\n1 1 -1 2.0\n",
         " announces 3 rows; row 3 is missing or malformed"},
        {"$PCS_TYPE\nLIQUID_FLOW\nheading\n1\n0 0 -1 one\n",
         " announces 1 rows; row 1 is missing or malformed"},
        // Without its type line the heading is taken for the count.
        {"$PCS_TYPE\nheading\n2\n0 0 -1 1.0\n", " announces 0 rows but holds more"},
        {"$PCS_TYPE\nLIQUID_FLOW\nheading\n1\n0 0 -1 1.0\n1 1 -1 1.0\n",
         " announces 1 rows but holds more"},
        {"$PCS_TYPE\nLIQUID_FLOW\nheading\nsome\n", ": line 4 holds no row count"},
        {"$PCS_TYPE\nLIQUID_FLOW\n", " ends in its three heading lines"},
        // A record adds at its row of the right-hand side: 9 rows here.
        {"$PCS_TYPE\nLIQUID_FLOW\nheading\n1\n-1 -1 -1 1.0\n",
         ": row 1: the node -1 and row -1 are not in the 9 rows of LIQUID_FLOW"},
        {"$PCS_TYPE\nLIQUID_FLOW\nheading\n2\n0 0 -1 1.0\n4 9 -1 1.0\n",
         ": row 2: the node 4 and row 9 are not in the 9 rows of LIQUID_FLOW"},
    };
    for (const auto& bad : cases)
    {
        // Each case overwrites the same file, so the one process can be used for them all.
        Write("m_LIQUID_FLOW_ST_RHS.asc", bad.text);
        PMX_EXPECT_FATAL(liquid.ReadSourceTermRHS(),
                         "Error in CNQProcess::ReadSourceTermRHS: " + FileName() + bad.message);
    }
    // The directory nosuch is not created here, so the file cannot be opened for writing. This
    // changes the global base name, hence its place after the cases that rely on FileName().
    model_base_name = dir_ / "nosuch/m";
    PMX_EXPECT_FATAL(liquid.WriteSourceTermRHS(),
                     "Failure to open file: " + model_base_name + "_LIQUID_FLOW_ST_RHS.asc\n");
}
}  // namespace
