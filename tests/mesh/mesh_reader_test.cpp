// The mesh file readers: own format, headerless variant and GMSH version 2
// text files, with their errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mesh/gmsh_interface.h"
#include "mesh/mesh_file.h"
#include "mesh/mesh_file_reader.h"
#include "mesh_test_support.h"

using mesh_test::ReadMeshText;
using pmx_test::TempDir;

namespace
{
// Feeds small mesh texts to the readers and compares the nodes, elements, settings and printed
// messages that come back. Valid texts go through ReadMeshText, which hands back the mesh and, on
// request, the captured output. Malformed ones are written as m.msh into a directory of their own,
// and FEMRead must end the run with the expected message. The last test drives MeshFileReader
// directly and checks its splitting of records against a plain character-by-character reference.
const char* const kOwnFormat =
    "#FEM_MSH\n"
    "$PCS_TYPE\n"
    "LIQUID_FLOW\n"
    "$NODES\n"
    "4\n"
    "0 0 0 0\n"
    "1 1 0 0\n"
    "2 1 1 0\n"
    "3 0 1 0\n"
    "$ELEMENTS\n"
    "2\n"
    "0 0 -1 tri 0 1 2\n"
    "1 0 tri 0 2 3\n"
    "#STOP\n";

TEST(OwnFormat, NodesElementsAndSettings)
{
    std::string out;
    // The first element record has a -1 between group and type word and the second has none; both
    // must give the same kind of element.
    auto mesh = ReadMeshText(kOwnFormat, &out);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(out, "MSHRead:  ASCII file\n");
    ASSERT_EQ(mesh->node_list.size(), 4u);
    ASSERT_EQ(mesh->element_list.size(), 2u);
    EXPECT_EQ(mesh->pcs_type_name, "LIQUID_FLOW");
    EXPECT_EQ(mesh->element_type, 4);
    EXPECT_EQ(mesh->max_element_dim, 2);
    EXPECT_EQ(mesh->node_list[2]->x, 1.0);
    EXPECT_EQ(mesh->node_list[2]->y, 1.0);
    for (const auto& e : mesh->element_list)
    {
        EXPECT_EQ(e->type, MshElemType::TRI);
        EXPECT_EQ(e->material_group, 0);
        // After reading, a triangle already has one neighbor entry for each of its three sides.
        EXPECT_EQ(e->neighbors.size(), 3u);
        EXPECT_TRUE(e->edges.empty());  // (rows of edges come with the topology)
    }
    EXPECT_EQ(mesh->element_list[0]->node_indices, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(mesh->element_list[1]->node_indices, (std::vector<long>{0, 2, 3}));
    EXPECT_EQ(mesh->element_list[1]->index, 1);
}

// Every form of number the general parsers take is read as they read it:
// signs, exponents, integral values written as decimals, long digit runs
// (rounded), minus zero; a comment after ';' ends the record.
TEST(OwnFormat, NumbersInEveryWrittenForm)
{
    // Integer fields also take decimal and exponent forms when the value is whole: node number 2.0
    // is read as 2 and element number 1e0 as 1. In the last element record the semicolon touches
    // the 3, which must still be read as a node number.
    auto mesh = ReadMeshText(
        "#FEM_MSH\n"
        "$NODES\n"
        "4\n"
        "+0 +1.5 -0 1e2\n"
        "1 0.1 -2.5E-3 123456789012345678901234567890\n"
        "2.0 -7 0x10 1e-310 ; the rest is a comment 9 9\n"
        "3\t 4503599627370497\t-000012 .5\n"
        "$ELEMENTS\n"
        "2\n"
        "+0 0 tri 0 1 2\n"
        "1e0 0 -1 tri 0 2 3;\n"
        "#STOP\n");
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->node_list.size(), 4u);
    const auto& n = mesh->node_list;
    EXPECT_EQ(n[0]->x, 1.5);
    EXPECT_EQ(n[0]->y, 0.0);
    // Minus zero compares equal to 0.0, so the line above can't tell whether the sign was kept;
    // the sign bit can.
    EXPECT_TRUE(std::signbit(n[0]->y));
    EXPECT_EQ(n[0]->z, 100.0);
    // The expected value comes from strtod at run time, so the reader must produce the very same
    // double and not merely a close one.
    EXPECT_EQ(n[1]->x, std::strtod("0.1", nullptr));
    EXPECT_EQ(n[1]->y, -2.5e-3);
    // Thirty digits are more than a 64-bit integer holds, so the digits can't simply be gathered
    // in one.
    EXPECT_EQ(n[1]->z, std::strtod("123456789012345678901234567890", nullptr));
    EXPECT_EQ(n[2]->x, -7.0);
    // Hexadecimal is accepted in a coordinate: 0x10 is 16.
    EXPECT_EQ(n[2]->y, 16.0);
    // This lies below the smallest normal double, about 2.2e-308, and must be kept as a subnormal
    // value, neither turned into zero nor refused as out of range.
    EXPECT_EQ(n[2]->z, std::strtod("1e-310", nullptr));
    // 2^52 + 1 has 16 digits: rounded as the general parser rounds it
    EXPECT_EQ(n[3]->x, std::strtod("4503599627370497", nullptr));
    EXPECT_EQ(n[3]->y, -12.0);
    EXPECT_EQ(n[3]->z, 0.5);
    ASSERT_EQ(mesh->element_list.size(), 2u);
    EXPECT_EQ(mesh->element_list[0]->index, 0);
    EXPECT_EQ(mesh->element_list[1]->index, 1);
    EXPECT_EQ(mesh->element_list[1]->node_indices, (std::vector<long>{0, 2, 3}));
}

TEST(OwnFormat, AreaLayerFlagsAndGeometryNames)
{
    // The text mixes layouts that must not matter: blanks before a value or a count, a carriage
    // return at a line's end and an empty line between two node records. The empty line doesn't
    // count as one of the two announced records.
    auto mesh = ReadMeshText(
        "#FEM_MSH\n"
        "$GEO_TYPE\n"
        "  POLYLINE ply_1\n"
        "$AXISYMMETRY\n"
        "$CROSS_SECTION\n"
        "$NODES\n"
        "  2\n"
        "0 0 0 0 $AREA 0.25\r\n"
        "\n"
        "1 1 0 0\n"
        "$ELEMENTS\n"
        "1\n"
        "0 3 line 0 1\n"
        "$LAYER\n"
        "1\n"
        "#STOP\n"
        "$LAYER\n"
        "7\n");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->NodePatchArea(0), 0.25);
    // A node whose record has no $AREA reports -1, which keeps it apart from a node with a real
    // area.
    EXPECT_EQ(mesh->NodePatchArea(1), -1.0);
    EXPECT_EQ(mesh->node_list[1]->x, 1.0);
    EXPECT_EQ(mesh->GetNumberOfLayers(), 1);  // nothing after "#STOP" is read
    EXPECT_TRUE(mesh->axisymmetric);
    EXPECT_TRUE(mesh->IsCrossSectionMesh());
    // The single line below $GEO_TYPE sets two fields: its first word is the type, its second the
    // name.
    EXPECT_EQ(mesh->geo_type_name, "POLYLINE");
    EXPECT_EQ(mesh->geo_name, "ply_1");
    EXPECT_EQ(mesh->pcs_type_name, "NotSpecified");
    // Reading leaves the group number itself here, 3 for an element of group 3.
    // MSHCountMaterialGroups stores one more than the largest group in the same field, so the
    // value depends on which of the two ran last.
    EXPECT_EQ(mesh->max_material_groups, 3);
}

