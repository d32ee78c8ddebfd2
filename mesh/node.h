// A mesh node.
#pragma once

#include <array>
#include <iosfwd>
#include <cstdint>
#include <vector>

#include "mesh/core.h"

namespace Mesh_Group
{
// Positions of the entities linked to a node (elements or nodes), ascending:
// a view into a table of the node's mesh, which rebuilds the table and the
// views together. A node outside a mesh has none.
class NodeLinks
{
public:
    class const_iterator
    {
    public:
        using value_type = long;
        using difference_type = std::ptrdiff_t;
        using reference = long;
        using pointer = void;
        using iterator_category = std::random_access_iterator_tag;
        explicit const_iterator(const int32_t* p = nullptr) : p_(p) {}
        long operator*() const { return *p_; }
        long operator[](difference_type k) const { return p_[k]; }
        const_iterator& operator++()
        {
            ++p_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++p_;
            return old;
        }
        const_iterator& operator--()
        {
            --p_;
            return *this;
        }
        const_iterator& operator+=(difference_type k)
        {
            p_ += k;
            return *this;
        }
        friend const_iterator operator+(const_iterator i, difference_type k) { return i += k; }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.p_ - b.p_; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.p_ == b.p_; }
        friend bool operator!=(const_iterator a, const_iterator b) { return a.p_ != b.p_; }
        friend bool operator<(const_iterator a, const_iterator b) { return a.p_ < b.p_; }

    private:
        const int32_t* p_;
    };
    using iterator = const_iterator;
    using value_type = long;
    using size_type = std::size_t;

    NodeLinks() = default;
    NodeLinks(const int32_t* first, int32_t count) : first_(first), count_(count) {}

    std::size_t size() const { return static_cast<std::size_t>(count_); }
    bool empty() const { return count_ == 0; }
    long operator[](std::size_t k) const { return first_[k]; }
    long front() const { return first_[0]; }
    long back() const { return first_[count_ - 1]; }
    const_iterator begin() const { return const_iterator(first_); }
    const_iterator end() const { return const_iterator(first_ + count_); }
    operator std::vector<long>() const { return std::vector<long>(begin(), end()); }

    friend bool operator==(const NodeLinks& a, const std::vector<long>& b)
    {
        if (a.size() != b.size()) return false;
        for (std::size_t k = 0; k < b.size(); ++k)
            if (a[k] != b[k]) return false;
        return true;
    }
    friend bool operator==(const std::vector<long>& b, const NodeLinks& a) { return a == b; }
    friend bool operator!=(const NodeLinks& a, const std::vector<long>& b) { return !(a == b); }

private:
    const int32_t* first_ = nullptr;
    int32_t count_ = 0;
};

class CNode : public CCore
{
public:
    // The coordinates stay 0 until the creator sets them.
    explicit CNode(long index_) : CCore(index_) {}
    CNode(long index_, double x_, double y_, double z_) : CCore(index_), x(x_), y(y_), z(z_) {}

    // Scientific notation (left switched on), the index in a field of width
    // 14, then " x y z ", "$AREA <patch_area>" when the patch area (the mesh
    // keeps it: CFEMesh::NodePatchArea) is positive, and an end of line.
    void Print(std::ostream& os, double patch_area = -1.0) const;

    // Nodes are the same node when their indices are equal (coordinates are
    // not compared).
    bool operator==(const CNode& other) const { return index == other.index; }

    std::array<double, 3> Coordinates() const { return {x, y, z}; }

    // (The small members come first, where they pack beside the base's.)
    // Moving-mesh code: -1, or 4, 1, 2 as the free-surface update marks it.
    int8_t mobility_flag = -1;
    // Position in the mesh's node list once the topology is built; this is the
    // node's equation number in the equation systems (32 bits, as the node
    // links hold positions).
    int32_t equation_index = -1;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Positions in the mesh's element list of the marked elements that use
    // the node; its length weighs element values averaged to the node.
    NodeLinks connected_elements;
};
static_assert(alignof(CNode) <= kEntityAlignment, "the entity pools align to 8 bytes");
}  // namespace Mesh_Group
