// The ECLIPSE face flows, the node velocities made from them and the block
// values averaged to the nodes.
#include <gtest/gtest.h>

#include <cmath>

#include "coupling/coupling_test_support.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_grid_file.h"
#include "mesh/mesh.h"
#include "test_support.h"

namespace
{
using eclipse_files::BoxGrid;

class EclipseFlows : public coupling_test::CouplingTest
{
protected:
    // The grid mapped onto its mesh as at the first step, with the phases,
    // the result keywords and one row of zeros per block.
    void Map(const BoxGrid& grid, const std::vector<std::string>& phases,
             const std::vector<std::string>& variables)
    {
        AddMesh(grid.MeshNodes(), grid.MeshElements());
        e_.phase_names = phases;
        e_.variable_names = variables;
        e_.variable_count = static_cast<int>(variables.size());
        const std::string path =
            dir_.Write("CASE.FGRID", eclipse_files::GridFileText(grid.Cells()));
        testing::internal::CaptureStdout();
        e_.ReadEclipseGrid(path);
        EXPECT_TRUE(e_.CompareElements());
        e_.DetermineNeighbourElements(dir_ / "CASE");
        e_.CreateFaces();
        e_.ConnectFacesToElements();
        e_.BuildNodeData();
        testing::internal::GetCapturedStdout();
        e_.block_data.assign(e_.blocks.size(), std::vector<double>(variables.size(), 0.0));
    }
    void Set(int block, const std::string& keyword, double value)
    {
        const int column = e_.GetVariableIndex(keyword);
        ASSERT_GE(column, 0) << keyword;
        e_.block_data[block][column] = value;
    }
    const BlockFace& Face(int block, int slot) const
    {
        return *e_.faces[e_.blocks[block]->face_indices[slot]];
    }
    // The node velocities of the element; answers what was printed.
    std::string Velocities(long element, int phase, double (&v)[3][8])
    {
        testing::internal::CaptureStdout();
        e_.CalcNodeVelocitiesFromFaces(element, v[0], v[1], v[2], phase);
        return testing::internal::GetCapturedStdout();
    }
    std::string Interpolate(int phase)
    {
        testing::internal::CaptureStdout();
        e_.InterpolateDataFromBlocksToNodes(nullptr, "", phase);
        return testing::internal::GetCapturedStdout();
    }
    std::string Flows(int phase)
    {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(e_.GetFlowForFaces(phase));
        return testing::internal::GetCapturedStdout();
    }

