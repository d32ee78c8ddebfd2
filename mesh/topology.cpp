// Topology construction of a freshly read mesh: node-element and node-node
// links, element neighbours across faces, every element's and face's row of
// shared edges (element_edges.h), boundary faces, per-type counts, measures,
// node numbering, the coordinate code and the element centroids. Node-node
// links and edges wait for their first request where every element is marked.
//
// Every search looks only at the elements connected to a node of the element
// in hand, so the construction is linear in the number of elements.
#include "mesh/topology.h"

#include <algorithm>
#include <cfloat>
#include <iostream>

#include "control/base/messages.h"
#include "control/base/run_phases.h"
#include "mesh/mesh_list.h"

using Mesh_Group::CElem;
using Mesh_Group::CNode;

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;

// True when the n numbers a are all among the n numbers b.
bool SameFace(const long* a, const long* b, int n)
{
    for (int i = 0; i < n; ++i)
    {
        bool found = false;
        for (int k = 0; k < n && !found; ++k) found = b[k] == a[i];
        if (!found) return false;
    }
    return true;
}

// The node numbers (as node_indices holds them), type, face count and
// quadratic flag of every element in one table, for the searches that look
// at the elements around a node: they visit many elements each, which the
// large element objects would spread over many cache lines.
class ElementTable
{
public:
    // Room for the rows of `elements` elements.
    explicit ElementTable(std::size_t elements)
    {
        rows_.reserve(elements);
        numbers_.reserve(8 * elements);
    }
    // With corners_only the numbers up to each element's corner count.
    ElementTable(const std::vector<std::unique_ptr<CElem>>& elements, bool corners_only)
        : ElementTable(elements.size())
    {
        for (const auto& e : elements) Add(*e, corners_only);
    }
    // The next row, element e as it is now.
    void Add(const CElem& e, bool corners_only)
    {
        const std::size_t first = numbers_.size();
        const std::size_t room = Room(e, corners_only);
        if (first + room > UINT32_MAX)
            ExitWithError("CFEMesh::ConstructGrid: the elements hold more than " +
                          std::to_string(UINT32_MAX) + " node numbers");
        numbers_.resize(first + room);
        rows_.push_back({static_cast<uint32_t>(first), 0, static_cast<uint16_t>(room), e.type, e.quadratic,
                         static_cast<int8_t>(e.face_count), false,
                         static_cast<int16_t>(std::max(e.corner_node_count, 0)), e.mark});
        Take(rows_.size() - 1, e, corners_only);
    }
    // Row r as element e holds it now (the number of its numbers must fit
    // the row).
    void Take(std::size_t r, const CElem& e, bool corners_only = false)
    {
        Row& row = rows_[r];
        const std::size_t n = std::min<std::size_t>(Count(e, corners_only), row.room);
        std::copy(e.node_indices.begin(), e.node_indices.begin() + static_cast<long>(n),
                  numbers_.begin() + static_cast<long>(row.first));
        row.count = static_cast<uint16_t>(n);
        row.type = e.type;
        row.quadratic = e.quadratic;
        row.face_count = static_cast<int8_t>(e.face_count);
        const int32_t* numbers = Numbers(r);
        row.distinct = true;
        for (std::size_t i = 0; i < n && row.distinct; ++i)
            for (std::size_t k = 0; k < i && row.distinct; ++k)
                row.distinct = numbers[i] != numbers[k];
    }

    const int32_t* Numbers(std::size_t r) const { return numbers_.data() + rows_[r].first; }
    int Count(std::size_t r) const { return rows_[r].count; }
    // The corner count and the mark of the element when its row was added.
    int CornerCount(std::size_t r) const { return rows_[r].corners; }
    bool Marked(std::size_t r) const { return rows_[r].mark; }
    std::size_t size() const { return rows_.size(); }
    int FaceCount(std::size_t r) const { return rows_[r].face_count; }

