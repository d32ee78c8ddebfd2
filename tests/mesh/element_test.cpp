// Mesh entities: type tables, measures, transforms, faces and text output.
#include "mesh/element.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "mesh/edge.h"
#include "mesh/node.h"
#include "mesh_test_support.h"

using Mesh_Group::CEdge;
using Mesh_Group::CElem;
using Mesh_Group::CNode;

namespace
{
// An element of the type on its own nodes, numbered 0, 1, ...
struct Standalone
{
    // The properties are set before the nodes because AssignNodes checks the list against the
    // number of nodes the type needs. The element receives plain pointers, while the nodes stay
    // owned by this struct.
    Standalone(MshElemType type, const std::vector<std::array<double, 3>>& xyz) : element(0)
    {
        std::vector<CNode*> list;
        for (std::size_t i = 0; i < xyz.size(); ++i)
        {
            nodes.push_back(std::make_unique<CNode>(i, xyz[i][0], xyz[i][1], xyz[i][2]));
            list.push_back(nodes.back().get());
        }
        element.setElementProperties(type, false);
        element.AssignNodes(list, true);
    }
    // Declared before element, so the nodes are built first and destroyed last, and the element's
    // pointers stay valid for its whole life. Each node has its own allocation, so growth of the
    // vector does not move it.
    std::vector<std::unique_ptr<CNode>> nodes;
    CElem element;
};

// Runs the callable and returns all it wrote to stderr. Calls must not be nested, since Google
// Test allows one stderr capture at a time.
std::string StderrOf(const std::function<void()>& run)
{
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

TEST(ElementType, TableAndKeywords)
{
    struct Row
    {
        const char* name;
        MshElemType type;
        // The column quadratic is the full node count with middle nodes. node_count holds that
        // number even though these elements are not switched to quadratic.
        int corners, quadratic, edges, faces, dimension;
    } rows[] = {
        {"line", MshElemType::LINE, 2, 3, 0, 2, 1},  {"quad", MshElemType::QUAD, 4, 9, 4, 4, 2},
        {"hex", MshElemType::HEX, 8, 20, 12, 6, 3},  {"tri", MshElemType::TRI, 3, 6, 3, 3, 2},
        {"tet", MshElemType::TET, 4, 10, 6, 4, 3},   {"pris", MshElemType::PRIS, 6, 15, 9, 5, 3},
        {"pyra", MshElemType::PYRA, 5, 13, 8, 5, 3},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(MshElemTypeFromName(r.name), r.type);
        EXPECT_EQ(MshElemTypeName(r.type), r.name);
        CElem e(0);
        e.setElementProperties(r.type, false);
        EXPECT_EQ(e.corner_node_count, r.corners) << r.name;
        EXPECT_EQ(e.node_count, r.quadratic) << r.name;
        EXPECT_EQ(e.edge_count, r.edges) << r.name;
        EXPECT_EQ(e.face_count, r.faces) << r.name;
        EXPECT_EQ(e.dimension, r.dimension) << r.name;
        // A fresh element has index slots for its corners only, filled with zeros.
        EXPECT_EQ(e.node_indices, std::vector<long>(r.corners, 0)) << r.name;
    }
    CElem face(0);
    // The second argument marks the element as a face. A quadrilateral then has 8 nodes instead of
    // 9, without the centre node.
    face.setElementProperties(MshElemType::QUAD, true);
    EXPECT_EQ(face.node_count, 8);
    for (const char* other : {"Tri", "triangle", "", "hex "})
        EXPECT_EQ(MshElemTypeFromName(other), MshElemType::INVALID) << other;

    // An unknown type is reported on stderr rather than by an exception, so the exact text is the
    // only sign of the failure.
    CElem invalid(0);
    EXPECT_EQ(StderrOf([&] { invalid.setElementProperties(MshElemType::INVALID, false); }),
              "CElem::setElementProperties MshElemType not handled\n");
}

TEST(ElementTables, EdgesAndFaces)
{
    CElem prism(0);
    prism.setElementProperties(MshElemType::PRIS, false);
    int face[kMaxFaceNodes];
    // The return value says how many entries of face were written; entries beyond it mean nothing.
    ASSERT_EQ(prism.GetElementFaceNodes(2, face), 4);
    EXPECT_EQ(std::vector<int>(face, face + 4), (std::vector<int>{1, 2, 5, 4}));
    // The quadratic flag decides whether middle nodes follow the corners, so the same kind of face
    // grows from 4 to 8 entries.
    prism.quadratic = true;
    ASSERT_EQ(prism.GetElementFaceNodes(3, face), 8);
    // After the corners 5, 2, 0, 3 come the middle nodes in ring order: 14 lies between 5 and 2, 8
    // between 2 and 0, 12 between 0 and 3, and 11 between 3 and 5.
    EXPECT_EQ(std::vector<int>(face, face + 8), (std::vector<int>{5, 2, 0, 3, 14, 8, 12, 11}));

    CElem line(0);
    line.setElementProperties(MshElemType::LINE, false);
    // Both faces of a line return the whole line, nodes 0 and 1, not one end point each.
    for (int f : {0, 1})
    {
        ASSERT_EQ(line.GetElementFaceNodes(f, face), 2);
        EXPECT_EQ(face[0], 0);
        EXPECT_EQ(face[1], 1);
    }

    CElem quad(0);
    quad.setElementProperties(MshElemType::QUAD, false);
    quad.quadratic = true;
    ASSERT_EQ(quad.GetElementFaceNodes(3, face), 3);
    EXPECT_EQ(std::vector<int>(face, face + 3), (std::vector<int>{3, 0, 7}));

    // Every face's middle nodes are the middle nodes of the edges between its
    // corners, in corner order: the face and edge tables agree.
    for (MshElemType type : {MshElemType::HEX, MshElemType::TET, MshElemType::PRIS,
                             MshElemType::PYRA, MshElemType::QUAD, MshElemType::TRI})
    {
        CElem e(0);
        e.setElementProperties(type, false);
        e.quadratic = true;
        for (int f = 0; f < e.face_count; ++f)
        {
            const int n = e.GetElementFaceNodes(f, face);
            // A face of a plane element is an edge with two corners and one middle node, where n /
            // 2 = 1 would be wrong. On volume elements half of the entries are corners: 8 gives 4
            // and 6 gives 3.
            const int corners = (type == MshElemType::QUAD || type == MshElemType::TRI) ? 2 : n / 2;
            // A face with two corners has a single side; going round the ring would visit that
            // side a second time from the other end.
            const int pairs = corners == 2 ? 1 : corners;
            for (int k = 0; k < pairs; ++k)
            {
                const int a = face[k], b = face[(k + 1) % corners];
                // Stays -1 when no edge joins the two corners, which cannot equal a node number
                // and so fails the check.
                int middle = -1;
                for (int g = 0; g < e.edge_count; ++g)
                {
                    int ends[2];
                    e.GetLocalIndicesOfEdgeNodes(g, ends);
                    // The edge table may list the ends in either direction. The middle node of
                    // edge g has the local number corner_node_count + g.
                    if ((ends[0] == a && ends[1] == b) || (ends[0] == b && ends[1] == a))
                        middle = e.corner_node_count + g;
                }
                EXPECT_EQ(face[corners + k], middle)
                    << MshElemTypeName(type) << " face " << f << " corner " << k;
            }
        }
    }

    // The odd start value shows that the call on the line leaves the array unwritten.
    int ends[2] = {-7, -7};
    line.GetLocalIndicesOfEdgeNodes(0, ends);  // a line has no edges
    EXPECT_EQ(ends[0], -7);
    CElem tet(0);
    tet.setElementProperties(MshElemType::TET, false);
    // The order of the two ends matters here, unlike in the loop above: edge 5 runs from node 3 to
    // node 0.
    tet.GetLocalIndicesOfEdgeNodes(5, ends);
    EXPECT_EQ(ends[0], 3);
    EXPECT_EQ(ends[1], 0);
    CElem hex(0);
    hex.setElementProperties(MshElemType::HEX, false);
    // Edge 7 closes the ring of the upper corners, from 7 back to 4, while edge 10 is one of the
    // uprights and joins 2 to 6.
    hex.GetLocalIndicesOfEdgeNodes(7, ends);
    EXPECT_EQ(ends[0], 7);
    EXPECT_EQ(ends[1], 4);
    hex.GetLocalIndicesOfEdgeNodes(10, ends);
    EXPECT_EQ(ends[0], 2);
    EXPECT_EQ(ends[1], 6);

    CElem invalid(0);
    // The call must return 0 as well as print, so a caller looping over the returned count does
    // nothing.
    EXPECT_EQ(StderrOf([&] { EXPECT_EQ(invalid.GetElementFaceNodes(0, face), 0); }),
              "CElem::GetElementFaceNodes MshElemType not handled\n");
    EXPECT_EQ(StderrOf([&] { invalid.GetLocalIndicesOfEdgeNodes(0, ends); }),
              "CElem::GetLocalIndicesOfEdgeNodes() - MshElemType not handled\n");
}

// volume stands for a length, an area or a volume, depending on the element's dimension. The line
// from (1, 1, 1) to (4, 5, 1) has sides 3 and 4 and so length 5.
TEST(ElementMeasure, VolumesAndLengthScales)
{
    const auto cube = mesh_test::UnitCube();
    struct Case
    {
        MshElemType type;
        std::vector<std::array<double, 3>> xyz;
        // The length scale is derived differently for each type. The quadrilateral gives sqrt(4) =
        // 2, the prism the cube root of 0.5, about 0.7937, and the pyramid is expected to give 0.
        double volume, length_scale;
    } cases[] = {
        {MshElemType::LINE, {{1, 1, 1}, {4, 5, 1}}, 5.0, 5.0},
        {MshElemType::QUAD, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 4.0, 2.0},
        {MshElemType::TRI, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0.5, 4.0 * std::sqrt(0.5)},
        {MshElemType::HEX, cube, 1.0, 1.0},
        {MshElemType::TET,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         1.0 / 6.0,
         6.0 * std::sqrt(1.0 / 6.0)},
        {MshElemType::PRIS,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
         0.5,
         0.7937005259840998},
        {MshElemType::PYRA, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 3}}, 1.0, 0.0},
    };
    for (const Case& c : cases)
    {
        Standalone s(c.type, c.xyz);
        s.element.ComputeVolume();
        EXPECT_NEAR(s.element.volume, c.volume, 1e-15) << MshElemTypeName(c.type);
        EXPECT_NEAR(s.element.LengthScale(), c.length_scale, 1e-15) << MshElemTypeName(c.type);
    }

