// The ECLIPSE grid file, its check against the mesh, the neighbours of the
// blocks with their cache file, the block faces and the radial grids.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "coupling/coupling_test_support.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_grid_file.h"
#include "mesh/mesh.h"
#include "test_support.h"

namespace
{
using eclipse_files::BoxGrid;
using eclipse_files::GridCell;
using eclipse_files::GridFileText;

// Two blocks along x: x 0..1 and 1..3, y 0..1, depth 0..1.
const BoxGrid kTwoBlocks{{0, 1, 3}, {0, 1}, {0, 1}};

// The mesh of a radial grid: x = r sin(theta), y = r cos(theta).
std::vector<std::array<double, 3>> RadialNodes(const BoxGrid& grid)
{
    std::vector<std::array<double, 3>> nodes = grid.MeshNodes();
    for (auto& n : nodes)
    {
        const double theta = n[1] * 3.141592653589793 / 180.0, r = n[0];
        n = {r * std::sin(theta), r * std::cos(theta), n[2]};
    }
    return nodes;
}

// Eight nodes of its own per cell, in the element's order (corners 0, 1,
// 3, 2, 4, 5, 7, 6), z = -depth; radial corners turned into x and y.
std::vector<std::array<double, 3>> MeshOfCells(const std::vector<GridCell>& cells, bool radial)
{
    std::vector<std::array<double, 3>> nodes;
    for (const GridCell& cell : cells)
        for (int c : kCornerOfElementNode)
        {
            double x = cell.corners[3 * c], y = cell.corners[3 * c + 1];
            if (radial)
            {
                const double theta = y * 3.141592653589793 / 180.0, r = x;
                x = r * std::sin(theta);
                y = r * std::cos(theta);
            }
            nodes.push_back({x, y, -cell.corners[3 * c + 2]});
        }
    return nodes;
}

class EclipseGrid : public coupling_test::CouplingTest
{
protected:
    // The grid file of the cells, read into the coupling; answers what the
    // reading printed.
    std::string Read(const std::vector<GridCell>& cells, bool radial = false)
    {
        const std::string path = dir_.Write("CASE.FGRID", GridFileText(cells, radial));
        testing::internal::CaptureStdout();
        e_->ReadEclipseGrid(path);
        return testing::internal::GetCapturedStdout();
    }
    // The mesh of the grid (converted when radial), the grid read and
    // compared with it.
    bool ReadAndCompare(const BoxGrid& grid, bool radial = false)
    {
        AddMesh(radial ? RadialNodes(grid) : grid.MeshNodes(), grid.MeshElements());
        Read(grid.Cells(), radial);
        testing::internal::CaptureStdout();
        const bool same = e_->CompareElements();
        compare_output_ = testing::internal::GetCapturedStdout();
        return same;
    }
    // Neighbours, faces and their links, as the first step makes them.
    std::string MapFaces()
    {
        testing::internal::CaptureStdout();
        e_->DetermineNeighbourElements(dir_ / "CASE");
        EXPECT_TRUE(e_->CreateFaces());
        EXPECT_TRUE(e_->ConnectFacesToElements());
        return testing::internal::GetCapturedStdout();
    }
    const BlockFace& Face(int block, int slot) const
    {
        return *e_->faces[e_->blocks[block]->face_indices[slot]];
    }