TEST(OwnFormat, KeywordsCountInCommentsAndEndOfFileEndsTheBlock)
{
    // The $NODES that opens the section stands behind a semicolon, so a search for keywords must
    // look at the whole line, while a record is cut at the semicolon. The text has neither
    // $ELEMENTS nor #STOP; the result is still a mesh, with one node and no elements.
    auto mesh = ReadMeshText(
        "#FEM_MSH\n"
        "; the nodes: $NODES\n"
        "1\n"
        "0 0.5 0 0 ; a comment after the record\n"
        "$GEO_NAME\n"
        "domain\n");
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->node_list.size(), 1u);
    EXPECT_EQ(mesh->node_list[0]->x, 0.5);
    EXPECT_EQ(mesh->geo_name, "domain");
    EXPECT_TRUE(mesh->element_list.empty());
}

TEST(HeaderlessFormat, ReadFromTheSecondLine)
{
    // The first line is free text. In the second, the last two numbers announce 3 nodes and 1
    // element, and the records follow at once without keywords or an end mark.
    auto mesh = ReadMeshText(
        "any text\n"
        "0 3 1\n"
        "0 0 0 0\n"
        "1 1 0 0\n"
        "2 0 1 0\n"
        "0 0 tri 0 1 2\n");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->node_list.size(), 3u);
    ASSERT_EQ(mesh->element_list.size(), 1u);
    EXPECT_EQ(mesh->element_list[0]->type, MshElemType::TRI);
    // Unlike the own format, which gives 4 and 2 for its triangles, this form leaves the element
    // type at its default of -1 and the largest dimension at 0.
    EXPECT_EQ(mesh->element_type, -1);
    EXPECT_EQ(mesh->max_element_dim, 0);
    EXPECT_EQ(mesh->node_list[2]->y, 1.0);
}

