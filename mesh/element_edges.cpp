#include "mesh/element_edges.h"

#include <algorithm>

#include "mesh/mesh.h"

namespace Mesh_Group
{
namespace
{
// The edges made so far, listed at the smaller of their end nodes in the
// order of their making, with the element that made each: the shared edge
// of a node pair is the first one made by another marked element (the edges
// of unmarked elements are not shared).
class EdgesAtNodes
{
public:
    explicit EdgesAtNodes(std::size_t nodes) : first_(nodes, -1), last_(nodes, -1) {}

    // The first edge joining a and b that a marked element other than
    // `element` made; -1 when there is none.
    int32_t Find(long a, long b, int32_t element) const
    {
        const long low = std::min(a, b);
        const long high = std::max(a, b);
        for (int32_t k = first_[low]; k >= 0; k = edges_[k].next)
        {
            const Edge& edge = edges_[k];
            if (std::max(edge.from, edge.to) == high && edge.maker >= 0 && edge.maker != element)
                return k;
        }
        return -1;
    }
    // True when edge k runs from node a to node b.
    bool RunsFrom(int32_t k, long a, long b) const
    {
        return edges_[k].from == a && edges_[k].to == b;
    }
    // Edge k (the next one made), from a to b, made by the element.
    void Add(int32_t k, long a, long b, int32_t element, bool marked)
    {
        edges_.push_back(
            {-1, static_cast<int32_t>(a), static_cast<int32_t>(b), marked ? element : -1});
        const long low = std::min(a, b);
        if (last_[low] < 0)
            first_[low] = k;
        else
            edges_[last_[low]].next = k;
        last_[low] = k;
    }

private:
    struct Edge
    {
        int32_t next;  // the next edge at the same smaller end node
        int32_t from, to;
        int32_t maker;  // -1 for an unmarked element
    };
    std::vector<int32_t> first_, last_;  // per node, the first and last edge listed there
    std::vector<Edge> edges_;
};

// The node positions of edge `edge` of the element; false for a missing slot
// or a number outside the node list.
bool EdgeNodeNumbers(const CElem& element, int edge, std::size_t node_total, long& a, long& b)
{
    int ends[2] = {-1, -1};
    element.GetLocalIndicesOfEdgeNodes(edge, ends);
    const std::size_t n = element.node_indices.size();
    if (ends[0] < 0 || ends[1] < 0 || static_cast<std::size_t>(ends[0]) >= n ||
        static_cast<std::size_t>(ends[1]) >= n)
        return false;
    a = element.node_indices[ends[0]];
    b = element.node_indices[ends[1]];
    return a >= 0 && b >= 0 && static_cast<std::size_t>(a) < node_total &&
           static_cast<std::size_t>(b) < node_total;
}
}  // namespace

CEdge* const* ElementEdges::begin() const
{
    return table_ ? table_->Slots(first_) : nullptr;
}

int ElementEdges::Sign(std::size_t k) const
{
    return table_->SignAt(first_ + static_cast<uint32_t>(k));
}

void ElementEdges::SetSign(std::size_t k, int sign)
{
    table_->SignAt(first_ + static_cast<uint32_t>(k)) = static_cast<signed char>(sign);
}

std::vector<int> ElementEdges::Signs() const
{
    std::vector<int> signs;
    for (std::size_t k = 0; k < count_; ++k) signs.push_back(Sign(k));
    return signs;
}

bool ElementEdges::Made() const
{
    return table_ && table_->Made();
}

ElementEdgeTable::ElementEdgeTable(const CFEMesh& mesh) : mesh_(mesh) {}

ElementEdgeTable::~ElementEdgeTable() = default;

ElementEdges ElementEdgeTable::AddRow(int count)
{
    const auto n = static_cast<uint32_t>(std::max(count, 0));
    const uint32_t first = slot_count_;
    slot_count_ += n;
    if (made_)
    {
        slots_.resize(slot_count_, nullptr);
        signs_.resize(slot_count_, 1);
    }
    return ElementEdges(this, first, n);
}

CEdge* const* ElementEdgeTable::Slots(uint32_t first)
{
    if (!made_) Make(true);
    return slots_.data() + first;
}

signed char& ElementEdgeTable::SignAt(uint32_t i)
{
    if (!made_) Make(true);
    return signs_[i];
}

const std::vector<std::unique_ptr<CEdge>>& ElementEdgeTable::Edges()
{
    if (!made_) Make(true);
    return edges_;
}

void ElementEdgeTable::Make(bool all_marked)
{
    if (made_) return;
    made_ = true;
    slots_.assign(slot_count_, nullptr);
    signs_.assign(slot_count_, 1);
    const auto& node_list = mesh_.node_list;
    const std::size_t node_total = node_list.size();
    EdgesAtNodes edges_at_nodes(node_total);

    // Shared edges, element by element: the first edge joining the two nodes
    // that another element made (the one every later element takes), or a
    // new one.
    const auto& element_list = mesh_.element_list;
    for (std::size_t r = 0; r < element_list.size(); ++r)
    {
        CElem& e = *element_list[r];
        const bool marked = all_marked || e.mark;
        const ElementEdges& row = e.edges;
        for (int h = 0; h < e.edge_count && static_cast<std::size_t>(h) < row.size(); ++h)
        {
            long a = 0, b = 0;
            if (!EdgeNodeNumbers(e, h, node_total, a, b)) continue;
            const std::size_t slot = row.first_ + static_cast<std::size_t>(h);
            const int32_t k = edges_at_nodes.Find(a, b, static_cast<int32_t>(r));
            if (k >= 0)
            {
                slots_[slot] = edges_[k].get();
                if (edges_at_nodes.RunsFrom(k, b, a)) signs_[slot] = -1;
            }
            else
            {
                const auto made = static_cast<int32_t>(edges_.size());
                auto edge = std::make_unique<CEdge>(static_cast<long>(made), false);
                edge->nodes = {node_list[a].get(), node_list[b].get(), nullptr};
                slots_[slot] = edge.get();
                edges_.push_back(std::move(edge));
                edges_at_nodes.Add(made, a, b, static_cast<int32_t>(r), marked);
            }
        }
    }

    // Face edge k joins face corners k and k+1; it is the owner's edge between
    // the same two local nodes.
    for (const auto& face_pointer : mesh_.face_list)
    {
        const CElem& face = *face_pointer;
        const CElem* owner = face.Parent();
        if (!owner) continue;
        int local[kMaxFaceNodes];
        const int n = owner->GetElementFaceNodes(face.LocalFaceIndex(), local);
        const int corners = std::min<int>(std::min(n, face.corner_node_count),
                                          static_cast<int>(face.edges.size()));
        for (int k = 0; k < corners; ++k)
        {
            const int c0 = local[k];
            const int c1 = local[(k + 1) % corners];
            for (int g = 0; g < owner->edge_count; ++g)
            {
                int ends[2] = {-1, -1};
                owner->GetLocalIndicesOfEdgeNodes(g, ends);
                if (!((ends[0] == c0 && ends[1] == c1) || (ends[0] == c1 && ends[1] == c0)))
                    continue;
                CEdge* edge = static_cast<std::size_t>(g) < owner->edges.size()
                                  ? slots_[owner->edges.first_ + static_cast<std::size_t>(g)]
                                  : nullptr;
                if (edge)
                {
                    const std::size_t slot = face.edges.first_ + static_cast<std::size_t>(k);
                    slots_[slot] = edge;
                    edge->location_code = 'B';
                    if (ends[0] == c1) signs_[slot] = -1;
                }
                break;
            }
        }
    }
}
}  // namespace Mesh_Group
