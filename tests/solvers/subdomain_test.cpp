// The domain file and the build steps of the domains: the lists as read,
// the local numbering with its border nodes, the element arrays, the node
// connectivity and the count of domains per node.
#include <gtest/gtest.h>

#include <algorithm>

#include "mesh/mesh_test_support.h"
#include "solvers/linear_solver_record.h"
#include "solvers/subdomain.h"
#include "test_support.h"

namespace
{
using pmx_test::TempDir;

class Subdomains : public testing::Test
{
protected:
    void SetUp() override { DeleteSubdomains(); }
    void TearDown() override { DeleteSubdomains(); }

    // Reads the text as m.ddc; answers what DOMRead printed.
    std::string Read(const std::string& text)
    {
        dir_.Write("m.ddc", text);
        testing::internal::CaptureStdout();
        DOMRead(dir_ / "m");
        return testing::internal::GetCapturedStdout();
    }
    std::string Path() const { return dir_ / "m.ddc"; }

    // The build of BuildDomains on a mesh: node lists, element arrays,
    // the count over the local nodes, the border search, the connectivity.
    static void Build(CFEMesh& mesh, bool quadratic)
    {
        testing::internal::CaptureStdout();
        for (const auto& d : subdomain_list)
        {
            d->mesh = &mesh;
            d->BuildNodeList();
        }
        for (const auto& d : subdomain_list)
            d->BuildElementList(quadratic);
        node_domain_count.assign(mesh.node_list.size(), 0);
        for (const auto& d : subdomain_list)
            for (int node : d->local_nodes)
                ++node_domain_count[static_cast<std::size_t>(node)];
        FindDomainBorderNodes(mesh, quadratic);
        for (const auto& d : subdomain_list)
            d->BuildNodeConnectivity();
        testing::internal::GetCapturedStdout();
    }

    // Two unit quadrilaterals side by side: nodes 0 1 2 at y = 0, 3 4 5 at
    // y = 1; element 0 is 0 1 4 3, element 1 is 1 2 5 4.
    static std::unique_ptr<CFEMesh> TwoQuads()
    {
        return mesh_test::BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                                    {"0 quad 0 1 4 3", "0 quad 1 2 5 4"});
    }

    TempDir dir_;
};

using Ints = std::vector<int>;

// Blocks, lists and their lines as read; comment and blank lines carry no
// entry, "010" is the decimal 10; the end of the file ends a block and keeps
// its entries.
TEST_F(Subdomains, ReadsOneDomainPerBlock)
{
    const std::string out = Read(
        "; two domains\n"
        "#DOMAIN\n"
        "$ELEMENTS\n"
        "0\n"
        "\n"
        "; the second element follows\n"
        "  010  ; ten\n"
        "$NODES_INNER\n"
        "0\n"
        "3\n"
        "$NODES_BORDER\n"
        "1\n"
        "#DOMAIN\n"
        "$ELEMENTS\n"
        "1\n"
        "$NODES_INNER\n"
        "2\n");
    EXPECT_EQ(out, "DOMRead: 2 domains\n");
    ASSERT_EQ(subdomain_list.size(), 2u);
    const CSubDomain& a = *subdomain_list[0];
    EXPECT_EQ(a.domain_number, 0);
    EXPECT_EQ(a.element_indices, (Ints{0, 10}));
    EXPECT_EQ(a.element_lines, (std::vector<long>{4, 7}));
    EXPECT_EQ(a.inner_nodes, (Ints{0, 3}));
    EXPECT_EQ(a.border_nodes, (Ints{1}));
    EXPECT_EQ(a.block_line, 2);
    const CSubDomain& b = *subdomain_list[1];
    EXPECT_EQ(b.domain_number, 1);
    EXPECT_EQ(b.element_indices, (Ints{1}));
    EXPECT_EQ(b.inner_nodes, (Ints{2}));
    EXPECT_TRUE(b.border_nodes.empty());
    EXPECT_EQ(b.file_path, Path());
}

