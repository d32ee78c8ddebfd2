// The shared edges of a mesh and every element's and boundary face's row of
// them, made when first asked for.
//
// ConstructGrid gives every element and boundary face its row (the edges in
// element edge order, with one orientation sign each) without making edges:
// most runs never look at them. The first look at an edge, a row or the edge
// list makes them all at once, in the numbering the construction would have
// given them right away: element by element and edge by edge, an edge shared
// with an earlier element taken from it (only the elements marked at the
// construction share edges; where one was unmarked, the construction makes
// the edges itself). A boundary face takes the edges of its owner between
// its corners and marks them 'B'.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CFEMesh;

namespace Mesh_Group
{
class CEdge;
class ElementEdgeTable;

// One row of the table: the edges of one element or face, in element edge
// order. Sign(k) is +1 when edge k runs from the element's first to its
// second local edge node, -1 when it runs the other way. An element outside
// a mesh's topology has no row (size 0).
class ElementEdges
{
public:
    ElementEdges() = default;
    ElementEdges(ElementEdgeTable* table, uint32_t first, uint32_t count)
        : table_(table), first_(first), count_(count)
    {
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    CEdge* const* begin() const;
    CEdge* const* end() const { return begin() + count_; }
    CEdge* operator[](std::size_t k) const { return begin()[k]; }
    CEdge* back() const { return begin()[count_ - 1]; }
    int Sign(std::size_t k) const;
    void SetSign(std::size_t k, int sign);
    // The signs of the row in order.
    std::vector<int> Signs() const;
    // True once the edges of the row's mesh exist (false without a row).
    bool Made() const;

    operator std::vector<CEdge*>() const { return std::vector<CEdge*>(begin(), end()); }
    friend bool operator==(const ElementEdges& a, const std::vector<CEdge*>& b)
    {
        return std::vector<CEdge*>(a) == b;
    }

private:
    friend class ElementEdgeTable;
    ElementEdgeTable* table_ = nullptr;
    uint32_t first_ = 0;
    uint32_t count_ = 0;
};

class ElementEdgeTable
{
public:
    explicit ElementEdgeTable(const CFEMesh& mesh);
    ~ElementEdgeTable();
    ElementEdgeTable(const ElementEdgeTable&) = delete;
    ElementEdgeTable& operator=(const ElementEdgeTable&) = delete;

    // A new row of count slots.
    ElementEdges AddRow(int count);
    // Makes the edges now if they are not made yet. all_marked: every element
    // counts as marked (as each was at the construction), else the marks
    // decide which elements share edges.
    void Make(bool all_marked);
    bool Made() const { return made_; }
    // The edges in order of their making (made on first use).
    const std::vector<std::unique_ptr<CEdge>>& Edges();

    // Slot i of the rows, made on first use.
    CEdge* const* Slots(uint32_t first);
    signed char& SignAt(uint32_t i);

private:
    const CFEMesh& mesh_;
    bool made_ = false;
    uint32_t slot_count_ = 0;
    std::vector<CEdge*> slots_;
    std::vector<signed char> signs_;
    std::vector<std::unique_ptr<CEdge>> edges_;
};
}  // namespace Mesh_Group