// The text holds several traps. A physical name is spelled "$Nodes" and must not open the node
// section, the node numbers have a gap (1, 2, 5), the first element is a point, and an unfinished
// section follows $EndElements. An element record reads number, type, tag count, tags, nodes: "2 2
// 2 7 3 1 2 5" is element 2 of type 2 with the two tags 7 and 3 and the nodes 1, 2 and 5.
const char* const kGmsh =
    "$MeshFormat\n"
    "2.2 0 8\n"
    "$EndMeshFormat\n"
    "$PhysicalNames\n"
    "1\n"
    "2 7 \"$Nodes\"\n"
    "$EndPhysicalNames\n"
    "$Nodes\n"
    "3\n"
    "1 0 0 0\n"
    "2 1 0 0\n"
    "5 0 1 0\n"
    "$EndNodes\n"
    "$Elements\n"
    "3\n"
    "1 15 2 0 1 1\n"
    "2 2 2 7 3 1 2 5\n"
    "3 1 3 7 3 9 5 1\n"
    "$EndElements\n"
    "$NodeData\n"
    "garbage\n";

TEST(GmshFormat, RenumbersNodesAndElementsAndDropsPoints)
{
    std::string out, err;
    auto mesh = ReadMeshText(kGmsh, &out, &err);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(err, "found GMSH mesh file version: 2.2 0 8\n");
    EXPECT_EQ(out, "");
    ASSERT_EQ(mesh->node_list.size(), 3u);
    // A node's index is its position in the file, so the node numbered 5 becomes 2.
    for (long i = 0; i < 3; ++i) EXPECT_EQ(mesh->node_list[i]->index, i);
    EXPECT_EQ(mesh->node_list[2]->y, 1.0);
    ASSERT_EQ(mesh->element_list.size(), 2u);
    const auto& tri = *mesh->element_list[0];
    EXPECT_EQ(tri.index, 0);
    EXPECT_EQ(tri.type, MshElemType::TRI);
    EXPECT_EQ(tri.material_group, 3);  // the second tag
    EXPECT_EQ(tri.node_indices, (std::vector<long>{0, 1, 2}));
    const auto& line = *mesh->element_list[1];
    EXPECT_EQ(line.index, 1);  // numbered without a gap after the dropped point
    EXPECT_EQ(line.type, MshElemType::LINE);
    EXPECT_EQ(line.material_group, 3);  // tag count 3: the second of 7, 3, 9
    // The record ends in nodes 5 and 1, which stand at positions 2 and 0. Their order is kept, not
    // sorted.
    EXPECT_EQ(line.node_indices, (std::vector<long>{2, 0}));
    EXPECT_EQ(mesh->geo_objects, nullptr);
}

TEST(GmshFormat, NodeNumbersInAnyOrderAndTrailingBlanks)
{
    // The node numbers are neither sorted nor consecutive, so they have to be looked up: 10, 3, 7
    // and 4 become 0, 1, 2 and 3 by position. The first line ends in a blank and the version is
    // written as a bare 2; both are accepted.
    auto mesh = ReadMeshText(
        "$MeshFormat \n"
        "2 0 8\n"
        "$EndMeshFormat\n"
        "$Nodes\n"
        "4\n"
        "10 0 0 0\n"
        "3 1 0 0\n"
        "7 1 1 0\n"
        "4 0 1 0\n"
        "$EndNodes\n"
        "$Elements\n"
        "2\n"
        "1 3 2 0 4 10 3 7 4\n"
        "2 1 0 4 7\n"
        "$EndElements\n");
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->element_list.size(), 2u);
    EXPECT_EQ(mesh->element_list[0]->type, MshElemType::QUAD);
    EXPECT_EQ(mesh->element_list[0]->material_group, 4);
    EXPECT_EQ(mesh->element_list[0]->node_indices, (std::vector<long>{0, 1, 2, 3}));
    EXPECT_EQ(mesh->element_list[1]->material_group, 0);  // no tags
    // With a tag count of 0 the nodes follow it directly: 4 and 7 stand at positions 3 and 2.
    EXPECT_EQ(mesh->element_list[1]->node_indices, (std::vector<long>{3, 2}));
}