    pmx_test::TempDir dir_;
    std::unique_ptr<EclipseCoupling> e_ = std::make_unique<EclipseCoupling>();
    std::string compare_output_;
};

TEST_F(EclipseGrid, BlocksMatchTheMesh)
{
    e_->phase_names = {"WATER"};
    ASSERT_TRUE(ReadAndCompare(kTwoBlocks));
    EXPECT_EQ(e_->block_count, 2);
    EXPECT_EQ(e_->active_block_count, 2);
    EXPECT_EQ(e_->grid_max_i, 2);
    EXPECT_EQ(e_->grid_max_j, 1);
    EXPECT_EQ(e_->grid_max_k, 1);
    EXPECT_FALSE(e_->radial);
    const GridBlock& b = *e_->blocks[1];
    EXPECT_EQ(b.index, 1);
    EXPECT_EQ(b.i, 2);
    EXPECT_EQ(b.corner_x[3], 3.0);
    EXPECT_EQ(b.corner_y[3], 1.0);
    EXPECT_EQ(b.corner_z[7], 1.0);
    // The element's centroid and volume.
    EXPECT_DOUBLE_EQ(b.centroid[0], 2.0);
    EXPECT_DOUBLE_EQ(b.centroid[2], -0.5);
    EXPECT_DOUBLE_EQ(b.volume, 2.0);
    EXPECT_DOUBLE_EQ(e_->blocks[0]->volume, 1.0);
}

// A mesh node off its corner by up to 1e-7 in each coordinate matches; the
// mesh's z must be the negative depth.
TEST_F(EclipseGrid, ElementCheckTolerance)
{
    struct Case
    {
        int node;
        int coordinate;
        double shift;
        bool match;
        const char* message;
    } cases[] = {
        {4, 0, 5e-8, true, ""},
        {4, 1, -5e-8, true, ""},
        {4, 2, 2e-7, false, "Error: node 2 (mesh node 4) of element 0 lies at"},
        {11, 1, 2e-7, false, "Error: node 6 (mesh node 11) of element 1 lies at"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.node);
        process_test::ResetRunState();
        e_ = std::make_unique<EclipseCoupling>();
        std::vector<std::array<double, 3>> nodes = kTwoBlocks.MeshNodes();
        nodes[c.node][c.coordinate] += c.shift;
        AddMesh(nodes, kTwoBlocks.MeshElements());
        Read(kTwoBlocks.Cells());
        testing::internal::CaptureStdout();
        EXPECT_EQ(e_->CompareElements(), c.match);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }

    // z = +depth.
    process_test::ResetRunState();
    std::vector<std::array<double, 3>> upside = kTwoBlocks.MeshNodes();
    for (auto& n : upside) n[2] = -n[2];
    AddMesh(upside, kTwoBlocks.MeshElements());
    Read(kTwoBlocks.Cells());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(e_->CompareElements());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("of element 0 lies at"),
              std::string::npos);

    // One element fewer than blocks; an element that is no hexahedron.
    process_test::ResetRunState();
    AddMesh(kTwoBlocks.MeshNodes(), {kTwoBlocks.MeshElements()[0]});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(e_->CompareElements());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "        CompareElements() Error: The number of elements between Harnix and "
              "Eclipse is not equal!\n");
    process_test::ResetRunState();
    AddMesh(kTwoBlocks.MeshNodes(), {"0 tet 0 1 3 6", kTwoBlocks.MeshElements()[1]});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(e_->CompareElements());
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "Error: element 0 has 4 nodes; the ECLIPSE cell (1, 1, 1) has eight corners"),
              std::string::npos);
}

TEST_F(EclipseGrid, RecordLayout)
{
    // COORDS data on two lines: CORNERS three lines below; an inactive cell
    // makes no block and takes no index.
    std::vector<GridCell> cells = BoxGrid{{0, 1, 2, 3}, {0, 1}, {0, 1}}.Cells();
    cells[0].coords_on_two_lines = true;
    cells[1].active = 0;
    const std::string out = Read(cells);
    EXPECT_EQ(out.find("        ReadEclipseGrid()                     Time: "), 0u) << out;
    ASSERT_EQ(e_->block_count, 2);
    EXPECT_EQ(e_->blocks[0]->corner_x[1], 1.0);
    EXPECT_EQ(e_->blocks[1]->index, 1);
    EXPECT_EQ(e_->blocks[1]->i, 3);
    EXPECT_EQ(e_->blocks[1]->corner_x[0], 2.0);
    EXPECT_EQ(e_->grid_max_i, 3);
}