// The lists come in the order $ELEMENTS, $NODES_INNER, $NODES_BORDER: one
// out of order is passed over with a warning; lines before the first list
// and after "#STOP" are not read.
TEST_F(Subdomains, ListsOutOfOrderArePassedOver)
{
    testing::internal::CaptureStderr();
    Read("#DOMAIN\n"
         "7\n"
         "$NODES_INNER\n"
         "4\n"
         "$ELEMENTS\n"
         "5\n"
         "$NODES_BORDER\n"
         "6\n"
         "#STOP\n"
         "#DOMAIN\n");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(subdomain_list.size(), 1u);
    EXPECT_TRUE(subdomain_list[0]->element_indices.empty());
    EXPECT_EQ(subdomain_list[0]->inner_nodes, (Ints{4}));
    EXPECT_EQ(subdomain_list[0]->border_nodes, (Ints{6}));
    EXPECT_NE(err.find("Warning in DOMRead: " + Path() + ":5: $ELEMENTS: stands out of the order"),
              std::string::npos)
        << err;
}

TEST_F(Subdomains, WithoutFileNoDomains)
{
    testing::internal::CaptureStdout();
    DOMRead(dir_ / "none");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DOMRead: no DDC file\n");
    EXPECT_TRUE(subdomain_list.empty());
}

using SubdomainsDeathTest = Subdomains;

// A list line that is no decimal index names file and line.
TEST_F(SubdomainsDeathTest, EntryThatIsNoDecimalIndex)
{
    for (const char* entry : {"0x10", "1.5", "node"})
    {
        DeleteSubdomains();
        dir_.Write("m.ddc", std::string("#DOMAIN\n$ELEMENTS\n0\n") + entry + "\n");
        PMX_EXPECT_FATAL(DOMRead(dir_ / "m"), "Error in DOMRead: " + Path() +
                                                  ":4: $ELEMENTS: the list entry \"" + entry +
                                                  "\" is not a decimal index");
    }
}

// Two domains sharing the edge 1-4: both nodes are border nodes of both,
// after the inner corner nodes, with the global border numbers 0 (node 1)
// and 1 (node 4); the element arrays and the neighbours follow the new
// local numbers.
TEST_F(Subdomains, SharedNodesAreBorderNodesOfBoth)
{
    auto mesh = TwoQuads();
    Read("#DOMAIN\n$ELEMENTS\n0\n$NODES_INNER\n0\n4\n1\n3\n"
         "#DOMAIN\n$ELEMENTS\n1\n$NODES_INNER\n2\n5\n$NODES_BORDER\n4\n1\n#STOP\n");
    Build(*mesh, false);
    const CSubDomain& a = *subdomain_list[0];
    const CSubDomain& b = *subdomain_list[1];
    EXPECT_EQ(a.local_nodes, (Ints{0, 3, 4, 1}));
    EXPECT_EQ(b.local_nodes, (Ints{2, 5, 4, 1}));
    EXPECT_EQ(a.inner_corner_count, 2);
    EXPECT_EQ(a.border_corner_count, 2);
    EXPECT_EQ(a.inner_middle_count + a.border_middle_count, 0);
    EXPECT_EQ(a.corner_node_count, 4);
    EXPECT_EQ(a.total_node_count, 4);
    EXPECT_EQ(a.border_nodes, (Ints{1, 0}));  // nodes 4 and 1
    EXPECT_EQ(b.border_nodes, (Ints{1, 0}));
    EXPECT_TRUE(a.inner_nodes.empty());
    // Element 0 (nodes 0 1 4 3) and element 1 (1 2 5 4) in local numbers.
    ASSERT_EQ(a.element_nodes.size(), 1u);
    EXPECT_EQ(a.element_nodes[0], (Ints{0, 3, 2, 1}));
    EXPECT_EQ(b.element_nodes[0], (Ints{3, 0, 1, 2}));
    // Node 0 of domain 0 is connected with the nodes 0, 1, 3 and 4 of the
    // mesh; node 1 (local 3) also with 2 and 5, which domain 0 lacks.
    auto sorted = [](Ints v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(a.node_neighbours[0]), (Ints{0, 1, 2, 3}));
    EXPECT_EQ(sorted(a.node_neighbours[3]), (Ints{0, 1, 2, 3}));
    EXPECT_EQ(a.node_neighbour_counts[0], 4);
}