    // The first face j of element r whose node numbers are v and hold the v
    // numbers (as FaceNumbers(r, j) and SameFace tell); -1 when none does.
    // Elements with distinct numbers are answered through the local
    // positions of the numbers, others face by face.
    int FaceHolding(std::size_t r, const long* numbers, int v) const
    {
        const Row& row = rows_[r];
        const FaceMasks& masks = MasksOf(row.type);
        if (!row.distinct || row.quadratic || masks.faces == 0 || row.count > 8)
        {
            for (int j = 0; j < row.face_count; ++j)
            {
                long other[kMaxFaceNodes];
                if (FaceNumbers(r, j, other) == v && SameFace(numbers, other, v)) return j;
            }
            return -1;
        }
        // The local positions of the numbers.
        const int32_t* own = Numbers(r);
        uint32_t positions = 0;
        for (int i = 0; i < v; ++i)
        {
            int k = 0;
            while (k < row.count && own[k] != numbers[i]) ++k;
            if (k == row.count) return -1;
            positions |= 1u << k;
        }
        const int faces = std::min<int>(row.face_count, masks.faces);
        // (a face naming a slot beyond the element's numbers has none)
        for (int j = 0; j < faces; ++j)
            if (masks.count[j] == v && (positions & ~masks.mask[j]) == 0 &&
                (masks.mask[j] >> row.count) == 0)
                return j;
        return -1;
    }
    // The node numbers of face `face` of element r; their count (0 when the
    // face names a node slot the element does not have).
    int FaceNumbers(std::size_t r, int face, long* out) const
    {
        const Row& row = rows_[r];
        int local[kMaxFaceNodes];
        const int n = CElem::FaceNodesOf(row.type, row.quadratic, face, local);
        for (int i = 0; i < n; ++i)
        {
            if (local[i] >= row.count) return 0;
            out[i] = numbers_[row.first + static_cast<std::size_t>(local[i])];
        }
        return n;
    }

private:
    struct Row
    {
        uint32_t first;
        uint16_t count;
        uint16_t room;
        MshElemType type;
        bool quadratic;
        int8_t face_count;
        bool distinct;  // no number repeated
        int16_t corners;
        bool mark;
    };
    // The local corners of every face of a linear element of a type, as bits.
    struct FaceMasks
    {
        int faces = 0;
        std::array<uint32_t, 8> mask{};
        std::array<int, 8> count{};
    };
    static const FaceMasks& MasksOf(MshElemType type)
    {
        static const std::array<FaceMasks, 8> tables = []
        {
            std::array<FaceMasks, 8> t{};
            for (int number = 1; number <= 7; ++number)
            {
                const auto type_of = static_cast<MshElemType>(number);
                const ElementTypeFigures* figures = ElementTypeTable(type_of);
                if (!figures || figures->faces > 8) continue;
                FaceMasks& m = t[number];
                m.faces = figures->faces;
                for (int j = 0; j < m.faces; ++j)
                {
                    int local[kMaxFaceNodes];
                    m.count[j] = CElem::FaceNodesOf(type_of, false, j, local);
                    for (int i = 0; i < m.count[j]; ++i) m.mask[j] |= 1u << local[i];
                }
            }
            return t;
        }();
        const int number = static_cast<int>(type);
        return tables[number >= 1 && number <= 7 ? number : 0];
    }
    static std::size_t Count(const CElem& e, bool corners_only)
    {
        return corners_only ? std::min(e.node_indices.size(),
                                       static_cast<std::size_t>(std::max(e.corner_node_count, 0)))
                            : e.node_indices.size();
    }
    // Room for the numbers the row holds now and for the corners it takes
    // later.
    static std::size_t Room(const CElem& e, bool corners_only)
    {
        return std::max(Count(e, corners_only),
                        static_cast<std::size_t>(std::max(e.corner_node_count, 0)));
    }

    std::vector<Row> rows_;
    std::vector<int32_t> numbers_;
};

