// A linear head field is in the span of every linear element, so groundwater
// flow with the field on the boundary of a distorted mesh reproduces it at
// the inner nodes to rounding, and the velocity at every Gauss point is
// -K grad h, here with a full anisotropic conductivity.
#include "assembly_test_support.h"

namespace
{
using assembly_test::AssemblyTest;
using assembly_test::Point;

constexpr int kCells = 3;  // per direction, on [0, 3]^d
// It must equal kCells, because the grid nodes sit at whole numbers and the boundary test compares
// coordinates with kSide exactly.
constexpr double kSide = 3.0;

// Numbers run along x first, then y, then z, and must match the order in which GridNodes pushes
// its points. Node (1, 2, 0) is (0 * 4 + 2) * 4 + 1 = 9.
int NodeNumber(int i, int j, int k)
{
    return (k * (kCells + 1) + j) * (kCells + 1) + i;
}

// The grid's nodes; inner nodes moved by a fixed pattern so that no element
// is affine.
std::vector<Point> GridNodes(int dimension)
{
    std::vector<Point> nodes;
    // A plane mesh has the single layer k = 0, so all its nodes have z = 0.
    const int nk = dimension == 3 ? kCells + 1 : 1;
    for (int k = 0; k < nk; ++k)
        for (int j = 0; j <= kCells; ++j)
            for (int i = 0; i <= kCells; ++i)
            {
                Point x = {double(i), double(j), double(k)};
                // Nodes on the outer faces keep their exact whole-number coordinates; moving one
                // would make the exact comparisons with 0 and kSide miss it.
                const bool inner = i > 0 && i < kCells && j > 0 && j < kCells &&
                                   (dimension == 2 || (k > 0 && k < kCells));
                if (inner)
                {
                    // Each remainder less 1 is -1, 0 or 1, so a node moves by at most 0.2 of a
                    // unit cell along an axis. In the plane, node (1, 1) goes to (0.85, 0.8).
                    x[0] += 0.15 * ((i + 2 * j + k) % 3 - 1);
                    x[1] += 0.2 * ((2 * i + j) % 3 - 1);
                    if (dimension == 3) x[2] += 0.1 * ((i + j + 2 * k) % 3 - 1);
                }
                nodes.push_back(x);
            }
    return nodes;
}

std::string Record(const char* type, const std::vector<int>& nodes)
{
    std::string text = std::string("0 ") + type;
    for (int n : nodes) text += " " + std::to_string(n);
    return text;
}

std::vector<std::string> GridElements(MshElemType type)
{
    std::vector<std::string> elements;
    // Plane types take one layer of cells. Their corners c[4] to c[7] are still computed but
    // number no existing node, so the QUAD and TRI cases must not use them.
    const bool solid = type == MshElemType::HEX || type == MshElemType::TET ||
                       type == MshElemType::PRIS;
    for (int k = 0; k < (solid ? kCells : 1); ++k)
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i)
            {
                // The cell's corners c[bits], bit 0 along x, 1 along y, 2 along z.
                int c[8];
                // Corner 5 is binary 101, which is the node (i + 1, j, k + 1).
                for (int b = 0; b < 8; ++b)
                    c[b] = NodeNumber(i + (b & 1), j + ((b >> 1) & 1), k + ((b >> 2) & 1));
                switch (type)
                {
                    case MshElemType::QUAD:
                        // The nodes go round the cell, so c[3] comes before c[2]; in bit order the
                        // sides would cross. The first cell gives "0 quad 0 1 5 4".
                        elements.push_back(Record("quad", {c[0], c[1], c[3], c[2]}));
                        break;
                    case MshElemType::TRI:
                        elements.push_back(Record("tri", {c[0], c[1], c[3]}));
                        elements.push_back(Record("tri", {c[0], c[3], c[2]}));
                        break;
                    case MshElemType::HEX:
                        // The lower face is listed round its edge, then the upper face in the same
                        // order, so that node m + 4 lies above node m.
                        elements.push_back(
                            Record("hex", {c[0], c[1], c[3], c[2], c[4], c[5], c[7], c[6]}));
                        break;
                    case MshElemType::PRIS:
                        // The two triangles of the TRI case form the base, and the same corners
                        // plus 4 form the top.
                        elements.push_back(Record("pris", {c[0], c[1], c[3], c[4], c[5], c[7]}));
                        elements.push_back(Record("pris", {c[0], c[3], c[2], c[4], c[7], c[6]}));
                        break;
                    case MshElemType::TET:
                    {
                        // The six tetrahedra around the diagonal c0-c7, one per
                        // order of the axes.
                        const int orders[6][3] = {{1, 2, 4}, {1, 4, 2}, {2, 1, 4},
                                                  {2, 4, 1}, {4, 1, 2}, {4, 2, 1}};
                        // Each order walks from c0 to c7 by adding one axis bit at a time: {1, 2,
                        // 4} gives c0, c1, c3, c7. Three of the orders are odd permutations, so
                        // the tetrahedra come in both orientations. Every cell is cut alike, so
                        // neighbours share the diagonals of their common face.
                        for (const auto& o : orders)
                            elements.push_back(
                                Record("tet", {c[0], c[o[0]], c[o[0] + o[1]], c[7]}));
                        break;
                    }
                    default:
                        break;
                }
            }
    return elements;
}