TEST_F(EclipseGrid, BrokenRecordsEndTheRun)
{
    const std::string path = dir_ / "CASE.FGRID";
    std::vector<GridCell> cells = kTwoBlocks.Cells();
    cells[1].without_corners_header = true;
    dir_.Write("CASE.FGRID", GridFileText(cells));
    PMX_EXPECT_FATAL(e_->ReadEclipseGrid(path),
                     "Error in ReadEclipseGrid: " + path +
                         ":12: COORDS: Error in the file structure of the grid file! The cell "
                         "(2, 1, 1) has no CORNERS header two or three lines below its COORDS "
                         "header");

    // The file ends inside a record.
    std::string text = GridFileText(kTwoBlocks.Cells());
    dir_.Write("CASE.FGRID", text.substr(0, text.size() - 40));
    PMX_EXPECT_FATAL(e_->ReadEclipseGrid(path),
                     "Error in ReadEclipseGrid: " + path +
                         ":14: CORNERS: the record of the cell (2, 1, 1) ends before its 24 "
                         "values");
    const std::string coords = "  2  1  1  2  1  0  0\n";
    ASSERT_NE(text.find(coords), std::string::npos);
    dir_.Write("CASE.FGRID", text.replace(text.find(coords), coords.size(), "  2  1  1\n"));
    PMX_EXPECT_FATAL(e_->ReadEclipseGrid(path),
                     "Error in ReadEclipseGrid: " + path +
                         ":12: COORDS: the record ends before its five integers");

    dir_.Write("CASE.FGRID", " 'RADIAL  '            1 'CHAR'\n 'MAYBE   '\n");
    PMX_EXPECT_FATAL(e_->ReadEclipseGrid(path),
                     "The phrase below the keyword RADIAL does not contain TRUE or FALSE! The "
                     "program is aborted!");
    PMX_EXPECT_FATAL(e_->ReadEclipseGrid(dir_ / "none.FGRID"), "The program is canceled");
}

TEST_F(EclipseGrid, NeighboursAndTheirCache)
{
    e_->phase_names = {"WATER"};
    ASSERT_TRUE(ReadAndCompare(kTwoBlocks));
    std::string out = MapFaces();
    EXPECT_NE(out.find("           Create new *.neighbours file.\n"), std::string::npos);
    const std::string cache = dir_ / "CASE.neighbours";
    const std::string written =
        "Element  X  Y  Z  N1  N2  N3  N4  N5  N6\n"
        "0  0.5  0.5  -0.5  -1  1  -1  -1  -1  -1\n"
        "1  2  0.5  -0.5  0  -1  -1  -1  -1  -1\n";
    EXPECT_EQ(pmx_test::ReadFile(cache), written);

    // A fitting cache is taken as it stands (here with other neighbours);
    // one that does not fit is rewritten.
    const std::string other =
        "Element  X  Y  Z  N1  N2  N3  N4  N5  N6\n"
        "0  0.5  0.5  -0.5  -1  -1  -1  -1  -1  1\n"
        "1  2.0009  0.5  -0.5  -1  -1  -1  -1  0  -1\n";
    struct Case
    {
        std::string text;
        bool taken;
    } cases[] = {
        {other, true},
        {"Element  X  Y  Z  N1  N2  N3  N4  N5  N6\n"
         "0  0.5  0.5  -0.5  -1  -1  -1  -1  -1  1\n"
         "1  2.002  0.5  -0.5  -1  -1  -1  -1  0  -1\n",
         false},
        {"Element  X  Y  Z  N1  N2  N3  N4  N5  N6\n"
         "0  0.5  0.5  -0.5  -1  2  -1  -1  -1  -1\n"
         "1  2  0.5  -0.5  0  -1  -1  -1  -1  -1\n",
         false},
        {"Element  X  Y  Z  N1  N2  N3  N4  N5  N6\n"
         "0  0.5  0.5  -0.5  -1  1  -1  -1  -1  -1\n",
         false},
        {"Element  X  Y  Z  N1  N2  N3  N4  N5  N6\n"
         "1  2  0.5  -0.5  0  -1  -1  -1  -1  -1\n"
         "0  0.5  0.5  -0.5  -1  1  -1  -1  -1  -1\n",
         false},
        {other.substr(0, other.size() - 1), false},  // no line end after the last row
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        dir_.Write("CASE.neighbours", c.text);
        testing::internal::CaptureStdout();
        e_->DetermineNeighbourElements(dir_ / "CASE");
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("Create new") == std::string::npos, c.taken) << out;
        EXPECT_EQ(pmx_test::ReadFile(cache), c.taken ? c.text : written);
        EXPECT_EQ(e_->blocks[0]->neighbours[5], c.taken ? 1 : -1);
        EXPECT_EQ(e_->blocks[1]->neighbours[0], c.taken ? -1 : 0);
    }
}