// Every element's neighbour slots in one table while the neighbours are
// found: finding one fills the slot of the element across as well, and the
// large element objects would hold those slots far apart.
class NeighbourTable
{
public:
    // Room for the slots of `elements` elements.
    explicit NeighbourTable(std::size_t elements)
    {
        starts_.reserve(elements + 1);
        starts_.push_back(0);
        slots_.reserve(6 * elements);
    }
    // The next element's slots, as element e holds them now: as many as it
    // has, at least its faces.
    void Add(const CElem& e)
    {
        const std::size_t first = slots_.size();
        slots_.resize(first + std::max<std::size_t>(e.neighbors.size(),
                                                    static_cast<std::size_t>(std::max(e.face_count, 0))),
                      nullptr);
        std::copy(e.neighbors.begin(), e.neighbors.end(), slots_.begin() + static_cast<long>(first));
        starts_.push_back(static_cast<uint32_t>(slots_.size()));
    }
    // Slot g of element r (below its face count).
    CElem*& At(std::size_t r, int g) { return slots_[starts_[r] + static_cast<std::size_t>(g)]; }
    // Element r takes its slots.
    void HandOver(std::size_t r, CElem& e) const
    {
        e.neighbors.assign(slots_.begin() + starts_[r], slots_.begin() + starts_[r + 1]);
    }

private:
    std::vector<uint32_t> starts_;  // element r's slots begin at starts_[r]
    std::vector<CElem*> slots_;
};

// Every node's elements, in element order and each element once per node:
// node n's entries are links[starts[n]] to links[starts[n + 1]].
// nodes_of(r) gives the node numbers that link element r (a pointer and a
// count; no numbers to leave it out).
template <class NodesOf>
void LinkToNodes(std::size_t element_total, std::size_t node_total, NodesOf nodes_of,
                 std::vector<std::size_t>& starts, std::vector<int32_t>& links)
{
    // Each element once per node: the last element linked to every node.
    std::vector<int32_t> last(node_total, -1);
    auto for_each_link = [&](auto link)
    {
        std::fill(last.begin(), last.end(), -1);
        for (std::size_t r = 0; r < element_total; ++r)
        {
            const auto [numbers, k] = nodes_of(r);
            for (std::size_t i = 0; i < k; ++i)
            {
                const long n = numbers[i];
                if (n < 0 || static_cast<std::size_t>(n) >= node_total) continue;
                if (last[n] == static_cast<int32_t>(r)) continue;
                last[n] = static_cast<int32_t>(r);
                link(static_cast<std::size_t>(n), static_cast<int32_t>(r));
            }
        }
    };
    // Counted first, then filled: one table without gaps.
    starts.assign(node_total + 1, 0);
    for_each_link([&starts](std::size_t n, int32_t) { ++starts[n + 1]; });
    for (std::size_t n = 0; n < node_total; ++n) starts[n + 1] += starts[n];
    links.assign(starts[node_total], 0);
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for_each_link([&links, &next](std::size_t n, int32_t r) { links[next[n]++] = r; });
}

// The same through the elements (the marked ones with marked_only) and their
// corner nodes or all their nodes.
void LinkElementsToNodes(const std::vector<std::unique_ptr<CElem>>& elements,
                         std::size_t node_total, bool marked_only, bool corners_only,
                         std::vector<std::size_t>& starts, std::vector<int32_t>& links)
{
    auto nodes_of = [&](std::size_t r)
    {
        const CElem& e = *elements[r];
        const std::size_t k =
            marked_only && !e.mark ? 0
            : corners_only
                ? std::min(e.node_indices.size(),
                           static_cast<std::size_t>(std::max(e.corner_node_count, 0)))
                : e.node_indices.size();
        return std::make_pair(e.node_indices.data(), k);
    };
    LinkToNodes(elements.size(), node_total, nodes_of, starts, links);
}