TEST(GmshFormat, DetectionAndMissingFile)
{
    TempDir dir;
    EXPECT_FALSE(GMSHInterface::isGMSHMeshFile(dir.Write("a.msh", "#FEM_MSH\n")));
    // Detection prints the version it found to stderr, so that stream is captured around the call.
    // The format line counts even after an empty line and with blanks before it.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(GMSHInterface::isGMSHMeshFile(dir.Write("b.msh", "\n  $MeshFormat\n2.2 0 8\n")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "found GMSH mesh file version: 2.2 0 8\n");

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // No m.msh was written to this directory. FEMRead adds the extension itself, as the message
    // about the file shows.
    auto mesh = FEMRead(dir / "m");
    // Moves text still held in the C stream's buffer on to where the capture collects it.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CFEMesh::FEMRead() - Could not open file...\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GMSHInterface::isGMSHMeshFile could not open file " + (dir / "m.msh") + "\n");
    // A missing file gives a null mesh and lets the caller go on, whereas a malformed one ends the
    // run.
    EXPECT_FALSE(mesh);
}

// Every malformed file ends the run with exit code 1 and a message that names
// the file, the line and the record.
TEST(MalformedMeshFiles, EndTheRunNamingFileAndRecord)
{
    const std::string nodes = "#FEM_MSH\n$NODES\n3\n0 0 0 0\n1 1 0 0\n2 0 1 0\n";
    struct Case
    {
        const char* name;
        std::string text;
        // Starts with the line number, since the path and the colon are put before it when the
        // expected text is built.
        std::string message;  // after "Error: <dir>/m.msh:"
    } cases[] = {
        {"bad coordinate", "#FEM_MSH\n$NODES\n2\n0 0 0 0\n1 1.0x 0 0\n",
         "5: $NODES record 2 of 2: x \"1.0x\" is not a finite number"},
        {"bad element number", nodes + "$ELEMENTS\n1\nzero 0 tri 0 1 2\n",
         "9: $ELEMENTS record 1 of 1: the element number \"zero\" is not an integer"},
        {"node that does not exist", nodes + "$ELEMENTS\n1\n0 0 tri 0 1 3\n",
         "9: $ELEMENTS record 1 of 1: node number 3 does not exist (the mesh has 3 nodes)"},
        {"negative node", nodes + "$ELEMENTS\n1\n0 0 tri 0 -1 2\n",
         "9: $ELEMENTS record 1 of 1: node number -1 does not exist (the mesh has 3 nodes)"},
        // (an element keeps its node numbers in 32 bits: 2^32 must not wrap to 0)
        {"node number beyond 32 bits", nodes + "$ELEMENTS\n1\n0 0 tri 0 1 4294967296\n",
         "9: $ELEMENTS record 1 of 1: the node number 4294967296 is outside the range of node "
         "numbers"},
        {"unknown type word", nodes + "$ELEMENTS\n1\n0 0 Tri 0 1 2\n",
         "9: $ELEMENTS record 1 of 1: unknown element type \"Tri\" (line, quad, hex, tri, tet, "
         "pris or pyra)"},
        {"too few node numbers", nodes + "$ELEMENTS\n1\n0 0 tri 0 1\n",
         "9: $ELEMENTS record 1 of 1: a tri element needs 3 node numbers, the record holds 2"},
        {"more nodes announced than present", "#FEM_MSH\n$NODES\n3\n0 0 0 0\n1 1 0 0\n$ELEMENTS\n",
         "6: $NODES record 3 of 3: \"$ELEMENTS\" stands where a record was expected (the count "
         "announces more records than the section holds)"},
        {"file ends inside a section", "#FEM_MSH\n$NODES\n3\n0 0 0 0\n",
         "4: $NODES record 2 of 3: the file ends before this record"},
        {"negative count", "#FEM_MSH\n$NODES\n-2\n", "3: $NODES: the node count -2 is negative"},
        {"count beyond the file", "#FEM_MSH\n$NODES\n100000000\n0 0 0 0\n",
         "3: $NODES: the node count 100000000 is more than the file can hold"},
        {"node numbers not by position", "#FEM_MSH\n$NODES\n2\n1 0 0 0\n2 1 0 0\n",
         "4: $NODES record 1 of 2: node number 1 stands at position 0; node numbers run 0, 1, "
         "2, ... in file order"},
        {"negative material group", nodes + "$ELEMENTS\n1\n0 -2 tri 0 1 2\n",
         "9: $ELEMENTS record 1 of 1: the material group -2 is not a valid group number (0 to "
         "2147483646)"},
        // Group g takes media 0 to g: g + 1 must be an int.
        {"largest material group", nodes + "$ELEMENTS\n1\n0 2147483647 tri 0 1 2\n",
         "9: $ELEMENTS record 1 of 1: the material group 2147483647 is not a valid group number "
         "(0 to 2147483646)"},
        {"element number twice", nodes + "$ELEMENTS\n2\n0 0 tri 0 1 2\n0 0 tri 0 2 1\n",
         "10: $ELEMENTS record 2 of 2: element 0 is given twice"},
        // (numbers below the count and beyond it are kept apart)
        {"large element number twice",
         nodes + "$ELEMENTS\n3\n0 0 tri 0 1 2\n70 0 tri 0 2 1\n70 0 tri 1 2 0\n",
         "11: $ELEMENTS record 3 of 3: element 70 is given twice"},
        {"element number beyond 32 bits", nodes + "$ELEMENTS\n1\n2147483648 0 tri 0 1 2\n",
         "9: $ELEMENTS record 1 of 1: the element number 2147483648 is outside the range of "
         "element numbers (to 2147483647)"},
        {"infinite coordinate", "#FEM_MSH\n$NODES\n1\n0 inf 0 0\n",
         "4: $NODES record 1 of 1: x \"inf\" is not a finite number"},
        {"coordinate beyond the doubles", "#FEM_MSH\n$NODES\n1\n0 0 1e400 0\n",
         "4: $NODES record 1 of 1: y \"1e400\" is not a finite number"},
        {"negative element number", nodes + "$ELEMENTS\n1\n-4 0 tri 0 1 2\n",
         "9: $ELEMENTS record 1 of 1: the element number -4 is negative"},
        // A quadrilateral with a corner twice would be taken as a triangle.
        {"repeated corner", nodes + "$ELEMENTS\n1\n0 0 quad 0 1 2 1\n",
         "9: $ELEMENTS record 1 of 1: element 0: node 1 is given twice"},
        {"missing value", "#FEM_MSH\n$PCS_TYPE\n$NODES\n",
         "3: $PCS_TYPE: the process type name is missing"},
        {"headerless without counts", "title only\n",
         "1: the file ends before the node and element counts"},
        {"GMSH binary", "$MeshFormat\n2.2 1 8\n$EndMeshFormat\n",
         "2: binary GMSH mesh files are not supported: write the mesh as text"},
        {"GMSH version 4", "$MeshFormat\n4.1 0 8\n$EndMeshFormat\n",
         "2: GMSH format version 4.1 is not supported: write the mesh in version 2 (gmsh "
         "-format msh2)"},
        {"GMSH missing node",
         "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n1\n1 0 0 0\n$EndNodes\n$Elements\n1\n"
         "1 1 2 0 1 1 2\n$EndElements\n",
         "10: $Elements record 1 of 1: node 2 is not in the $Nodes section"},
        {"GMSH node count too small",
         "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n1\n1 0 0 0\n2 1 0 0\n$EndNodes\n",
         "7: \"2\" stands where $EndNodes was expected (the $Nodes section holds more records "
         "than its count announces)"},
        {"GMSH node count too large",
         "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n3\n1 0 0 0\n2 1 0 0\n$EndNodes\n",
         "8: $Nodes record 3 of 3: \"$EndNodes\" stands where a record was expected (the count "
         "announces more records than the section holds)"},
        {"GMSH duplicate node number",
         "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n2\n4 0 0 0\n4 1 0 0\n$EndNodes\n",
         "8: node number 4 occurs twice in the $Nodes section"},
        {"GMSH tag count beyond the record",
         "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n1\n1 0 0 0\n$EndNodes\n$Elements\n1\n"
         "1 1 9 0 1\n$EndElements\n",
         "10: $Elements record 1 of 1: the tag count 9 does not fit the record's length"},
        {"GMSH without elements", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n",
         "3: the file ends before its $Elements section"},
        {"GMSH unterminated section", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Comments\nx\n",
         "5: the file ends before the $EndComments line"},
        {"GMSH first line with more", "$MeshFormatX\n2.2 0 8\n",
         "1: the first line is not \"$MeshFormat\""},
    };
    for (const Case& c : cases)
    {
        // All cases run through the same check, so a failure would not show by itself which one it
        // belongs to.
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("m.msh", c.text);
        // FEMRead takes the path without its extension, but the message names the whole file, so
        // ".msh" is added only to the expected text.
        const std::string path = dir / "m";
        PMX_EXPECT_FATAL(FEMRead(path), "Error: " + path + ".msh:" + c.message + "\n");
    }
}
}  // namespace