    pmx_test::TempDir dir_;
    EclipseCoupling e_;
};

const std::vector<std::string> kWaterOilFlows = {"FLOWATI+", "FLOWATJ+", "FLOWATK+",
                                                 "FLOOILI+", "FLOOILJ+", "FLOOILK+"};

// Two blocks along x (x 0..1 and 1..3, y 0..1, depth 0..1): the flow per day
// out of each block's plus sides, per unit area and second on its faces.
TEST_F(EclipseFlows, FluxesOfThePlusFaces)
{
    Map({{0, 1, 3}, {0, 1}, {0, 1}}, {"WATER", "OIL"}, kWaterOilFlows);
    for (int b = 0; b < 2; ++b)
    {
        Set(b, "FLOWATI+", 86400.0 * (b + 1));
        Set(b, "FLOWATJ+", 2.0 * 86400.0 * (b + 1));
        Set(b, "FLOWATK+", -3.0 * 86400.0 * (b + 1));  // upwards as read
        Set(b, "FLOOILI+", 10.0 * 86400.0);
    }
    const std::string out = Flows(0);
    EXPECT_EQ(out.find("        GetFlowForFaces()                     Time: "), 0u) << out;
    Flows(1);
    // The shared I+ face takes block 0's flow through its 1 m2; block 1's
    // J+ face has 2 m2.
    EXPECT_EQ(Face(0, 0).phase_flows[0].flux, 1.0);
    EXPECT_EQ(Face(1, 1).phase_flows[0].flux, 1.0);
    EXPECT_EQ(Face(1, 0).phase_flows[0].flux, 2.0);
    EXPECT_EQ(Face(0, 2).phase_flows[0].flux, 2.0);
    EXPECT_EQ(Face(1, 2).phase_flows[0].flux, 2.0);
    EXPECT_EQ(Face(1, 4).phase_flows[0].flux, -3.0);
    EXPECT_EQ(Face(1, 4).phase_flows[0].flow_vector, (Point3{0, 0, -3.0}));
    EXPECT_EQ(Face(0, 2).phase_flows[0].flow_vector, (Point3{0, 2.0, 0}));
    EXPECT_EQ(Face(1, 0).phase_flows[1].flux, 10.0);
    EXPECT_EQ(Face(1, 2).phase_flows[1].flux, 0.0);
    // The boundary minus faces carry nothing.
    for (const auto& f : e_.faces)
        if (f->direction[1] == '-')
        {
            EXPECT_EQ(f->phase_flows[0].flux, 0.0) << f->direction;
            EXPECT_EQ(f->phase_flows[0].flow_vector, (Point3{0, 0, 0}));
        }
}

TEST_F(EclipseFlows, FaceFlowFailures)
{
    Map({{0, 1}, {0, 1}, {0, 1}}, {"WATER", "AIR"}, {"FLOWATI+", "FLOWATJ+"});
    PMX_EXPECT_FATAL(e_.GetFlowForFaces(1), "This phase is not considered yet in GetFlowForFaces");
    PMX_EXPECT_FATAL(e_.GetFlowForFaces(0), "There are no variables!");
    PMX_EXPECT_FATAL(e_.GetFlowForFaces(2),
                     "Error in GetFlowForFaces: there is no phase 2 among the 2 phases of the "
                     "ECLIPSE deck");
    e_.faces[3]->connected_blocks = {0, 0, 0};
    e_.variable_names.push_back("FLOWATK+");
    e_.variable_count = 3;
    for (auto& row : e_.block_data) row.push_back(0.0);
    PMX_EXPECT_FATAL(e_.GetFlowForFaces(0), "There is an error in connecting faces and elements");
}

// The normal of an I face must point along +x, of a J face along +y (both
// unchecked in radial grids), of a K face along +z.
TEST_F(EclipseFlows, NormalOrientation)
{
    Mesh_Group::CNode a(0, 0, 0, 0), b(1, 1, 0, 0), c(2, 0, 1, 0), d(3, 1, 1, 0);
    struct Case
    {
        const char* direction;
        Point3 normal;
        bool radial;
        const char* message;  // empty: accepted
    } cases[] = {
        {"I+", {-1, 0, 0}, false, "Error at the normal vector. The i-component is not positiv!"},
        {"I-", {-1, 0, 0}, true, ""},
        {"J-", {0, -1, 0}, false, "Error at the normal vector. The j-component is not positiv!"},
        {"J+", {0, -1, 0}, true, ""},
        {"K+", {0, 0, -1}, true, "Error at the normal vector. The k-component is not positiv!"},
        {"K-", {0.6, 0, 0.8}, false, ""},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.direction);
        BlockFace face(2);
        face.SetCorners(&a, &b, &c, &d);
        face.direction = k.direction;
        face.plane->normal = k.normal;
        face.phase_flows[1].flux = 2.0;
        if (*k.message)
            PMX_EXPECT_FATAL(face.SetPhaseFlow(1, k.radial), k.message);
        else
        {
            face.SetPhaseFlow(1, k.radial);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(face.phase_flows[1].flow_vector[i], 2.0 * k.normal[i]);
        }
    }
}

