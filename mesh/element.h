// A mesh element, or a boundary face of another element.
//
// Local numbering: corner nodes first, then the middle nodes in edge order
// (the middle node of edge i is local node corner_node_count + i), then the
// centre node of a quadratic quadrilateral. A hexahedron's nodes 0 to 3 form
// one quadrilateral, 4 to 7 the opposite one, and node k + 4 is joined to
// node k by an edge.
//
// Edge table (local end nodes of edge i):
//   quadrilateral  i: (i, (i+1) mod 4)
//   hexahedron     0-3: (i, (i+1) mod 4); 4-7: (i, 4 + (i+1) mod 4); 8-11: (i-8, i-4)
//   triangle       i: (i, (i+1) mod 3)
//   tetrahedron    (0,1) (1,2) (2,0) (3,1) (3,2) (3,0)
//   prism          (0,1) (1,2) (2,0) (3,4) (4,5) (5,3) (0,3) (1,4) (2,5)
//   pyramid        (0,1) (1,2) (2,3) (3,0) (0,4) (1,4) (2,4) (3,4)
//   line           none
// Face table (corner nodes / middle nodes, the latter only when quadratic):
//   line           every face: 0 1
//   quadrilateral  i: i (i+1) mod 4 / i+4
//   triangle       i: i (i+1) mod 3 / i+3
//   hexahedron     0: 0 1 2 3 / 8 9 10 11    1: 4 5 6 7 / 12 13 14 15
//                  2: 0 4 5 1 / 16 12 17 8   3: 1 5 6 2 / 17 13 18 9
//                  4: 2 6 7 3 / 18 14 19 10  5: 0 3 7 4 / 11 19 15 16
//   tetrahedron    0: 1 2 3 / 5 8 7  1: 3 2 0 / 8 6 9  2: 1 3 0 / 7 9 4  3: 0 2 1 / 6 5 4
//   prism          0: 0 1 2 / 6 7 8  1: 3 4 5 / 9 10 11  2: 1 2 5 4 / 7 14 10 13
//                  3: 5 2 0 3 / 14 8 12 11  4: 0 1 4 3 / 6 13 9 12
//   pyramid        0: 0 1 2 3 / 5 6 7 8  1: 0 1 4 / 5 10 9  2: 1 2 4 / 6 11 10
//                  3: 2 3 4 / 7 12 11  4: 3 0 4 / 8 9 12
// The middle node between face corners k and k+1 (cyclically) comes k-th.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "mesh/core.h"
#include "mesh/element_edges.h"
#include "mesh/element_extras.h"
#include "mesh/element_type.h"
#include "mesh/inline_array.h"

class MeshFileReader;

namespace Mesh_Group
{
class CNode;
class CEdge;

class CElem : public CCore
{
public:
    // An element whose type is set when its record is read.
    explicit CElem(long index_);
    // Index 0 and eight empty node slots.
    CElem();
    // Face `face` of `owner` as a boundary face element: type, nodes, material
    // group and quadratic flag from the owner; 'B' on the face and its nodes
    // (its mesh gives it its row of the owner's edges).
    CElem(long index_, CElem* owner, int face);
    // An element of the template's type (boundary elements of local column
    // meshes): type figures, material group and quadratic flag, empty
    // neighbour slots; no nodes (its mesh gives it its row of edges).
    CElem(long index_, const CElem* templ);
    ~CElem();

    CElem(const CElem&) = delete;
    CElem& operator=(const CElem&) = delete;

    // Writes type, corner and quadratic node counts, edge and face counts and
    // dimension from the type table (a quadrilateral face has 8 quadratic
    // nodes) and resizes node_indices to the corner count, zero-filled.
    void setElementProperties(MshElemType type_, bool is_face);

    // Local end nodes of an edge (nothing for lines or edges out of range).
    void GetLocalIndicesOfEdgeNodes(int edge, int* out) const;
    // Local nodes of a face into out (room for kMaxFaceNodes); returns their
    // count (0 for an unknown type or face).
    int GetElementFaceNodes(int face, int* out) const;
    // The same for an element of the type, with its middle nodes when
    // quadratic.
    static int FaceNodesOf(MshElemType type, bool quadratic, int face, int* out);

    // node_count when quadratic is true, else corner_node_count.
    int NodeCount(bool quadratic_nodes) const
    {
        return quadratic_nodes ? node_count : corner_node_count;
    }

    // Takes the first n nodes of list (n = node_count when the element is
    // quadratic, else corner_node_count) into nodes, and their indices into
    // node_indices; resize sets both to n entries.
    void AssignNodes(const std::vector<CNode*>& list, bool resize);
    // The following copy into caller storage, which must hold at least as
    // many entries; otherwise they report the shortfall on standard error,
    // copy nothing and return false. The targets are not resized.
    bool CopyEdgeOrientation(const std::vector<int>& list);
    bool CopyNodePointers(std::vector<CNode*>& out) const;
    bool CopyNodeIndices(std::vector<long>& out) const;
    bool CopyEdgePointers(std::vector<CEdge*>& out) const;