TEST_F(EclipseGrid, NeighboursByCellIndex)
{
    // Cells I = 3 and 4 side by side, a third one below the first, and one
    // off by two in J (no neighbour).
    std::vector<GridCell> cells = BoxGrid{{0, 1, 2}, {0, 1}, {0, 1, 2}}.Cells();
    for (GridCell& c : cells) c.i += 2;
    cells.erase(cells.begin() + 3);
    GridCell far = cells[0];
    far.j = 3;
    cells.push_back(far);
    Read(cells);
    testing::internal::CaptureStdout();
    e_->DetermineNeighbourElements(dir_ / "CASE");
    testing::internal::GetCapturedStdout();
    using N = std::array<int, 6>;
    EXPECT_EQ(e_->blocks[0]->neighbours, (N{-1, 1, -1, -1, -1, 2}));
    EXPECT_EQ(e_->blocks[1]->neighbours, (N{0, -1, -1, -1, -1, -1}));
    EXPECT_EQ(e_->blocks[2]->neighbours, (N{-1, -1, -1, -1, 0, -1}));
    EXPECT_EQ(e_->blocks[3]->neighbours, (N{-1, -1, -1, -1, -1, -1}));

    cells.push_back(cells[1]);
    Read(cells);
    PMX_EXPECT_FATAL(e_->DetermineNeighbourElements(dir_ / "CASE"),
                     "Error in DetermineNeighbourElements: the ECLIPSE blocks 1 and 4 have the "
                     "same cell (4, 1, 1)");
}

TEST_F(EclipseGrid, ProgressAtEveryTenthOfTheBlocks)
{
    Read(BoxGrid{{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}, {0, 1}}.Cells());
    testing::internal::CaptureStdout();
    e_->DetermineNeighbourElements(dir_ / "CASE");
    const std::string out = testing::internal::GetCapturedStdout();
    for (int percent = 0; percent < 100; percent += 10)
        EXPECT_NE(out.find("              " + std::to_string(percent) + " %\n"), std::string::npos)
            << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '%'), 10);
}

// A lone block gets all six faces; two blocks along I share one I+ face,
// the block on its minus side first.
TEST_F(EclipseGrid, Faces)
{
    e_->phase_names = {"WATER", "OIL"};
    ASSERT_TRUE(ReadAndCompare(BoxGrid{{0, 2}, {0, 1}, {0, 3}}));
    MapFaces();
    ASSERT_EQ(e_->faces.size(), 6u);
    const char* order[6] = {"I+", "I-", "J+", "J-", "K+", "K-"};
    // Area and centroid of each side of the 2 x 1 x 3 box (z = -depth).
    const double areas[6] = {3, 3, 6, 6, 2, 2};
    const Point3 centroids[6] = {{2, 0.5, -1.5}, {0, 0.5, -1.5}, {1, 1, -1.5},
                                 {1, 0, -1.5},   {1, 0.5, -3},   {1, 0.5, 0}};
    for (int s = 0; s < 6; ++s)
    {
        SCOPED_TRACE(order[s]);
        const BlockFace& f = Face(0, s);
        EXPECT_EQ(f.direction, order[s]);
        EXPECT_EQ(f.connected_blocks, std::vector<int>{0});
        EXPECT_EQ(f.phase_flows.size(), 2u);
        EXPECT_DOUBLE_EQ(f.area, areas[s]);
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(f.centroid[d], centroids[s][d], 1e-15);
        // The normal points along the positive axis of the side.
        const int axis = s / 2;
        EXPECT_DOUBLE_EQ(f.plane->normal[axis], 1.0);
    }
    // Every corner node keeps its three faces and their distances.
    const CFEMesh& mesh = *all_meshes.front();
    ASSERT_EQ(e_->node_faces.size(), mesh.node_list.size());
    for (const auto& node : e_->node_faces) EXPECT_EQ(node.connected_faces.size(), 3u);
    const EclipseCoupling::NodeFaces& corner = e_->node_faces[0];  // (0, 0, 0)
    EXPECT_EQ(corner.connected_faces, (std::vector<long>{3, 4, 5}));
    EXPECT_DOUBLE_EQ(corner.face_distances[0], std::sqrt(0.25 + 2.25));  // I- at (0, 0.5, -1.5)
    EXPECT_DOUBLE_EQ(corner.face_distances[2], std::sqrt(1.25));         // K- at (1, 0.5, 0)

    process_test::ResetRunState();
    e_ = std::make_unique<EclipseCoupling>();
    e_->phase_names = {"WATER"};
    ASSERT_TRUE(ReadAndCompare(kTwoBlocks));
    MapFaces();
    ASSERT_EQ(e_->faces.size(), 11u);
    const BlockFace& shared = Face(0, 0);
    EXPECT_EQ(&shared, &Face(1, 1));
    EXPECT_EQ(shared.direction, "I+");
    EXPECT_EQ(shared.connected_blocks, (std::vector<int>{0, 1}));
    int i_plus = 0;
    for (const auto& f : e_->faces) i_plus += f->direction == "I+";
    EXPECT_EQ(i_plus, 2);
    EXPECT_EQ(Face(1, 0).connected_blocks, std::vector<int>{1});
    // The shared nodes at x = 1 lie on both blocks' faces.
    EXPECT_EQ(e_->node_faces[1].connected_faces.size(), 5u);
}