namespace
{
// The tokens of a record line as the format defines them: blank-separated
// (space, tab, vertical tab, form feed, carriage return), up to a ';'.
std::vector<std::string> ReferenceTokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::string token;
    // Without a semicolon find returns npos, and substr then takes the whole line.
    for (char c : line.substr(0, line.find(';')))
    {
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r')
        {
            // The test for an empty token makes a run of blanks count as one separator and lets
            // blanks at the start of a line pass.
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        }
        else
            token += c;
    }
    // The last token has no blank behind it when it reaches the end of the line or the semicolon,
    // so the loop leaves it to be stored here.
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

// Lines of every length up to 300 characters, tokens and blank runs of
// random lengths (so tokens begin, end and run across every position of
// the reader's 64-character blocks), comments and blank lines.
TEST(MeshFileReader, SplitsRecordsAtEveryKindOfBlankAtAnyLength)
{
    // The fixed seed gives the same lines at each run, so a failure can be repeated.
    std::mt19937 random(20);
    const char blanks[] = {' ', '\t', '\v', '\f', '\r'};
    std::vector<std::string> lines;
    for (int n = 0; n < 400; ++n)
    {
        std::string line;
        // A target from 0 to 299, not a limit: the last run is added whole, so a line at 298
        // characters can still grow to 388. A target of 0 gives an empty line.
        const std::size_t length = static_cast<std::size_t>(random() % 300);
        while (line.size() < length)
        {
            // About one run in four may be up to 90 characters long, enough to cover a whole block
            // of 64; the others have at most 6, which puts many token edges into one block.
            const std::size_t run = 1 + random() % (random() % 4 == 0 ? 90 : 6);
            // Chosen once for the whole run, so two runs of the same kind in a row join into a
            // longer one.
            const bool blank = random() % 2 == 0;
            // Each blank is drawn anew, which mixes the five kinds within one run.
            for (std::size_t k = 0; k < run; ++k)
                line += blank ? blanks[random() % 5] : static_cast<char>('a' + random() % 26);
        }
        // The 1 and 2 would show up as extra tokens if the comment were not cut off. Behind a line
        // of blanks alone it makes a line without tokens.
        if (random() % 10 == 0) line += ";comment 1 2";
        if (!line.empty() && line.back() == '\r') line += 'x';  // a last '\r' is the line end's
        lines.push_back(line);
    }
    // Exactly one and two blocks long, a token ending on the block's end.
    lines.push_back(std::string(64, 'x'));
    // The blank is the 64th character, so the second token starts with the second block and fills
    // it to its end.
    lines.push_back(std::string(63, 'y') + " " + std::string(64, 'z'));
    // The token starts at the second character and runs over the block edge to the 128th.
    lines.push_back(" " + std::string(127, 'w'));

    TempDir dir;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    dir.Write("m.msh", text);
    // The reader takes the full file name, unlike FEMRead, which is given it without the
    // extension.
    MeshFileReader reader(dir / "m.msh");
    ASSERT_TRUE(reader.IsOpen());
    for (const std::string& line : lines)
    {
        const std::vector<std::string> expected = ReferenceTokens(line);
        // The reader must pass over such lines by itself. If it returned them as records, the next
        // comparison would set this line's tokens against those of a later one.
        if (expected.empty()) continue;  // a record holds a token
        // Lines and records are matched in step, so once a record is missing the rest can't be
        // compared and the test stops.
        ASSERT_TRUE(reader.NextRecord());
        std::vector<std::string> read;
        for (std::size_t k = 0; k < reader.TokenCount(); ++k) read.push_back(reader.TokenText(k));
        EXPECT_EQ(read, expected) << "line \"" << line << "\"";
    }
    // After the last line with a token nothing may be left, so the reader has made no record too
    // many.
    EXPECT_FALSE(reader.NextRecord());
}
}  // namespace