// Per direction each node takes the flux of its element's face across it:
// x from 0 to 5e-4 in element 0 and to 1e-3 in element 1, y from 0 to
// 1e-3, z from 0 at the top to -1.5e-3 at the bottom.
TEST_F(EclipseFlows, NodeVelocitiesOfTheElements)
{
    Map({{0, 1, 3}, {0, 1}, {0, 1}}, {"WATER", "OIL"}, kWaterOilFlows);
    for (int b = 0; b < 2; ++b)
    {
        Set(b, "FLOWATI+", 43.2 * (b + 1));
        Set(b, "FLOWATJ+", 86.4 * (b + 1));
        Set(b, "FLOWATK+", -129.6 * (b + 1));
    }
    Flows(0);
    Flows(1);
    const CFEMesh& mesh = *all_meshes.front();
    for (long e = 0; e < 2; ++e)
    {
        double v[3][8];
        EXPECT_EQ(Velocities(e, 0, v), "");
        for (int m = 0; m < 8; ++m)
        {
            SCOPED_TRACE(std::to_string(e) + " " + std::to_string(m));
            const Mesh_Group::CNode& n = *mesh.element_list[e]->nodes[m];
            const double x = n.x == 0.0 ? 0.0 : n.x == 1.0 ? 5e-4 : 1e-3;
            EXPECT_NEAR(v[0][m], x, 1e-18);
            EXPECT_NEAR(v[1][m], n.y * 1e-3, 1e-18);
            EXPECT_NEAR(v[2][m], n.z * 1.5e-3, 1e-18);
        }
        // The oil has no flows.
        Velocities(e, 1, v);
        for (int m = 0; m < 8; ++m) EXPECT_EQ(v[0][m] + v[1][m] + v[2][m], 0.0);
    }
    double v[3][8];
    PMX_EXPECT_FATAL(e_.CalcNodeVelocitiesFromFaces(2, v[0], v[1], v[2], 0),
                     "Error in EclipseCoupling::CalcNodeVelocitiesFromFaces: element 2 has no "
                     "ECLIPSE block faces");
}

// The faces at a node weigh with the reciprocal of their distance; a
// direction without faces gets 0 and a warning, except J with skip_j_faces.
TEST_F(EclipseFlows, InverseDistanceMeanAtANode)
{
    Map({{0, 1}, {0, 1}, {0, 1}}, {"WATER"}, {"FLOWATI+"});
    CFEMesh& mesh = *all_meshes.front();
    ASSERT_EQ(e_.node_faces.size(), mesh.node_list.size());
    EclipseCoupling::NodeFaces& node = e_.node_faces[mesh.element_list[0]->node_indices[0]];
    const int i_minus = e_.blocks[0]->face_indices[1], i_plus = e_.blocks[0]->face_indices[0];
    const int j_minus = e_.blocks[0]->face_indices[3], k_minus = e_.blocks[0]->face_indices[5];
    e_.faces[i_minus]->phase_flows[0].flow_vector = {2, 0, 0};
    e_.faces[i_plus]->phase_flows[0].flow_vector = {6, 0, 0};
    e_.faces[j_minus]->phase_flows[0].flow_vector = {0, 3, 0};
    e_.faces[k_minus]->phase_flows[0].flow_vector = {0, 0, 4};

    // Two I faces at distances 1 and 3: (2 / 1 + 6 / 3) / (1 + 1 / 3) = 3.
    node.connected_faces = {i_minus, i_plus, j_minus, k_minus};
    node.face_distances = {1.0, 3.0, 2.0, 5.0};
    double v[3][8];
    EXPECT_EQ(Velocities(0, 0, v), "");
    EXPECT_DOUBLE_EQ(v[0][0], 3.0);
    EXPECT_EQ(v[1][0], 3.0);
    EXPECT_EQ(v[2][0], 4.0);

    // Faces all parallel to z: no contribution in z.
    node.connected_faces = {i_minus, j_minus};
    node.face_distances = {1.0, 1.0};
    EXPECT_EQ(Velocities(0, 0, v),
              " Warning - no faces for direction (I=0,J=1,K=2): 2 at node 0 with non-zero "
              "contributions! \n");
    EXPECT_EQ(v[2][0], 0.0);
    EXPECT_EQ(v[1][0], 3.0);

    // Without the J faces; only direction 2 is warned about.
    e_.skip_j_faces = true;
    EXPECT_EQ(Velocities(0, 0, v),
              " Warning - no faces for direction (I=0,J=1,K=2): 2 at node 0 with non-zero "
              "contributions! \n");
    EXPECT_EQ(v[1][0], 0.0);
    EXPECT_EQ(v[0][0], 2.0);

    // A face of another block does not count.
    e_.skip_j_faces = false;
    e_.faces[i_plus]->connected_blocks = {5};
    node.connected_faces = {i_minus, i_plus, j_minus, k_minus};
    node.face_distances = {1.0, 3.0, 2.0, 5.0};
    Velocities(0, 0, v);
    EXPECT_EQ(v[0][0], 2.0);
}