// In a quadratic build the middle nodes follow the corner nodes: a middle
// node that two elements of one domain share gets one local number, one
// that two domains share is a border middle node of both.
TEST_F(Subdomains, QuadraticMiddleNodes)
{
    // Three quadrilaterals in a row (nodes 0-3 at y = 0, 4-7 at y = 1).
    auto mesh = mesh_test::BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                                      {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}},
                                     {"0 quad 0 1 5 4", "0 quad 1 2 6 5", "0 quad 2 3 7 6"});
    mesh->CreateQuadraticNodes();
    Read("#DOMAIN\n$ELEMENTS\n0\n1\n$NODES_INNER\n0\n1\n4\n5\n$NODES_BORDER\n2\n6\n"
         "#DOMAIN\n$ELEMENTS\n2\n$NODES_INNER\n3\n7\n$NODES_BORDER\n2\n6\n");
    Build(*mesh, true);
    const CSubDomain& a = *subdomain_list[0];
    const CSubDomain& b = *subdomain_list[1];
    // Two elements of 9 nodes sharing the middle node of edge 1-5: 6 corner
    // nodes, 7 edge nodes and 2 centre nodes.
    EXPECT_EQ(a.corner_node_count, 6);
    EXPECT_EQ(a.total_node_count, 15);
    EXPECT_EQ(static_cast<int>(a.local_nodes.size()), 15);
    EXPECT_EQ(b.total_node_count, 9);
    // The middle node of the edge 2-6 is the one both domains use.
    const auto& e1 = mesh->element_list[1]->node_indices;
    const auto& e2 = mesh->element_list[2]->node_indices;
    long shared = -1;
    for (int m = 4; m < 9; ++m)
        if (std::find(e2.begin() + 4, e2.end(), e1[static_cast<std::size_t>(m)]) != e2.end())
            shared = e1[static_cast<std::size_t>(m)];
    ASSERT_GE(shared, 8);
    EXPECT_EQ(a.border_corner_count, 2);
    EXPECT_EQ(a.inner_middle_count, 8);
    EXPECT_EQ(a.border_middle_count, 1);
    EXPECT_EQ(a.local_nodes.back(), shared);
    EXPECT_EQ(b.local_nodes.back(), shared);
    // The global border numbers: nodes 2, 6, then the shared middle node.
    EXPECT_EQ(a.border_nodes, (Ints{0, 1, 2}));
    EXPECT_EQ(b.border_nodes, (Ints{0, 1, 2}));
    // The two elements of domain 0 name the middle node of edge 1-5 alike.
    const auto& e0 = mesh->element_list[0]->node_indices;
    for (int m = 4; m < 9; ++m)
        for (int k = 4; k < 9; ++k)
        {
            if (e0[static_cast<std::size_t>(m)] == e1[static_cast<std::size_t>(k)])
            {
                EXPECT_EQ(a.element_nodes[0][static_cast<std::size_t>(m)],
                          a.element_nodes[1][static_cast<std::size_t>(k)]);
            }
        }
    // Every local number names the mesh node of its element position.
    for (std::size_t e = 0; e < 2; ++e)
        for (int m = 0; m < 9; ++m)
            EXPECT_EQ(a.local_nodes[static_cast<std::size_t>(a.element_nodes[e][static_cast<std::size_t>(m)])],
                      mesh->element_list[e]->node_indices[static_cast<std::size_t>(m)]);
}

// An element the mesh does not have is dropped with a warning, from the
// indices as from the arrays.
TEST_F(Subdomains, ElementOutsideTheMeshIsDropped)
{
    auto mesh = TwoQuads();
    Read("#DOMAIN\n$ELEMENTS\n7\n0\n$NODES_INNER\n0\n1\n3\n4\n");
    testing::internal::CaptureStdout();
    subdomain_list[0]->mesh = mesh.get();
    subdomain_list[0]->BuildNodeList();
    subdomain_list[0]->BuildElementList(false);
    CheckElementPartition(*mesh);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: no ELE data\nWarning in BuildDomains: 1 of the 2 elements of the mesh are "
              "in no domain; they are not assembled\n");
    EXPECT_EQ(subdomain_list[0]->element_indices, (Ints{0}));
    EXPECT_EQ(subdomain_list[0]->element_nodes.size(), 1u);
}