// counts[n], for every node n below `below`: the number of distinct nodes
// below `below` among the corner nodes of node n's elements (node n's
// elements are the rows links[starts[n]] to links[starts[n + 1]]).
void CountLinkedNodes(const ElementTable& elements, const std::vector<std::size_t>& starts,
                      const std::vector<int32_t>& links, std::size_t below,
                      std::vector<int32_t>& counts)
{
    counts.assign(below, 0);
    // Node m counts once for node n when seen[m] becomes n.
    std::vector<int32_t> seen(below, -1);
    for (std::size_t n = 0; n < below && n + 1 < starts.size(); ++n)
    {
        int32_t linked = 0;
        for (std::size_t k = starts[n]; k < starts[n + 1]; ++k)
        {
            const auto r = static_cast<std::size_t>(links[k]);
            const int32_t* numbers = elements.Numbers(r);
            const int corners = std::min(elements.Count(r), elements.CornerCount(r));
            for (int i = 0; i < corners; ++i)
            {
                const auto m = static_cast<std::size_t>(numbers[i]);
                if (m >= below) continue;
                linked += seen[m] != static_cast<int32_t>(n) ? 1 : 0;
                seen[m] = static_cast<int32_t>(n);
            }
        }
        counts[n] = linked;
    }
}

// The element's centroid: the mean of its corner nodes.
void Centroid(CElem& e)
{
    const int n = std::min(e.corner_node_count, static_cast<int>(e.nodes.size()));
    double sum[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i)
    {
        sum[0] += e.nodes[i]->x;
        sum[1] += e.nodes[i]->y;
        sum[2] += e.nodes[i]->z;
    }
    if (n > 0)
        for (int d = 0; d < 3; ++d) e.centroid[d] = sum[d] / n;
}
}  // namespace

void CFEMesh::ShowElementLinks()
{
    const std::vector<std::size_t>& starts = element_link_starts_;
    for (std::size_t n = 0; n < node_list.size(); ++n)
        node_list[n]->connected_elements = Mesh_Group::NodeLinks(
            element_links_.data() + starts[n], static_cast<int32_t>(starts[n + 1] - starts[n]));
}

void CFEMesh::BuildElementLinks(bool marked_only, bool corners_only)
{
    LinkElementsToNodes(element_list, node_list.size(), marked_only, corners_only,
                        element_link_starts_, element_links_);
    ShowElementLinks();
}

void CFEMesh::LinkNodesToElements(bool all_nodes)
{
    BuildElementLinks(true, !all_nodes);
}

void CFEMesh::LinkNodesToNodes(bool all_nodes)
{
    // The links still owed come first: the new ones add to them.
    BuildPendingNodeLinks();
    MergeNodeLinks(element_link_starts_, element_links_, all_nodes);
}

void CFEMesh::BuildPendingNodeLinks() const
{
    if (!node_links_pending_) return;
    node_links_pending_ = false;
    // Every element was marked when the links were asked for: every
    // element at its corners.
    std::vector<std::size_t> starts;
    std::vector<int32_t> links;
    LinkElementsToNodes(element_list, node_list.size(), false, true, starts, links);
    MergeNodeLinks(starts, links, false);
}

Mesh_Group::NodeLinks CFEMesh::ConnectedNodes(std::size_t n) const
{
    BuildPendingNodeLinks();
    if (n + 1 >= node_link_starts_.size()) return {};
    const std::size_t first = node_link_starts_[n];
    return Mesh_Group::NodeLinks(node_links_.data() + first,
                                 static_cast<int32_t>(node_link_starts_[n + 1] - first));
}

void CFEMesh::CountConnectedNodes(std::size_t below, std::vector<int32_t>& counts) const
{
    const std::size_t node_total = node_list.size();
    below = std::min(below, node_total);
    counts.assign(below, 0);
    if (node_links_pending_ && !node_links_.empty()) BuildPendingNodeLinks();  // (links to add to)
    if (!node_links_pending_)
    {
        for (std::size_t n = 0; n + 1 < node_link_starts_.size() && n < below; ++n)
            for (std::size_t k = node_link_starts_[n]; k < node_link_starts_[n + 1]; ++k)
                counts[n] += static_cast<std::size_t>(node_links_[k]) < below ? 1 : 0;
        return;
    }
    if (below == linked_node_counts_.size())
    {
        counts = linked_node_counts_;
        return;
    }
    // The links owed: every element at its corners, counted as they would
    // be listed, from one compact copy of the elements' corners.
    const ElementTable elements(element_list, true);
    std::vector<std::size_t> starts;
    std::vector<int32_t> links;
    LinkToNodes(
        elements.size(), node_total,
        [&elements](std::size_t r)
        { return std::make_pair(elements.Numbers(r), static_cast<std::size_t>(elements.Count(r))); },
        starts, links);
    CountLinkedNodes(elements, starts, links, below, counts);
}