    // A hexahedron sheared along x keeps its volume.
    auto sheared = cube;
    // Nodes 4 to 7 are the upper corners. Shifting them all by 0.7 keeps the base area and the
    // height at 1, so only the slant changes.
    for (int i = 4; i < 8; ++i) sheared[i][0] += 0.7;
    Standalone s(MshElemType::HEX, sheared);
    EXPECT_NEAR(s.element.ComputeMeasure(), 1.0, 1e-15);

    CElem invalid(0);
    // A single call is expected to print the message twice, and the volume stays 0.
    EXPECT_EQ(StderrOf([&] { invalid.ComputeVolume(); }),
              "Error in CElem::ComputeVolume() - MshElemType not found\n"
              "Error in CElem::ComputeVolume() - MshElemType not found\n");
    EXPECT_EQ(invalid.volume, 0.0);
    EXPECT_EQ(invalid.LengthScale(), 0.0);
}

TEST(ElementTransform, ColumnsForLinesAndPlaneElements)
{
    Standalone line(MshElemType::LINE, {{2, 0, 0}, {5, 0, 0}});
    line.element.BuildTransformMatrix();
    // Column 0 is the tangent t = (1, 0, 0), column 1 is h = (0, 0, 1), and column 2 is the normal
    // t x h = (0, -1, 0).
    const double expected_line[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};  // column by column
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(line.element.GetTransformEntry(k), expected_line[k], 1e-15) << k;

    // Built once: moving a node does not change it.
    line.nodes[1]->y = 4.0;
    // The line now points along (3, 4, 0), so a rebuilt tangent would start with 3 / 5 = 0.6.
    // Entry 0 staying at 1 proves that the second call kept the first matrix.
    line.element.BuildTransformMatrix();
    EXPECT_NEAR(line.element.GetTransformEntry(0), 1.0, 1e-15);

    // A line along y: h = (1, 0, 0), normal t x h = -z.
    Standalone line_y(MshElemType::LINE, {{0, 0, 0}, {0, 2, 0}});
    line_y.element.BuildTransformMatrix();
    // Entry k is row k % 3 of column k / 3, so entry 8 is the z part of the normal.
    EXPECT_NEAR(line_y.element.GetTransformEntry(8), -1.0, 1e-15);
    // A diagonal line: columns orthonormal, column 0 the tangent.
    Standalone diagonal(MshElemType::LINE, {{0, 0, 0}, {1, 1, 1}});
    diagonal.element.BuildTransformMatrix();
    // A reference into the element's own data, usable only while the element keeps its transform.
    const Mesh_Group::ElementTransform& T = *diagonal.element.Transform();
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
        {
            double dot = 0.0;
            // T(i, a) is row i of column a, so this multiplies two columns. The result must be 1
            // for a column with itself and 0 for two different ones.
            for (int i = 0; i < 3; ++i) dot += T(i, a) * T(i, b);
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-15) << a << b;
        }
    EXPECT_NEAR(T(0, 0), 1.0 / std::sqrt(3.0), 1e-15);

    // A triangle in the y-z plane: normal along x.
    Standalone tri(MshElemType::TRI, {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    tri.element.BuildTransformMatrix();
    // Entry 6 is the x part of the normal column; entries 3 and 5 are the x and z parts of column
    // 1.
    EXPECT_NEAR(tri.element.GetTransformEntry(6), 1.0, 1e-15);
    EXPECT_NEAR(tri.element.GetTransformEntry(3), 0.0, 1e-15);
    EXPECT_NEAR(tri.element.GetTransformEntry(5), 1.0, 1e-15);  // column 1 = m x t = z

    tri.element.ComputeTriangleNormal();
    // Normal() can be empty, so it is asserted before it is dereferenced.
    ASSERT_TRUE(tri.element.Normal());
    EXPECT_NEAR((*tri.element.Normal())[0], 1.0, 1e-15);

    // Volume elements keep a zero transform.
    Standalone tet(MshElemType::TET, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    tet.element.BuildTransformMatrix();
    for (int k = 0; k < 9; ++k) EXPECT_EQ(tet.element.GetTransformEntry(k), 0.0);
}

TEST(ElementTransform, EdgeNormalInPlanePointsOutwards)
{
    Standalone tri(MshElemType::TRI, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    double n[3] = {9, 9, 9};
    // The two numbers are local corners. The edge from 0 to 1 lies on the x axis with the triangle
    // above it, so outwards is -y.
    tri.element.EdgeNormalInPlane(0, 1, n);
    EXPECT_NEAR(n[0], 0.0, 1e-15);
    EXPECT_NEAR(n[1], -1.0, 1e-15);
    tri.element.EdgeNormalInPlane(1, 2, n);
    // The sloping edge runs from (1, 0) to (0, 1), and its outward unit normal is (1, 1) /
    // sqrt(2).
    EXPECT_NEAR(n[0], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(n[1], std::sqrt(0.5), 1e-15);

    Standalone hex(MshElemType::HEX, mesh_test::UnitCube());
    double untouched[3] = {9, 9, 9};
    // For a volume element the call returns without writing, so the preset 9 survives.
    hex.element.EdgeNormalInPlane(0, 1, untouched);
    EXPECT_EQ(untouched[0], 9.0);
}

TEST(ElementFaces, FaceConstructorTakesTheOwnersNodes)
{
    Standalone hex(MshElemType::HEX, mesh_test::UnitCube());
    // Set before the face is built, because the constructor copies the owner's group at that
    // moment.
    hex.element.material_group = 4;
    // Gives this corner a code of its own before the face is built. Building the face turns node 0
    // into 'B' but must not overwrite this one.
    hex.nodes[5]->location_code = '1';

    CElem face(3, &hex.element, 2);  // corners 0 4 5 1
    EXPECT_EQ(face.type, MshElemType::QUAD);
    EXPECT_EQ(face.dimension, 2);
    // The face is built as a face type, so its quadrilateral counts 8 nodes, not 9.
    EXPECT_EQ(face.node_count, 8);
    EXPECT_EQ(face.Parent(), &hex.element);
    EXPECT_EQ(face.LocalFaceIndex(), 2);
    EXPECT_EQ(face.material_group, 4);
    EXPECT_EQ(face.location_code, 'B');
    EXPECT_EQ(face.node_indices, (std::vector<long>{0, 4, 5, 1}));
    EXPECT_EQ(hex.nodes[0]->location_code, 'B');
    EXPECT_EQ(hex.nodes[5]->location_code, '1');
    // Node 2 is not a corner of face 2, so it keeps its interior code.
    EXPECT_EQ(hex.nodes[2]->location_code, 'I');
    // (its edges are a row of its mesh's edge table)
    EXPECT_TRUE(face.edges.empty());

    Standalone line(MshElemType::LINE, {{0, 0, 0}, {1, 0, 0}});
    // A line cannot own a face element, so the constructor reports the type.
    EXPECT_EQ(StderrOf([&] { CElem bad(0, &line.element, 0); }),
              "CElem::CElem MshElemType not handled\n");

    // SetFace reuses an element as a face of a volume element.
    CElem scratch;
    // SetFace writes into existing slots, so room must be made first. Eight slots are enough for
    // the largest face, a quadrilateral with middle nodes.
    scratch.AllocateEightNodeSlots();
    EXPECT_EQ(scratch.SetFace(&hex.element, 1), 4);
    EXPECT_EQ(scratch.type, MshElemType::QUAD);
    // The face shares the owner's node objects; the pointers are equal, so nothing is copied and
    // the owner's nodes must outlive the face.
    EXPECT_EQ(scratch.nodes[3], hex.nodes[7].get());
    EXPECT_EQ(scratch.node_indices, (std::vector<long>{4, 5, 6, 7}));
    scratch.ComputeVolume();
    EXPECT_NEAR(scratch.volume, 1.0, 1e-15);

    Standalone tri(MshElemType::TRI, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // A triangle is not a volume element, so SetFace reports it and returns 0 instead of a corner
    // count.
    EXPECT_EQ(StderrOf([&] { EXPECT_EQ(scratch.SetFace(&tri.element, 0), 0); }),
              "CElem::SetFace MshElemType not handled\n");

    // Template constructor: the type without nodes.
    CElem column(9, &hex.element);
    EXPECT_EQ(column.type, MshElemType::HEX);
    EXPECT_EQ(column.material_group, 4);
    // One empty slot for each of the six faces: the new element is not linked to any neighbour
    // yet.
    EXPECT_EQ(column.neighbors, std::vector<CElem*>(6, nullptr));
    EXPECT_TRUE(column.edges.empty());
    EXPECT_TRUE(column.nodes.empty());
}

TEST(ElementCopies, TargetsMustHoldTheEntries)
{
    Standalone tri(MshElemType::TRI, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Five slots for three nodes: the remaining -1 values show that a larger target is accepted
    // and its tail left alone.
    std::vector<long> indices(5, -1);
    EXPECT_TRUE(tri.element.CopyNodeIndices(indices));
    EXPECT_EQ(indices, (std::vector<long>{0, 1, 2, -1, -1}));

    std::vector<long> short_list(2, -1);
    std::string err = StderrOf([&] { EXPECT_FALSE(tri.element.CopyNodeIndices(short_list)); });
    EXPECT_EQ(err,
              "CElem::CopyNodeIndices: the target of element 0 holds 2 entries, 3 are needed\n");
    // The size is checked before any entry is written, so a refused call leaves the target
    // unchanged instead of half filled.
    EXPECT_EQ(short_list, (std::vector<long>{-1, -1}));

    std::vector<CNode*> pointers(2);
    // StderrOf is used here just to keep the expected message out of the test output; the text
    // itself is not compared.
    StderrOf([&] { EXPECT_FALSE(tri.element.CopyNodePointers(pointers)); });
    pointers.resize(3);
    EXPECT_TRUE(tri.element.CopyNodePointers(pointers));
    EXPECT_EQ(pointers[2], tri.nodes[2].get());

    // The edges of a triangle of a mesh.
    auto mesh = mesh_test::BuildMesh(mesh_test::TwoTriangles());
    CElem& t0 = *mesh->element_list[0];
    std::vector<CEdge*> edge_out(1);
    StderrOf([&] { EXPECT_FALSE(t0.CopyEdgePointers(edge_out)); });
    edge_out.resize(3);
    EXPECT_TRUE(t0.CopyEdgePointers(edge_out));
    EXPECT_EQ(edge_out, (std::vector<CEdge*>(t0.edges)));
    // Despite its name this call writes into the element: the given signs become the orientation
    // of its edges. One sign for three edges is refused.
    StderrOf([&] { EXPECT_FALSE(t0.CopyEdgeOrientation({1})); });
    EXPECT_TRUE(t0.CopyEdgeOrientation({1, -1, 1}));
    EXPECT_EQ(t0.edges.Signs(), (std::vector<int>{1, -1, 1}));

    // AssignNodes with a list that is too short leaves the element as it was.
    CElem quad(0);
    quad.setElementProperties(MshElemType::QUAD, false);
    std::vector<CNode*> three = {tri.nodes[0].get(), tri.nodes[1].get(), tri.nodes[2].get()};
    // A quadrilateral needs four nodes. The three given are refused before anything is stored, so
    // nodes stays empty.
    StderrOf([&] { quad.AssignNodes(three, true); });
    EXPECT_TRUE(quad.nodes.empty());
}

TEST(ElementMarks, MarkReachesNodesAndEdges)
{
    Standalone tri(MshElemType::TRI, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The mark is stored on the node objects themselves, so marking one element also changes what
    // other elements with the same nodes see.
    tri.element.MarkWithNodesAndEdges(false);
    EXPECT_FALSE(tri.element.mark);
    EXPECT_FALSE(tri.nodes[2]->mark);
    tri.element.MarkWithNodesAndEdges(true);
    EXPECT_TRUE(tri.nodes[0]->mark);

    // The edges of a mesh, once made, take the mark.
    auto mesh = mesh_test::BuildMesh(mesh_test::TwoTriangles());
    CElem& t1 = *mesh->element_list[1];
    // The reference points to the mesh's edge object, so the checks below read the mark where the
    // mesh keeps it.
    CEdge& edge = *t1.edges[1];
    t1.MarkWithNodesAndEdges(false);
    EXPECT_FALSE(edge.mark);
    t1.MarkWithNodesAndEdges(true);
    EXPECT_TRUE(edge.mark);
}

TEST(EntityOutput, NodeEdgeAndTecplotLines)
{
    CNode node(7, 1.5, -2.0, 0.25);
    std::ostringstream os;
    // Print takes the number of decimals from the stream, so the caller sets the precision first:
    // 3 turns 1.5 into 1.500e+00.
    os.precision(3);
    node.Print(os);
    EXPECT_EQ(os.str(), "             7 1.500e+00 -2.000e+00 2.500e-01 \n");
    std::ostringstream with_area;
    with_area.precision(2);
    // The second argument adds an $AREA field to the same line.
    node.Print(with_area, 0.5);
    EXPECT_EQ(with_area.str(), "             7 1.50e+00 -2.00e+00 2.50e-01 $AREA 5.00e-01\n");

    CNode other(8, 0, 0, 0);
    CEdge edge(4, false);
    // The third slot is for a middle node. It is null for this linear edge, and Print must list
    // the two end nodes only.
    edge.nodes = {&node, &other, nullptr};
    std::ostringstream edge_text;
    edge_text.precision(1);
    edge.Print(edge_text);
    EXPECT_EQ(edge_text.str(),
              "Edge: 4\nNode: 0\n             7 1.5e+00 -2.0e+00 2.5e-01 \n"
              "Node: 1\n             8 0.0e+00 0.0e+00 0.0e+00 \n\n");

    struct Case
    {
        MshElemType type;
        int nodes;
        // Indices are printed plus one, and smaller elements repeat nodes to fill the 4 or 8
        // places. A prism with nodes 0 to 5 doubles the first node of each triangle, giving 1 1 2
        // 3 4 4 5 6.
        const char* line;
    } cases[] = {
        {MshElemType::LINE, 2, "1  2  2  1  \n"},
        {MshElemType::TRI, 3, "1  2  3  1  \n"},
        {MshElemType::QUAD, 4, "1  2  3  4  \n"},
        {MshElemType::TET, 4, "1  2  3  4  \n"},
        {MshElemType::PRIS, 6, "1  1  2  3  4  4  5  6  \n"},
        {MshElemType::PYRA, 5, "1  2  3  4  5  5  5  5  \n"},
        {MshElemType::HEX, 8, "1  2  3  4  5  6  7  8  \n"},
    };
    for (const Case& c : cases)
    {
        CElem e(0);
        e.setElementProperties(c.type, false);
        for (int i = 0; i < c.nodes; ++i) e.node_indices[i] = i;
        std::ostringstream tec;
        e.PrintTecplotConnectivity(tec);
        EXPECT_EQ(tec.str(), c.line) << MshElemTypeName(c.type);
    }
}

TEST(EntityIdentity, EdgesByNodeObjectsNodesByIndex)
{
    // The copies have the same indices and coordinates as a and b but are different objects, which
    // is what separates the two kinds of comparison.
    CNode a(0, 0, 0, 0), b(1, 1, 0, 0), a_copy(0, 0, 0, 0), b_copy(1, 1, 0, 0);
    CEdge ab(0, false), ba(1, false), copies(2, false);
    ab.nodes = {&a, &b, nullptr};
    ba.nodes = {&b, &a, nullptr};
    copies.nodes = {&a_copy, &b_copy, nullptr};
    // The order of the end nodes does not matter for equality of edges.
    EXPECT_TRUE(ab == ba);
    // Equal node indices are not enough for edges: their ends must be the very same objects.
    EXPECT_FALSE(ab == copies);
    EXPECT_TRUE(a == a_copy);  // nodes compare by index
    EXPECT_FALSE(a == b);
    CNode moved(0, 5, 5, 5);
    EXPECT_TRUE(a == moved);

    EXPECT_DOUBLE_EQ(ab.ComputeLength(), 1.0);
    double mid[3], dir[3], unit[3];
    ab.Midpoint(mid);
    EXPECT_EQ(mid[0], 0.5);
    // The direction runs from the first node to the second, so the reversed edge gives -1 where ab
    // would give 1.
    ba.DirectionVector(dir);
    EXPECT_EQ(dir[0], -1.0);
    // The length 2 is deliberate: the raw product would be (0, -2, 0), so a result of -1 shows
    // that it is normalised.
    const double z[3] = {0, 0, 2};
    ab.CrossProductUnit(z, unit);  // x cross z = -y
    EXPECT_NEAR(unit[1], -1.0, 1e-15);
}
// The members few elements need live in one block made on first use: the
// elements of a volume mesh have none after reading and linking, its
// boundary faces have their owner, a plane element its transform.
TEST(ElementExtras, MadeOnlyForTheElementsThatNeedThem)
{
    auto mesh = mesh_test::BuildMesh(mesh_test::UnitCube(), {"0 hex 0 1 2 3 4 5 6 7"});
    const CElem& hex = *mesh->element_list[0];
    // A null block is the normal state, so the getters must cope with it: no parent, face index
    // -1, no transform and an empty value list.
    EXPECT_EQ(hex.Extras(), nullptr);
    EXPECT_EQ(hex.Parent(), nullptr);
    EXPECT_EQ(hex.LocalFaceIndex(), -1);
    EXPECT_EQ(hex.Transform(), nullptr);
    EXPECT_TRUE(hex.MaterialValues().empty());
    EXPECT_EQ(hex.RotationAngles(), nullptr);
    ASSERT_EQ(mesh->face_list.size(), 6u);
    for (const auto& face : mesh->face_list)
    {
        ASSERT_NE(face->Extras(), nullptr);
        EXPECT_EQ(face->Parent(), &hex);
        // The link goes both ways: the face knows its owner and local index, and the owner's
        // neighbour slot of that index holds the boundary face.
        EXPECT_EQ(hex.neighbors[static_cast<std::size_t>(face->LocalFaceIndex())], face.get());
    }

    Standalone tri(MshElemType::TRI, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(tri.element.Extras(), nullptr);
    // Three different members are filled in turn. The checks after them show that adding a later
    // one does not lose those set earlier.
    tri.element.SetRotationAngles({1.0, 2.0, 3.0});
    tri.element.EditMaterialValues().push_back(0.5);
    tri.element.BuildTransformMatrix();
    ASSERT_NE(tri.element.RotationAngles(), nullptr);
    EXPECT_EQ(*tri.element.RotationAngles(), (std::array<double, 3>{1.0, 2.0, 3.0}));
    EXPECT_EQ(tri.element.MaterialValues(), std::vector<double>{0.5});
    ASSERT_NE(tri.element.Transform(), nullptr);
    EXPECT_EQ(tri.element.GetTransformEntry(8), 1.0);  // the normal of the x-y plane
    // Only the transform goes away. GetTransformEntry then returns 0 rather than failing, so a
    // zero entry alone does not tell whether a transform exists.
    tri.element.DropTransform();
    EXPECT_EQ(tri.element.Transform(), nullptr);
    EXPECT_EQ(tri.element.GetTransformEntry(8), 0.0);
}
}  // namespace