TEST_F(EclipseGrid, DegenerateFace)
{
    e_->phase_names = {"WATER"};
    ASSERT_TRUE(ReadAndCompare(BoxGrid{{0, 0}, {0, 1}, {0, 1}}));
    testing::internal::CaptureStdout();
    e_->DetermineNeighbourElements(dir_ / "CASE");
    EXPECT_FALSE(e_->CreateFaces());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error at creating face: The given points form not a plane!\n"),
              std::string::npos)
        << out;
}

// A block with fewer than six faces is reported; its missing slots are -1.
TEST_F(EclipseGrid, BlockWithoutSixFaces)
{
    e_->phase_names = {"WATER"};
    ASSERT_TRUE(ReadAndCompare(kTwoBlocks));
    MapFaces();
    e_->faces.pop_back();  // the last face of block 1
    testing::internal::CaptureStdout();
    e_->ConnectFacesToElements();
    EXPECT_NE(testing::internal::GetCapturedStdout().find(" Error - not 6 faces at one block "),
              std::string::npos);
    EXPECT_EQ(e_->blocks[1]->face_indices.size(), 5u);
    EXPECT_EQ(e_->blocks[0]->face_indices.size(), 6u);
}

// A radial grid (r, theta, depth) must lie on the positive x axis,
// symmetric about it.
TEST_F(EclipseGrid, RadialGrids)
{
    struct Case
    {
        BoxGrid grid;
        bool passes;
    } cases[] = {
        {{{1, 2}, {90, 90}, {0, 1}}, true},     {{{1, 2}, {80, 100}, {0, 1}}, true},
        {{{1, 2, 3}, {80, 100}, {0, 1}}, true}, {{{1, 2}, {0, 0}, {0, 1}}, false},
        {{{1, 2}, {70, 90}, {0, 1}}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.grid.ys[0]);
        e_ = std::make_unique<EclipseCoupling>();
        if (c.passes)
        {
            Read(c.grid.Cells(), true);
            EXPECT_TRUE(e_->radial);
            EXPECT_TRUE(e_->radial_east_aligned);
            const double theta = c.grid.ys[1] * 3.141592653589793 / 180.0;
            EXPECT_EQ(e_->blocks[0]->corner_x[3], 2.0 * std::sin(theta));
            EXPECT_EQ(e_->blocks[0]->corner_y[3], 2.0 * std::cos(theta));
        }
        else
            PMX_EXPECT_FATAL(
                e_->ReadEclipseGrid(dir_.Write("CASE.FGRID", GridFileText(c.grid.Cells(), true))),
                "The Radialmodell is not perpendicular to the positive I axis (East "
                "direction)!!");
    }
}