void CFEMesh::MergeNodeLinks(const std::vector<std::size_t>& element_starts,
                             const std::vector<int32_t>& element_links, bool all_nodes) const
{
    const std::size_t node_total = node_list.size();
    const std::vector<std::size_t> old_starts = std::move(node_link_starts_);
    const std::vector<int32_t> old_links = std::move(node_links_);
    const std::size_t old_total = old_starts.empty() ? 0 : old_starts.size() - 1;
    // The node's old links and the nodes of its elements, ascending, without
    // repeats; a stamp per node keeps each out of the list once it is in.
    const ElementTable elements(element_list, !all_nodes);
    std::vector<int32_t> stamp(node_total, -1);
    std::vector<long> scratch;
    auto collect = [&](std::size_t n)
    {
        scratch.clear();
        auto add = [&](long m)
        {
            if (m >= 0 && static_cast<std::size_t>(m) < node_total)
            {
                if (stamp[m] == static_cast<int32_t>(n)) return;
                stamp[m] = static_cast<int32_t>(n);
            }
            scratch.push_back(m);
        };
        if (n < old_total)
            for (std::size_t k = old_starts[n]; k < old_starts[n + 1]; ++k) add(old_links[k]);
        if (n + 1 < element_starts.size())
            for (std::size_t k = element_starts[n]; k < element_starts[n + 1]; ++k)
            {
                const auto r = static_cast<std::size_t>(element_links[k]);
                const int32_t* numbers = elements.Numbers(r);
                for (int i = 0; i < elements.Count(r); ++i) add(numbers[i]);
            }
    };
    // (numbers outside the node list are not stamped and may repeat)
    auto sort_unique = [&scratch]()
    {
        std::sort(scratch.begin(), scratch.end());
        scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
    };
    // Counted first, then filled: one table without gaps.
    std::vector<std::size_t> starts(node_total + 1, 0);
    for (std::size_t n = 0; n < node_total; ++n)
    {
        collect(n);
        sort_unique();
        starts[n + 1] = starts[n] + scratch.size();
    }
    std::vector<int32_t> links(starts[node_total]);
    std::fill(stamp.begin(), stamp.end(), -1);
    for (std::size_t n = 0; n < node_total; ++n)
    {
        collect(n);
        sort_unique();
        std::copy(scratch.begin(), scratch.end(), links.begin() + static_cast<long>(starts[n]));
    }
    node_links_ = std::move(links);
    node_link_starts_ = std::move(starts);
}