    // Sets mark of the element, of its nodes (all when quadratic, else the
    // corners) and of its edges where they are made (edges made later carry
    // the default mark).
    void MarkWithNodesAndEdges(bool flag);
    // Eight node slots, for elements reused as faces through SetFace.
    void AllocateEightNodeSlots();
    // Turns this element into face `face` of a three-dimensional owner;
    // returns the number of face nodes (0 for an owner it cannot handle).
    int SetFace(CElem* owner, int face);

    // Length, area or volume of the corner nodes.
    double ComputeMeasure() const;
    // Stores the measure as volume (LengthScale follows from it).
    void ComputeVolume();

    // Builds transform once, for lines, quadrilaterals and triangles (other
    // types keep zeros); see ElementTransform.
    void BuildTransformMatrix();
    // Entry (k mod 3, k div 3) of transform: the transform read column by
    // column; entries 6, 7, 8 are the element normal. 0 without a transform.
    double GetTransformEntry(int k) const;
    // normal = unit((p1 - p0) x (p2 - p0)) for a triangle.
    void ComputeTriangleNormal();
    // out = the in-plane unit normal of the edge from local node a to b of a
    // quadrilateral or triangle: unit((b - a) x unit((p1 - p0) x (p2 - p1))).
    void EdgeNormalInPlane(int a, int b, double* out) const;

    // One line of node positions plus one, each followed by two blanks, in
    // the node order of the Tecplot zone of the element type.
    void PrintTecplotConnectivity(std::ostream& os) const;

    // Reads one element record in format 0 (own format), 1 (headerless) or 7
    // (GMSH) from the reader. Returns false for a GMSH record of a type that
    // is not kept; ends the run on a malformed record.
    bool ReadRecord(MeshFileReader& reader, int format);

    // The rarely set members (element_extras.h); null until one is set.
    const ElementExtras* Extras() const { return extras_.get(); }
    // The owner of a boundary face; null otherwise.
    CElem* Parent() const { return extras_ ? extras_->parent : nullptr; }
    // For a face: its face number in the parent; -1 otherwise.
    int LocalFaceIndex() const { return extras_ ? extras_->local_face_index : -1; }
    // The transform (BuildTransformMatrix); null without one.
    const ElementTransform* Transform() const
    {
        return extras_ ? extras_->transform.get() : nullptr;
    }
    ElementTransform* Transform() { return extras_ ? extras_->transform.get() : nullptr; }
    void DropTransform()
    {
        if (extras_) extras_->transform.reset();
    }
    // The triangle normal (ComputeTriangleNormal); null without one.
    const std::array<double, 3>* Normal() const { return extras_ ? extras_->normal.get() : nullptr; }
    // Rotation angles set by the particle tracking; null before.
    const std::array<double, 3>* RotationAngles() const
    {
        return extras_ ? extras_->rotation_angles.get() : nullptr;
    }
    void SetRotationAngles(const std::array<double, 3>& angles);
    // The element's distributed material values, one per name of the mesh's
    // element_value_names, in the same order (empty without any).
    const std::vector<double>& MaterialValues() const;
    // The same for filling them.
    std::vector<double>& EditMaterialValues() { return EditExtras().material_values; }
    // The characteristic length of the measure in volume: line length,
    // quadrilateral sqrt(A), triangle 4 sqrt(A), tetrahedron 6 sqrt(V),
    // hexahedron and prism V^(1/3); 0 for a pyramid or an unknown type.
    double LengthScale() const;

    // (The small members come first, where they pack beside the base's.)
    MshElemType type = MshElemType::INVALID;
    // Index into the medium and solid property lists.
    int material_group = 0;
    int corner_node_count = 0;
    int node_count = 0;  // nodes when quadratic
    int edge_count = 0;
    int face_count = 0;
    int16_t dimension = 1;
    int16_t boundary_face_count = 0;
    // Positions of the element's nodes in the mesh's node list (32 bits, as
    // the node links hold them). The lists of an element hold the entries of
    // a linear element in the element object itself.
    InlineArray<int32_t, 8> node_indices;
    // Node objects, parallel to node_indices (not owned).
    InlineArray<CNode*, 8> nodes;
    // Edge objects in element edge order with their orientation signs: the
    // element's row of the mesh's edge table (element_edges.h), which makes
    // the edges on first access.
    ElementEdges edges;
    // Length, area or volume.
    double volume = 0.0;
    // Area factor of one- and two-dimensional elements (cross-section or
    // thickness), multiplied into their Jacobian; 1 unless the medium sets it.
    double area = 1.0;
    std::array<double, 3> centroid{};
    // One slot per face: the element across it, the boundary face element, or
    // null.
    InlineArray<CElem*, 6> neighbors;

private:
    // Face type, counts and parent link shared by the face constructor and
    // SetFace; false when the owner's type has no faces of this kind.
    bool TakeFaceType(const CElem* owner, int face, bool owner_may_be_planar);
    // The rarely set members, made on first use.
    ElementExtras& EditExtras();

    std::unique_ptr<ElementExtras> extras_;
};
static_assert(alignof(CElem) <= kEntityAlignment, "the entity pools align to 8 bytes");
}  // namespace Mesh_Group
