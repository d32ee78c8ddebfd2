// Domain decomposition: the domains of the domain file (base path + ".ddc"),
// each with its elements, its local node numbering and its own equation
// system.
//
// Life of a domain: DOMRead makes one per "#DOMAIN" block of the file
// (domain_file.cpp); once the processes exist, BuildDomains (processes/)
// runs the build steps below in order: BuildNodeList, BuildElementList,
// FindDomainBorderNodes, BuildNodeConnectivity, CreateLinearSolver. The
// processes then assemble their elements into the domain systems and add
// these into their own system. DeleteSubdomains ends the list at the end of
// the run.
//
// Local numbering after the build: inner corner nodes, border corner nodes,
// inner middle nodes, border middle nodes (a node is a border node when
// another domain uses it too). element_nodes and node_neighbours hold local
// numbers of this order; local_nodes[j] is the mesh node of local node j.
//
// The file format: a line holding "#DOMAIN" begins a domain; "$ELEMENTS",
// "$NODES_INNER" and "$NODES_BORDER", in this order, each begin a list of
// 0-based mesh indices, one decimal integer at the start of each line;
// blank lines and lines beginning with ';' are passed over; a line holding
// '$' or '#' ends a list, one holding '#' the domain; the end of the file
// ends both and keeps the entries read. The two node lists together name
// the domain's corner nodes; which of them are border nodes follows from
// the domains that use them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"

class CFEMesh;
struct LinearSolverRecord;

class CSubDomain
{
public:
    // Empty lists, counts and offsets 0, no equation system;
    // domain_number = the current length of subdomain_list.
    CSubDomain();
    ~CSubDomain();
    CSubDomain(const CSubDomain&) = delete;
    CSubDomain& operator=(const CSubDomain&) = delete;

    // Reads the lists of one block (its "#DOMAIN" line has been read) and
    // answers where the file loop reads on: the line that ended the block.
    KeywordFile::Position Read(KeywordFile& file);

    // --- Build steps (BuildDomains runs them, in this order) ---
    // local_nodes = inner_nodes followed by border_nodes; corner and total
    // counts = their number. A node index outside the mesh ends the run
    // naming file and line.
    void BuildNodeList();
    // One array of local node numbers per listed element (corner nodes, in
    // a quadratic build followed by the middle nodes, which are appended to
    // local_nodes when first met). An element index outside the mesh is
    // dropped with "Warning: no ELE data"; a corner node in neither node
    // list ends the run naming file, line and domain.
    void BuildElementList(bool quadratic);
    // Per local node the local numbers of its connected mesh nodes that
    // belong to the domain.
    void BuildNodeConnectivity();
    // The domain's equation system: blocks unknowns per node (1 for one
    // unknown) of the given dimension in the storage model; made and
    // allocated, owned by the domain.
    void CreateLinearSolver(int storage_model, int blocks, long dimension);

    // --- Members ---
    // Per entry of element_indices: the local numbers of the element's nodes.
    std::vector<std::vector<int>> element_nodes;
    // Entries of inner_nodes and border_nodes as read: the corner nodes.
    int corner_node_count = 0;
    // Local nodes: corner_node_count, or with the middle nodes of a
    // quadratic build the length of local_nodes.
    int total_node_count = 0;
    int inner_corner_count = 0;
    int inner_middle_count = 0;
    int border_corner_count = 0;
    int border_middle_count = 0;
    // First equation of unknown i in the domain system for the deformation
    // processes (i times total_node_count); 0 otherwise.
    std::array<int, 4> dof_offsets{};
    // Position in subdomain_list.
    int domain_number = 0;
    std::vector<int> element_indices;  // $ELEMENTS
    std::vector<int> inner_nodes;      // $NODES_INNER; emptied by FindDomainBorderNodes
    // $NODES_BORDER; replaced by FindDomainBorderNodes with the global border
    // numbers of the domain's border nodes.
    std::vector<int> border_nodes;
    std::vector<int> local_nodes;  // mesh node of each local node
    std::unique_ptr<LinearSolverRecord> linear_solver;
    CFEMesh* mesh = nullptr;  // not owned
    std::vector<std::vector<int>> node_neighbours;
    std::vector<int> node_neighbour_counts;

    // The entries of the domain matrix on their way into a process's matrix
    // (reused by every transfer).
    struct Transfer
    {
        long row;
        long column;
        double value;
    };
    std::vector<Transfer> transfer;

    // Where the lists came from, for the messages of the build: the file,
    // the line of the "#DOMAIN" mark and the line of every entry read.
    std::string file_path;
    long block_line = 0;
    std::vector<long> element_lines;
    std::vector<long> inner_lines;
    std::vector<long> border_lines;
};

// The domains in file order, owned for the whole run.
extern std::vector<std::unique_ptr<CSubDomain>> subdomain_list;
// Per mesh node: the number of domains with an active element that uses it
// (after CountDomainsPerNode); the border search counts local nodes in it.
extern std::vector<int> node_domain_count;

// Prints "DOMRead: ", reads base path + ".ddc" into subdomain_list and
// prints the number of domains and " domains"; without the file prints "no
// DDC file".
void DOMRead(const std::string& base_path);

// After BuildElementList: an element listed twice, or in two domains, ends
// the run naming file, line and domain; elements of the mesh in no domain
// are counted in a warning.
void CheckElementPartition(const CFEMesh& mesh);

// The border nodes of every domain (the nodes counted in more than one
// domain in node_domain_count, numbered globally in node order), the four
// groups of local nodes and the renumbering of the element arrays.
void FindDomainBorderNodes(const CFEMesh& mesh, bool quadratic);

// node_domain_count over the mesh's nodes (all of them when quadratic, else
// the corner nodes): per node the domains with an active (marked) element
// that uses it. Afterwards a node is marked exactly when an active element
// uses it.
void CountDomainsPerNode(CFEMesh& mesh, bool quadratic);

// Empties subdomain_list and node_domain_count.
void DeleteSubdomains();