// At every node the mean of its blocks, weighted by 1 / (0.125 V): blocks of
// 8 and 16 m3 weigh 1 and 0.5.
TEST_F(EclipseFlows, BlockValuesAtTheNodes)
{
    struct Case
    {
        std::vector<std::string> phases;
        bool e100;
        std::vector<std::string> variables;
        int phase;
        // Values of blocks 0 and 1 of each variable, in the order of
        // variables.
        std::vector<std::array<double, 2>> values;
        // Expected at a node of both blocks, and at one of block 1 only:
        // pressure, saturation, density, RS.
        std::array<double, 4> shared, outer;
        bool clamped;
    } cases[] = {
        {{"WATER"},
         true,
         {"PWAT", "WAT_DEN"},
         0,
         {{100, 200}, {1000, 1003}},
         {400.0 / 3.0, -1e99, 3003.0 / 3.0, -1e99},
         {200, -1e99, 1003, -1e99},
         false},
        {{"WATER", "GAS"},
         false,
         {"SWAT", "PWAT", "DENW", "SGAS", "PGAS", "DENG", "RS"},
         1,
         {{0, 0}, {0, 0}, {0, 0}, {0.3, 0.6}, {1, 4}, {-1, 200}, {5, 8}},
         {2, 0.4, 200, 6},
         {4, 0.6, 200, 8},
         false},
        // Gas density also without RS; a density of 0 does not count.
        {{"WATER", "OIL", "GAS"},
         true,
         {"SGAS", "PGAS", "GAS_DEN"},
         2,
         {{1.0000001, 1.0000001}, {1, 1}, {0, 0}},
         {1, 1, 0, -1e99},
         {1, 1, 0, -1e99},
         true},
        {{"WATER", "OIL"},
         true,
         {"SOIL", "POIL", "OIL_DEN"},
         1,
         {{-0.1, -0.1}, {1, 1}, {800, 0}},
         {1, 0, 800, -1e99},
         {1, 0, 0, -1e99},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.variables.front());
        process_test::ResetRunState();
        e_.node_data.clear();
        e_.is_e100 = c.e100;
        Map({{0, 2, 6}, {0, 2}, {0, 2}}, c.phases, c.variables);
        for (std::size_t k = 0; k < c.variables.size(); ++k)
            for (int b = 0; b < 2; ++b) Set(b, c.variables[k], c.values[k][b]);
        const std::string out = Interpolate(c.phase);
        EXPECT_EQ(out.find("        InterpolateDataFromBlocksToNodes()"), 0u);
        // Every node reports its clamped saturation.
        const std::string clamped = "The saturation is not between 0 and 1!\n";
        std::size_t reports = 0;
        for (std::size_t at = out.find(clamped); at != std::string::npos;
             at = out.find(clamped, at + 1))
            ++reports;
        EXPECT_EQ(reports, c.clamped ? e_.node_data.size() : 0u) << out;
        const EclipseNodeData& shared = *e_.node_data[1];  // x = 2
        const EclipseNodeData& outer = *e_.node_data[2];   // x = 6
        const std::array<const EclipseNodeData*, 2> nodes = {&shared, &outer};
        const std::array<std::array<double, 4>, 2> expected = {c.shared, c.outer};
        for (int n = 0; n < 2; ++n)
        {
            const EclipseNodeData& r = *nodes[n];
            EXPECT_NEAR(r.phase_pressure[c.phase], expected[n][0], 1e-12 * expected[n][0]);
            EXPECT_EQ(r.pressure, r.phase_pressure[c.phase]);
            EXPECT_NEAR(r.phase_saturation[c.phase], expected[n][1], 1e-12);
            EXPECT_NEAR(r.phase_density[c.phase], expected[n][2], 1e-12 * expected[n][2]);
            EXPECT_NEAR(r.rs, expected[n][3], 1e-12 * std::fabs(expected[n][3]));
        }
    }

    e_.phase_names = {"AIR"};
    PMX_EXPECT_FATAL(e_.InterpolateDataFromBlocksToNodes(nullptr, "", 0),
                     "This phase is not considered yet!");
    e_.phase_names = {"WATER", "OIL"};
    PMX_EXPECT_FATAL(e_.InterpolateDataFromBlocksToNodes(nullptr, "", 0),
                     "Error in InterpolateDataFromBlocksToNodes: the ECLIPSE result keywords lack "
                     "PWAT");
}
}  // namespace