// Node lists that the build cannot number: the message names file, line
// and domain.
TEST_F(SubdomainsDeathTest, NodesTheBuildCannotNumber)
{
    auto mesh = TwoQuads();
    struct Case
    {
        const char* file;
        const char* message;
    } cases[] = {
        {"#DOMAIN\n$ELEMENTS\n0\n$NODES_INNER\n0\n9\n",
         ":6: $NODES_INNER: domain 0: node 9 is not a node of the mesh of 6 nodes"},
        {"#DOMAIN\n$ELEMENTS\n0\n$NODES_INNER\n0\n1\n$NODES_BORDER\n1\n",
         ":8: $NODES_BORDER: domain 0: node 1 is listed twice"},
        {"#DOMAIN\n$ELEMENTS\n0\n$NODES_INNER\n0\n1\n3\n",
         ":3: $ELEMENTS: domain 0: corner node 4 of element 0 stands in neither $NODES_INNER "
         "nor $NODES_BORDER"},
        {"#DOMAIN\n$ELEMENTS\n0\n0\n$NODES_INNER\n0\n1\n3\n4\n",
         ":4: $ELEMENTS: domain 0: element 0 is listed twice"},
        {"#DOMAIN\n$ELEMENTS\n0\n$NODES_INNER\n0\n1\n3\n4\n#DOMAIN\n$ELEMENTS\n1\n0\n"
         "$NODES_INNER\n0\n1\n2\n3\n4\n5\n",
         ":12: $ELEMENTS: domain 1: element 0 is listed in domain 0 as well"},
    };
    for (const Case& c : cases)
    {
        DeleteSubdomains();
        Read(c.file);
        for (const auto& d : subdomain_list)
            d->mesh = mesh.get();
        PMX_EXPECT_FATAL(
            {
                for (const auto& d : subdomain_list)
                {
                    d->BuildNodeList();
                    d->BuildElementList(false);
                }
                CheckElementPartition(*mesh);
            },
            "Error in BuildDomains: " + Path() + c.message);
    }
}

// The domains with an active element at each node: a node where three
// domains meet counts three; a deactivated element counts for nothing.
TEST_F(Subdomains, DomainsPerNode)
{
    // Four quadrilaterals around node 4 (3 x 3 nodes).
    auto mesh = mesh_test::BuildMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                      {2, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}},
                                     {"0 quad 0 1 4 3", "0 quad 1 2 5 4", "0 quad 3 4 7 6",
                                      "0 quad 4 5 8 7"});
    Read("#DOMAIN\n$ELEMENTS\n0\n$NODES_INNER\n0\n1\n3\n4\n"
         "#DOMAIN\n$ELEMENTS\n1\n$NODES_INNER\n2\n5\n1\n4\n"
         "#DOMAIN\n$ELEMENTS\n2\n3\n$NODES_INNER\n6\n7\n8\n3\n4\n5\n");
    Build(*mesh, false);
    CountDomainsPerNode(*mesh, false);
    EXPECT_EQ(node_domain_count, (Ints{1, 2, 1, 2, 3, 2, 1, 1, 1}));
    mesh->element_list[1]->mark = false;
    CountDomainsPerNode(*mesh, false);
    EXPECT_EQ(node_domain_count, (Ints{1, 1, 0, 2, 2, 1, 1, 1, 1}));
    // Marked afterwards: exactly the nodes of active elements.
    EXPECT_FALSE(mesh->node_list[2]->mark);
    EXPECT_TRUE(mesh->node_list[5]->mark);
}

// The domain system: one unknown per node, or blocks.
TEST_F(Subdomains, DomainSystem)
{
    CSubDomain d;
    d.CreateLinearSolver(2, 3, 55);
    ASSERT_TRUE(d.linear_solver);
    EXPECT_EQ(d.linear_solver->dimension, 55);
    EXPECT_EQ(d.linear_solver->unknowns_per_node, 3);
    EXPECT_EQ(d.linear_solver->b.size(), 55u);
    d.CreateLinearSolver(1, 1, 4);
    EXPECT_EQ(d.linear_solver->unknowns_per_node, 1);
    EXPECT_EQ(d.linear_solver->storage_model, 1);
}
}  // namespace