void CFEMesh::ConstructGrid()
{
    // One look at every element: its numbers and neighbour slots into the
    // tables the searches use.
    corner_node_count = static_cast<long>(node_list.size());
    ElementTable elements(element_list.size());
    NeighbourTable neighbours(element_list.size());
    bool corners_only = true;  // no element holds more than its corners
    bool all_marked = true;
    for (const auto& element : element_list)
    {
        const CElem& e = *element;
        elements.Add(e, false);
        neighbours.Add(e);
        corners_only = corners_only &&
                       e.node_indices.size() <= static_cast<std::size_t>(e.corner_node_count);
        all_marked = all_marked && e.mark;
    }

    // Equation numbering and extents.
    node_numbers.clear();
    node_numbers.reserve(node_list.size());
    double low[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double high[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    bool numbers_are_positions = true;  // every node's index is its position
    for (std::size_t i = 0; i < node_list.size(); ++i)
    {
        CNode& node = *node_list[i];
        node.equation_index = static_cast<long>(i);
        node_numbers.push_back(node.index);
        numbers_are_positions = numbers_are_positions && node.index == static_cast<long>(i);
        const double xyz[3] = {node.x, node.y, node.z};
        for (int d = 0; d < 3; ++d)
        {
            low[d] = std::min(low[d], xyz[d]);
            high[d] = std::max(high[d], xyz[d]);
        }
    }

    // Node-to-element links of the corner nodes of the marked elements.
    LinkToNodes(
        elements.size(), node_list.size(),
        [&elements](std::size_t r)
        {
            const std::size_t k =
                elements.Marked(r)
                    ? static_cast<std::size_t>(std::min(elements.Count(r), elements.CornerCount(r)))
                    : 0;
            return std::make_pair(elements.Numbers(r), k);
        },
        element_link_starts_, element_links_);
    ShowElementLinks();

    // Neighbours and edges, element by element. The node links list
    // the elements at their corners: where no element holds more nodes, an
    // element at a face's first node that is not at its second does not
    // hold the face.
    // The elements at node n.
    auto links_of = [this](long n)
    {
        const std::size_t first = element_link_starts_[static_cast<std::size_t>(n)];
        return Mesh_Group::NodeLinks(
            element_links_.data() + first,
            static_cast<int32_t>(element_link_starts_[static_cast<std::size_t>(n) + 1] - first));
    };
    std::vector<CNode*> element_nodes;
    for (std::size_t r = 0; r < element_list.size(); ++r)
    {
        CElem& e = *element_list[r];
        const long position = static_cast<long>(r);

        // Face neighbours: an element that shares the face holds its first
        // node, so the elements at it are the candidates, in their order;
        // those also at the second and third node (the lists ascend) where
        // that decides.
        for (int g = 0; g < e.face_count; ++g)
        {
            if (neighbours.At(r, g)) continue;
            long face[kMaxFaceNodes];
            const int v = elements.FaceNumbers(r, g, face);
            if (v == 0) continue;
            const Mesh_Group::NodeLinks at_first = links_of(face[0]);
            const Mesh_Group::NodeLinks at_second =
                corners_only && v > 1 ? links_of(face[1]) : at_first;
            const Mesh_Group::NodeLinks at_third =
                corners_only && v > 2 ? links_of(face[2]) : at_first;
            auto second = at_second.begin();
            auto third = at_third.begin();
            for (long o_position : at_first)
            {
                if (o_position == position) continue;
                while (second != at_second.end() && *second < o_position) ++second;
                while (third != at_third.end() && *third < o_position) ++third;
                if (second == at_second.end() || third == at_third.end()) break;
                if (*second != o_position || *third != o_position) continue;
                // (a face that holds the numbers is of an element that holds them)
                const auto o_row = static_cast<std::size_t>(o_position);
                const int j = elements.FaceHolding(o_row, face, v);
                if (j < 0) continue;
                neighbours.At(r, g) = element_list[o_position].get();
                neighbours.At(o_row, j) = &e;
                break;
            }
        }

        // A line's slot k holds the element across its end node k: the
        // other element where exactly two meet.
        if (e.type == MshElemType::LINE && e.node_indices.size() >= 2)
            for (int k = 0; k < 2; ++k)
            {
                const Mesh_Group::NodeLinks at = links_of(e.node_indices[k]);
                if (at.size() != 2 || (at[0] != position && at[1] != position)) continue;
                neighbours.At(r, k) = element_list[at[0] == position ? at[1] : at[0]].get();
            }

        // The element takes its row of edges and its corner node objects.
        e.quadratic = false;
        e.edges = edge_table_->AddRow(e.edge_count);
        const int corners = e.corner_node_count;
        if (numbers_are_positions && corners >= 0 &&
            e.node_indices.size() >= static_cast<std::size_t>(corners))
        {
            // (the node numbers stay: they are the nodes' indices)
            e.node_indices.resize(static_cast<std::size_t>(corners));
            e.nodes.resize(static_cast<std::size_t>(corners), nullptr);
            for (int i = 0; i < corners; ++i) e.nodes[i] = node_list[e.node_indices[i]].get();
        }
        else
        {
            element_nodes.clear();
            for (long n : e.node_indices) element_nodes.push_back(node_list[n].get());
            e.AssignNodes(element_nodes, true);
        }
        elements.Take(r, e);
    }

    // How many nodes the node-to-node links will list at each node, while
    // the elements are at hand (the row sizes of the equation systems).
    linked_node_counts_.clear();
    if (all_marked)
        CountLinkedNodes(elements, element_link_starts_, element_links_, node_list.size(),
                         linked_node_counts_);

    // Neighbours, counts by type, measures, boundary faces and centroids.
    long* const counts[7] = {&line_count, &quad_count,  &hex_count,    &tri_count,
                             &tet_count,  &prism_count, &pyramid_count};  // by type number
    for (long* count : counts) *count = 0;
    for (std::size_t r = 0; r < element_list.size(); ++r)
    {
        CElem& e = *element_list[r];
        neighbours.HandOver(r, e);
        Centroid(e);
        const int number = static_cast<int>(e.type);
        if (number >= 1 && number <= 7)
            ++*counts[number - 1];
        else
            std::cerr << "CFEMesh::ConstructGrid MshElemType not handled" << std::endl;
        e.ComputeVolume();
        if (e.type == MshElemType::LINE) continue;
        for (int g = 0; g < e.face_count; ++g)
        {
            if (e.neighbors[g]) continue;
            auto face = std::make_unique<CElem>(static_cast<long>(face_list.size()), &e, g);
            // Face edge k joins face corners k and k + 1.
            face->edges = edge_table_->AddRow(std::min(static_cast<int>(face->node_indices.size()),
                                                       face->corner_node_count));
            ++e.boundary_face_count;
            e.neighbors[g] = face.get();
            face_list.push_back(std::move(face));
        }
    }

    // The edges: made when first asked for, unless an element is unmarked
    // now (the marks decide which elements share edges).
    if (!all_marked) edge_table_->Make(false);

    // Node count.
    total_node_count = static_cast<long>(node_list.size());

    // Largest element dimension.
    if (hex_count + tet_count + prism_count + pyramid_count > 0)
        max_element_dim = 3;
    else if (quad_count + tri_count > 0)
        max_element_dim = 2;
    else
        max_element_dim = 1;
    if ((max_element_dim == 2 && line_count > 0) ||
        (max_element_dim == 3 && line_count + tri_count + quad_count > 0))
        mixed_dimension = true;

    // Coordinate-system code from the extents.
    const double dx = high[0] - low[0];
    const double dy = high[1] - low[1];
    const double dz = high[2] - low[2];
    if (dx > 0 && dy < kEpsilon && dz < kEpsilon)
        coordinate_code = 10;
    else if (dy > 0 && dx < kEpsilon && dz < kEpsilon)
        coordinate_code = 11;
    else if (dz > 0 && dx < kEpsilon && dy < kEpsilon)
        coordinate_code = 12;
    else if (dx > 0 && dy > 0 && dz < kEpsilon)
        coordinate_code = 21;
    else if (dx > 0 && dz > 0 && dy < kEpsilon)
        coordinate_code = 22;
    else if (dx > 0 && dy > 0 && dz > 0)
        coordinate_code = 32;
    else if (dy > 0 && dz > 0 && dx < kEpsilon)
        coordinate_code = 32;  // a y-z plane: plane elements in space
    if (line_count > 0 && dx > 0 && ((dy > 0 && dz < kEpsilon) || (dz > 0 && dy < kEpsilon)))
        coordinate_code = 32;
    problem_dimension_index = coordinate_code / 10 - 1;

    // Node-to-node links of the corner nodes, through the marked elements:
    // where every element is marked, built when first asked for.
    if (all_marked)
        node_links_pending_ = true;
    else
        LinkNodesToNodes(false);
}

void MSHConstructAllGrids(bool fluid_momentum_present)
{
    RunPhaseScope phase(RunPhase::Topology);
    for (auto& mesh : all_meshes)
    {
        mesh->ConstructGrid();
        mesh->PrepareElementTransforms(fluid_momentum_present);
    }
}