TEST_F(EclipseGrid, RadialWedge)
{
    e_->phase_names = {"WATER"};
    ASSERT_TRUE(ReadAndCompare(BoxGrid{{1, 2}, {80, 100}, {0, 1}}, true)) << compare_output_;
    MapFaces();
    ASSERT_EQ(e_->faces.size(), 6u);
    EXPECT_DOUBLE_EQ(Face(0, 0).plane->normal[0], 1.0);
    EXPECT_EQ(Face(0, 0).corners[0], all_meshes.front()->element_list[0]->nodes[6]);
    testing::internal::CaptureStdout();
    e_->CheckRadialColumn();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(e_->skip_j_faces);

    // Two blocks at I = 1, K = 1 (J = 1 and 2, over the same ground): more
    // than one active column. Their outer corners lie at r = 2 and 2.5, so
    // no I face lies across the x axis.
    process_test::ResetRunState();
    e_ = std::make_unique<EclipseCoupling>();
    e_->phase_names = {"WATER"};
    GridCell cell;
    const double r[4] = {1.5, 2, 1, 2.5}, theta[4] = {80, 80, 100, 100};
    for (int c = 0; c < 8; ++c)
    {
        cell.corners[3 * c] = r[c % 4];
        cell.corners[3 * c + 1] = theta[c % 4];
        cell.corners[3 * c + 2] = c / 4;
    }
    GridCell second = cell;
    second.j = 2;
    AddMesh(MeshOfCells({cell, second}, true),
            {"0 hex 0 1 2 3 4 5 6 7", "0 hex 8 9 10 11 12 13 14 15"});
    Read({cell, second}, true);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(e_->CompareElements());
    testing::internal::GetCapturedStdout();
    MapFaces();
    testing::internal::CaptureStdout();
    e_->CheckRadialColumn();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\n Error in definition of radial flow model; Use not more than one active column "
              "\n\n Error: I  Face is not perpendicular to coordinate axis \n");
    EXPECT_FALSE(e_->skip_j_faces);
}

TEST(EclipseFaceGeometry, PlaneCentroidAndArea)
{
    // A trapezoid: corners c0 (0,0), c1 (4,0), c2 (0,2), c3 (2,2); the
    // diagonal c0-c3 splits it into triangles of areas 4 and 2.
    Mesh_Group::CNode c0(0, 0, 0, 0), c1(1, 4, 0, 0), c2(2, 0, 2, 0), c3(3, 2, 2, 0);
    BlockFace face(1);
    ASSERT_TRUE(face.SetCorners(&c0, &c1, &c2, &c3));
    EXPECT_EQ(face.corner_count, 4);
    EXPECT_DOUBLE_EQ(face.area, 6.0);
    // (4 (2, 2/3) + 2 (2/3, 4/3)) / 6
    EXPECT_DOUBLE_EQ(face.centroid[0], (4.0 * 2.0 + 2.0 * 2.0 / 3.0) / 6.0);
    EXPECT_DOUBLE_EQ(face.centroid[1], (4.0 * 2.0 / 3.0 + 2.0 * 4.0 / 3.0) / 6.0);
    EXPECT_EQ(face.plane->normal, (Point3{0, 0, 1}));
    EXPECT_EQ(face.plane->edge1, (Point3{4, 0, 0}));
    EXPECT_EQ(face.plane->distance, 0.0);

    Mesh_Group::CNode on_line(4, 8, 0, 0);
    EXPECT_FALSE(face.SetCorners(&c0, &c1, &on_line, &c3));
    EXPECT_EQ(PointDistance({0, 0, 0}, {3, 4, 12}), 13.0);
    EXPECT_EQ(PointDistance({0, 0, 0}, {std::nan(""), 0, 0}), -1.0);
    face.corner_count = 5;
    PMX_EXPECT_FATAL(face.CalculateCentroidAndArea({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}),
                     "Error: The face has more than 4 corner points!");
}
}  // namespace