class LinearField : public AssemblyTest
{
};

TEST_F(LinearField, ReproducedOnDistortedMeshesWithVelocityMinusKGradH)
{
    // Both tensors are symmetric and stored by rows. The off-diagonal terms make the velocity
    // differ in direction from the gradient.
    const double K2[4] = {2e-5, 5e-6, 5e-6, 1e-5};
    const double K3[9] = {2e-5, 5e-6, 0, 5e-6, 1e-5, 2e-6, 0, 2e-6, 3e-5};
    const double gradient[3] = {0.3, -0.2, 0.5};
    for (MshElemType type :
         {MshElemType::QUAD, MshElemType::TRI, MshElemType::HEX, MshElemType::TET, MshElemType::PRIS})
    {
        SCOPED_TRACE(MshElemTypeName(type));
        Reset();
        const int dimension = type == MshElemType::QUAD || type == MshElemType::TRI ? 2 : 3;
        const double* K = dimension == 2 ? K2 : K3;
        std::string tensor = "ANISOTROPIC";
        for (int i = 0; i < dimension * dimension; ++i) tensor += " " + assembly_test::Text(K[i]);
        AddMesh(GridNodes(dimension), GridElements(type));
        ReadMaterials(assembly_test::kWater,
                      "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n" + std::to_string(dimension) +
                          "\n$PERMEABILITY_TENSOR\n" + tensor + "\n#STOP\n",
                      assembly_test::Numerics("GROUNDWATER_FLOW",
                                              "$LINEAR_SOLVER\n1 1 1e-16 1000 1.0 1 2\n"));
        CNQProcess& p = Create(GROUNDWATER_FLOW);
        auto head = [&](const Point& x)
        { return 1.0 + gradient[0] * x[0] + gradient[1] * x[1] + gradient[2] * x[2]; };
        auto boundary = [&](const Point& x)
        {
            // Only the mesh's own axes are tested. In the plane every node has z = 0, so testing z
            // too would make them all boundary nodes and leave nothing to solve.
            for (int d = 0; d < dimension; ++d)
                if (x[d] == 0.0 || x[d] == kSide) return true;
            return false;
        };
        Assemble(p);
        Solve(p, boundary, head);
        for (const auto& node : p.mesh->node_list)
            EXPECT_NEAR(p.FetchNodeValue(node->index, 1), head(node->Coordinates()), 1e-12)
                << "node " << node->index;

        ComputeVelocities(p);
        // In the plane v[2] stays 0, and the check below still covers it. There v[0] = -(2e-5 *
        // 0.3 - 5e-6 * 0.2) = -5e-6.
        double v[3] = {0.0, 0.0, 0.0};
        for (int i = 0; i < dimension; ++i)
            for (int j = 0; j < dimension; ++j) v[i] -= K[i * dimension + j] * gradient[j];
        for (const ElementGPVelocity record : gp_velocity_store)
            for (int g = 0; g < record.Cols(); ++g)
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(record.At(i, g), v[i], 1e-15);
    }
}

// The velocity records hold the Gauss points of the element's rule: the
// points per direction of $ELE_GAUSS_POINTS for quadrilaterals and
// hexahedra, the type's own rule otherwise; the mean is taken over them.
TEST_F(LinearField, VelocityRecordsFollowTheRule)
{
    for (int points : {2, 3})
        for (MshElemType type : {MshElemType::QUAD, MshElemType::HEX, MshElemType::TET})
        {
            SCOPED_TRACE(std::to_string(points) + " " + MshElemTypeName(type));
            Reset();
            const int dimension = type == MshElemType::QUAD ? 2 : 3;
            AddMesh(GridNodes(dimension), GridElements(type));
            ReadMaterials(assembly_test::kWater, assembly_test::Medium(dimension, 1e-5),
                          assembly_test::Numerics("GROUNDWATER_FLOW",
                                                  "$ELE_GAUSS_POINTS\n" + std::to_string(points) +
                                                      "\n"));
            CNQProcess& p = Create(GROUNDWATER_FLOW);
            // The head is set directly, without assembling or solving. Its gradient is 2 along x,
            // so a conductivity of 1e-5 gives the velocity -2e-5 at every point.
            SetValues(p, [](const Point& x) { return 2.0 * x[0]; });
            ComputeVelocities(p);
            // Two points per direction give 4 for the quadrilateral and 8 for the hexahedron,
            // three give 9 and 27; the tetrahedron has 5 in both passes.
            const int expected = type == MshElemType::TET ? 5 : (dimension == 2 ? points * points
                                                                                 : points * points * points);
            for (const ElementGPVelocity record : gp_velocity_store)
            {
                ASSERT_EQ(record.Cols(), expected);
                double mean[3];
                record.AverageVelocity(mean);
                // The velocity is uniform, so its mean does not depend on the number of points.
                EXPECT_NEAR(mean[0], -2e-5, 1e-18);
                EXPECT_NEAR(mean[1], 0.0, 1e-18);
            }
        }
}
}  // namespace
