/*
 * Gives an element its topology and geometry: local tables map the element types to their edges
 * and faces, and the node pointers supply coordinates for sizes, normals and local axes.
 * setElementProperties has to set the type first, because AssignNodes, the face queries and the
 * measures read the type or counts it stores. A face is an element of its own that takes its type
 * and nodes from its owner. Data such as the parent, the transform and the normal sits in one
 * extras block, made on first write. ComputeVolume stores the size that LengthScale later reads.
 */
#include "mesh/element.h"

#include <cmath>
#include <iostream>

#include "geometry/vector_arithmetic.h"
#include "mesh/edge.h"
#include "mesh/node.h"

namespace Mesh_Group
{
namespace
{
// Local end nodes of the edges, by type.
const int kQuadEdges[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
// The row order also numbers the middle nodes in the face tables: the middle node of hex edge r is
// 8 + r, so edge 8, {0, 4}, has node 16. The tetrahedron, prism and pyramid tables follow the same
// rule from 4, 6 and 5. Reordering rows here means renumbering the faces.
const int kHexEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
const int kTriEdges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
const int kTetEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 1}, {3, 2}, {3, 0}};
const int kPrismEdges[9][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5},
                               {5, 3}, {0, 3}, {1, 4}, {2, 5}};
const int kPyramidEdges[8][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}};

// One face of a volume element: its corner count and its corner nodes
// followed by its middle nodes (as many middle nodes as corners).
struct FaceNodes
{
    int corners;
    // Triangular faces fill six slots; the other two are zero and stay unread, as FaceNodesOf
    // stops at twice the corner count.
    int nodes[8];
};

// Middle node i lies between corners i and i + 1, wrapping at the end: in face 2, node 16 is
// between 0 and 4, 12 between 4 and 5, 17 between 5 and 1, and 8 between 1 and 0.
const FaceNodes kHexFaces[6] = {
    {4, {0, 1, 2, 3, 8, 9, 10, 11}},   {4, {4, 5, 6, 7, 12, 13, 14, 15}},
    {4, {0, 4, 5, 1, 16, 12, 17, 8}},  {4, {1, 5, 6, 2, 17, 13, 18, 9}},
    {4, {2, 6, 7, 3, 18, 14, 19, 10}}, {4, {0, 3, 7, 4, 11, 19, 15, 16}},
};
// Face i lies opposite corner i.
const FaceNodes kTetFaces[4] = {
    {3, {1, 2, 3, 5, 8, 7}},
    {3, {3, 2, 0, 8, 6, 9}},
    {3, {1, 3, 0, 7, 9, 4}},
    {3, {0, 2, 1, 6, 5, 4}},
};
// The two triangles must stay first: TakeFaceType picks the face type from the face number alone,
// with 0 and 1 as triangles.
const FaceNodes kPrismFaces[5] = {
    {3, {0, 1, 2, 6, 7, 8}},          {3, {3, 4, 5, 9, 10, 11}},
    {4, {1, 2, 5, 4, 7, 14, 10, 13}}, {4, {5, 2, 0, 3, 14, 8, 12, 11}},
    {4, {0, 1, 4, 3, 6, 13, 9, 12}},
};
// The quadrilateral base must stay face 0, since TakeFaceType treats the other numbers as
// triangles.
const FaceNodes kPyramidFaces[5] = {
    {4, {0, 1, 2, 3, 5, 6, 7, 8}}, {3, {0, 1, 4, 5, 10, 9}}, {3, {1, 2, 4, 6, 11, 10}},
    {3, {2, 3, 4, 7, 12, 11}},     {3, {3, 0, 4, 8, 9, 12}},
};

// The edge table of a type; count 0 for lines and unknown types.
const int (*EdgeTable(MshElemType type, int& count))[2]
{
    struct Entry
    {
        const int (*edges)[2];
        int count;
    };
    // By type number: none, line, quad, hex, tri, tet, prism, pyramid.
    static const Entry kTables[8] = {{nullptr, 0},     {nullptr, 0},      {kQuadEdges, 4},
                                     {kHexEdges, 12},  {kTriEdges, 3},    {kTetEdges, 6},
                                     {kPrismEdges, 9}, {kPyramidEdges, 8}};
    const int number = static_cast<int>(type);
    // Numbers outside 1 to 7 fall back to row 0, so the caller gets a null table and count 0
    // instead of a read past the array.
    const Entry& entry = kTables[number >= 1 && number <= 7 ? number : 0];
    count = entry.count;
    return entry.edges;
}

// Coordinates of the first n nodes; false when a node is missing.
bool CornerCoordinates(const std::vector<CNode*>& nodes, int n, double (*xyz)[3])
{
    // Slots beyond n are not looked at, so missing middle nodes do not matter. On false, xyz may
    // already be partly filled.
    if (static_cast<int>(nodes.size()) < n) return false;
    for (int i = 0; i < n; ++i)
    {
        if (!nodes[i]) return false;
        xyz[i][0] = nodes[i]->x;
        xyz[i][1] = nodes[i]->y;
        xyz[i][2] = nodes[i]->z;
    }
    return true;
}

// Sum of the tetrahedron volumes over the given corner sets.
double TetrahedraVolume(const double (*p)[3], const int (*sets)[4], int count)
{
    double v = 0.0;
    for (int i = 0; i < count; ++i)
        v += MTetrahedronVolume(p[sets[i][0]], p[sets[i][1]], p[sets[i][2]], p[sets[i][3]]);
    return v;
}

// out = unit(a x b)
void UnitCross(const double* a, const double* b, double* out)
{
    MCrossProduct(a, b, out);
    MNormalizeVector(out, 3);
}

// The end point comes first: d = b - a.
void Difference(const CNode* b, const CNode* a, double* d)
{
    d[0] = b->x - a->x;
    d[1] = b->y - a->y;
    d[2] = b->z - a->z;
}

const char* const kComputeVolumeMessage = "Error in CElem::ComputeVolume() - MshElemType not found";
}  // namespace

CElem::CElem(long index_) : CCore(index_) {}

CElem::CElem() : CCore(0)
{
    nodes.assign(8, nullptr);
}

// Builds face number face of owner as a separate boundary element. It shares the owner's node
// objects, so setting their location code here is seen by the other elements at those nodes too.
CElem::CElem(long index_, CElem* owner, int face) : CCore(index_)
{
    if (!TakeFaceType(owner, face, true))
        std::cerr << "CElem::CElem MshElemType not handled" << std::endl;
    material_group = owner->material_group;
    quadratic = owner->quadratic;

    int local[kMaxFaceNodes];
    const int n = owner->GetElementFaceNodes(face, local);
    // Replaces the corner-only list made by setElementProperties, so that middle nodes get an
    // index as well: a face of a quadratic hex has 8 entries, not 4. Entries the owner cannot
    // supply stay 0 or null.
    node_indices.assign(n, 0);
    nodes.assign(n, nullptr);
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<std::size_t>(local[i]);
        if (k < owner->node_indices.size()) node_indices[i] = owner->node_indices[k];
        if (k < owner->nodes.size()) nodes[i] = owner->nodes[k];
    }
    location_code = 'B';
    for (CNode* node : nodes)
        if (node && node->location_code != '0' && node->location_code != '1')
            node->location_code = 'B';
}

// Copies the type, material group and order of the template but neither its nodes nor its indices;
// the indices start as zeros, one for each corner, and AssignNodes can fill them.
CElem::CElem(long index_, const CElem* templ) : CCore(index_)
{
    setElementProperties(templ->type, false);
    material_group = templ->material_group;
    quadratic = templ->quadratic;
    location_code = 'I';
    neighbors.assign(face_count, nullptr);
}

CElem::~CElem() = default;

void CElem::setElementProperties(MshElemType type_, bool is_face)
{
    const ElementTypeFigures* figures = ElementTypeTable(type_);
    if (!figures)
    {
        std::cerr << "CElem::setElementProperties MshElemType not handled" << std::endl;
        // The previous type and counts are kept for an unknown type; only the indices are reset to
        // zeros.
        node_indices.assign(corner_node_count > 0 ? corner_node_count : 0, 0);
        return;
    }
    type = type_;
    corner_node_count = figures->corner_nodes;
    // A quadrilateral face has 8 nodes, four corners and four middle nodes as in the face tables,
    // whatever the node count of a free-standing quadratic quadrilateral is.
    node_count = (type_ == MshElemType::QUAD && is_face) ? 8 : figures->quadratic_nodes;
    edge_count = figures->edges;
    face_count = figures->faces;
    dimension = figures->dimension;
    node_indices.assign(corner_node_count, 0);
}

void CElem::GetLocalIndicesOfEdgeNodes(int edge, int* out) const
{
    // Lines and edge numbers out of range return without writing to out, so the caller must not
    // read it as a result in those cases.
    if (type == MshElemType::LINE) return;
    int count = 0;
    const int(*table)[2] = EdgeTable(type, count);
    if (!table)
    {
        std::cerr << "CElem::GetLocalIndicesOfEdgeNodes() - MshElemType not handled" << std::endl;
        return;
    }
    if (edge < 0 || edge >= count) return;
    out[0] = table[edge][0];
    out[1] = table[edge][1];
}

int CElem::GetElementFaceNodes(int face, int* out) const
{
    return FaceNodesOf(type, quadratic, face, out);
}

// Writes the local node numbers of a face, corners first, and returns how many there are; 0 means
// an unknown type or a face out of range. The array out needs room for 8 entries, the size of a
// quadratic quadrilateral face.
int CElem::FaceNodesOf(MshElemType type, bool quadratic, int face, int* out)
{
    const FaceNodes* faces = nullptr;
    int face_total = 0;
    switch (type)
    {
        // A line has itself as its face, whatever face number is asked for.
        case MshElemType::LINE:
            out[0] = 0;
            out[1] = 1;
            return 2;
        case MshElemType::QUAD:
        case MshElemType::TRI:
        {
            const int corners = type == MshElemType::QUAD ? 4 : 3;
            if (face < 0 || face >= corners) return 0;
            // The faces of planar elements are their edges, and the modulo closes the ring: face 3
            // of a quadratic quadrilateral gives corners 3 and 0 and middle node 3 + 4 = 7.
            out[0] = face;
            out[1] = (face + 1) % corners;
            if (!quadratic) return 2;
            out[2] = face + corners;
            return 3;
        }
        case MshElemType::HEX:
            faces = kHexFaces;
            face_total = 6;
            break;
        case MshElemType::TET:
            faces = kTetFaces;
            face_total = 4;
            break;
        case MshElemType::PRIS:
            faces = kPrismFaces;
            face_total = 5;
            break;
        case MshElemType::PYRA:
            faces = kPyramidFaces;
            face_total = 5;
            break;
        default:
            std::cerr << "CElem::GetElementFaceNodes MshElemType not handled" << std::endl;
            return 0;
    }
    if (face < 0 || face >= face_total) return 0;
    const FaceNodes& f = faces[face];
    const int n = quadratic ? 2 * f.corners : f.corners;
    for (int i = 0; i < n; ++i) out[i] = f.nodes[i];
    return n;
}

void CElem::AssignNodes(const std::vector<CNode*>& list, bool resize)
{
    // The quadratic flag decides how many nodes are taken, so it must be set before this call. A
    // list that is too short leaves the element unchanged.
    const int n = quadratic ? node_count : corner_node_count;
    if (n < 0 || static_cast<int>(list.size()) < n)
    {
        std::cerr << "CElem::AssignNodes: element " << index << " needs " << n
                  << " nodes, the list holds " << list.size() << std::endl;
        return;
    }
    // With resize the arrays end up with exactly n entries and lose any surplus; without it they
    // only grow, and entries past n keep their old values.
    if (resize || static_cast<int>(nodes.size()) < n) nodes.resize(n, nullptr);
    if (resize || static_cast<int>(node_indices.size()) < n) node_indices.resize(n, 0);
    for (int i = 0; i < n; ++i)
    {
        nodes[i] = list[i];
        // A null node is recorded as index -1, which no longer tells it apart from a real node
        // numbered -1.
        node_indices[i] = list[i] ? list[i]->index : -1;
    }
}

namespace
{
// Reports a copy target that is too short.
bool TargetHolds(std::size_t target, std::size_t needed, const char* operation, long element)
{
    if (target >= needed) return true;
    std::cerr << "CElem::" << operation << ": the target of element " << element << " holds "
              << target << " entries, " << needed << " are needed" << std::endl;
    return false;
}
}  // namespace

bool CElem::CopyEdgeOrientation(const std::vector<int>& list)
{
    const auto n = static_cast<std::size_t>(edge_count);
    // The list must cover edge_count entries even when fewer edge slots exist; the loop then sets
    // signs only for the slots present.
    if (!TargetHolds(list.size(), n, "CopyEdgeOrientation", index)) return false;
    for (std::size_t i = 0; i < std::min(n, edges.size()); ++i) edges.SetSign(i, list[i]);
    return true;
}

bool CElem::CopyNodePointers(std::vector<CNode*>& out) const
{
    if (!TargetHolds(out.size(), nodes.size(), "CopyNodePointers", index)) return false;
    for (std::size_t i = 0; i < nodes.size(); ++i) out[i] = nodes[i];
    return true;
}

bool CElem::CopyNodeIndices(std::vector<long>& out) const
{
    if (!TargetHolds(out.size(), node_indices.size(), "CopyNodeIndices", index)) return false;
    for (std::size_t i = 0; i < node_indices.size(); ++i) out[i] = node_indices[i];
    return true;
}

bool CElem::CopyEdgePointers(std::vector<CEdge*>& out) const
{
    // Here the target needs room only for the edges that exist, so an element whose edges are not
    // made yet copies nothing and succeeds.
    const std::size_t n = std::min(static_cast<std::size_t>(edge_count), edges.size());
    if (!TargetHolds(out.size(), n, "CopyEdgePointers", index)) return false;
    for (std::size_t i = 0; i < n; ++i) out[i] = edges[i];
    return true;
}

// Nodes and edges are shared with neighbouring elements, so the last call wins: clearing one
// element also clears the nodes it shares with marked neighbours. To keep those marked, mark the
// active elements after clearing the others.
void CElem::MarkWithNodesAndEdges(bool flag)
{
    mark = flag;
    const std::size_t n = std::min(nodes.size(), static_cast<std::size_t>(NodeCount(quadratic)));
    for (std::size_t i = 0; i < n; ++i)
        if (nodes[i]) nodes[i]->mark = flag;
    // (edges not made yet have no mark to keep)
    if (!edges.Made()) return;
    for (CEdge* edge : edges)
        if (edge) edge->mark = flag;
}

void CElem::AllocateEightNodeSlots()
{
    nodes.resize(8, nullptr);
    node_indices.resize(8, 0);
}

// Links this element to its owner and sets its type from the owner's type and the face number. The
// link is stored before the type is known, so it is there even when false is returned.
bool CElem::TakeFaceType(const CElem* owner, int face, bool owner_may_be_planar)
{
    ElementExtras& extras = EditExtras();
    extras.parent = const_cast<CElem*>(owner);
    extras.local_face_index = face;
    boundary_face_count = 0;
    MshElemType face_type = MshElemType::INVALID;
    switch (owner->type)
    {
        case MshElemType::HEX:
            face_type = MshElemType::QUAD;
            break;
        case MshElemType::PRIS:
            face_type = face < 2 ? MshElemType::TRI : MshElemType::QUAD;
            break;
        case MshElemType::TET:
            face_type = MshElemType::TRI;
            break;
        case MshElemType::PYRA:
            face_type = face == 0 ? MshElemType::QUAD : MshElemType::TRI;
            break;
        case MshElemType::QUAD:
        case MshElemType::TRI:
            // The face constructor accepts planar owners, whose faces are lines; SetFace passes
            // false and so refuses them.
            if (owner_may_be_planar) face_type = MshElemType::LINE;
            break;
        default:
            break;
    }
    if (face_type == MshElemType::INVALID) return false;
    setElementProperties(face_type, true);
    return true;
}

// Turns this element into the given face of owner and returns the face's node count, or 0 on
// failure. Unlike the face constructor it leaves the material group, the quadratic flag and the
// location codes alone, so one element can be pointed at face after face.
int CElem::SetFace(CElem* owner, int face)
{
    if (!TakeFaceType(owner, face, false))
    {
        std::cerr << "CElem::SetFace MshElemType not handled" << std::endl;
        return 0;
    }
    int local[kMaxFaceNodes];
    const int n = owner->GetElementFaceNodes(face, local);
    // The node list never shrinks: after an 8-node face, a 3-node face leaves five older pointers
    // behind it. Callers should go by the returned count, not by nodes.size().
    if (static_cast<int>(nodes.size()) < n) nodes.resize(n, nullptr);
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<std::size_t>(local[i]);
        nodes[i] = k < owner->nodes.size() ? owner->nodes[k] : nullptr;
    }
    // node_indices holds the face's corner count (set above); fill it.
    for (int i = 0; i < corner_node_count && i < n; ++i)
    {
        const auto k = static_cast<std::size_t>(local[i]);
        node_indices[i] = k < owner->node_indices.size() ? owner->node_indices[k] : 0;
    }
    return n;
}

// Returns a length for lines, an area for planar elements and a volume for the rest, from corner
// nodes only, so curved sides are not taken into account. A missing corner node gives 0.0 without
// a message.
double CElem::ComputeMeasure() const
{
    // The plane through corners 1, 3, 7 and 5 halves the hex, and each half is split into three
    // tetrahedra. In a unit cube each has a volume of 1/6, and the six add up to 1.
    static const int kHexTets[6][4] = {{4, 7, 5, 0}, {5, 3, 1, 0}, {5, 7, 3, 0},
                                       {5, 7, 6, 2}, {1, 3, 5, 2}, {3, 7, 5, 2}};
    static const int kTetTets[1][4] = {{0, 1, 2, 3}};
    static const int kPrismTets[3][4] = {{0, 1, 2, 3}, {1, 4, 2, 3}, {2, 4, 5, 3}};
    // The base is split along its diagonal 0-2, and both halves reach up to the apex, node 4.
    static const int kPyramidTets[2][4] = {{0, 1, 2, 4}, {2, 3, 0, 4}};

    const ElementTypeFigures* figures = ElementTypeTable(type);
    if (!figures)
    {
        std::cerr << kComputeVolumeMessage << std::endl;
        return 0.0;
    }
    double p[8][3];
    if (!CornerCoordinates(nodes, corner_node_count, p)) return 0.0;
    switch (type)
    {
        case MshElemType::LINE:
            return MPointDistance(p[0], p[corner_node_count - 1]);
        case MshElemType::QUAD:
            // Split along the diagonal 0-2; for a warped quadrilateral the area therefore depends
            // on which corner is node 0.
            return MTriangleArea(p[2], p[3], p[0]) + MTriangleArea(p[0], p[1], p[2]);
        case MshElemType::TRI:
            return MTriangleArea(p[0], p[1], p[2]);
        case MshElemType::HEX:
            return TetrahedraVolume(p, kHexTets, 6);
        case MshElemType::TET:
            return TetrahedraVolume(p, kTetTets, 1);
        case MshElemType::PRIS:
            return TetrahedraVolume(p, kPrismTets, 3);
        case MshElemType::PYRA:
            return TetrahedraVolume(p, kPyramidTets, 2);
        default:
            return 0.0;
    }
}

// The stored value does not follow later node movements; LengthScale uses it as it is, so call
// this again after the coordinates change.
void CElem::ComputeVolume()
{
    volume = ComputeMeasure();
    if (!ElementTypeTable(type)) std::cerr << kComputeVolumeMessage << std::endl;
}

double CElem::LengthScale() const
{
    switch (type)
    {
        case MshElemType::LINE:
            return volume;
        case MshElemType::QUAD:
            return std::sqrt(volume);
        case MshElemType::TRI:
            return 4.0 * std::sqrt(volume);
        case MshElemType::TET:
            return 6.0 * std::sqrt(volume);
        case MshElemType::HEX:
        case MshElemType::PRIS:
            // The side of a cube of equal volume: a volume of 8 gives about 2.
            return std::pow(volume, 0.3333333333333333);
        default:
            return 0.0;
    }
}

ElementExtras& CElem::EditExtras()
{
    // Const readers have to cope with a null extras_, since the block exists only once something
    // has been written.
    if (!extras_) extras_ = std::make_unique<ElementExtras>();
    return *extras_;
}

void CElem::SetRotationAngles(const std::array<double, 3>& angles)
{
    ElementExtras& extras = EditExtras();
    if (!extras.rotation_angles) extras.rotation_angles = std::make_unique<std::array<double, 3>>();
    *extras.rotation_angles = angles;
}

const std::vector<double>& CElem::MaterialValues() const
{
    // Elements without extras share this one empty vector, so reading allocates nothing and the
    // returned reference stays valid.
    static const std::vector<double> kNone;
    return extras_ ? extras_->material_values : kNone;
}

// Builds an orthonormal, right-handed local frame t, s, m from the first nodes, with t along the
// first edge. An existing matrix is kept, even if the nodes have moved since.
void CElem::BuildTransformMatrix()
{
    if (Transform()) return;
    ElementExtras& extras = EditExtras();
    // Made before the checks below, so an element that fails them still owns a matrix, as newly
    // constructed, and a later call returns at once.
    extras.transform = std::make_unique<ElementTransform>();
    if (type != MshElemType::LINE && type != MshElemType::QUAD && type != MshElemType::TRI) return;
    const int needed = type == MshElemType::LINE ? 2 : 3;
    if (static_cast<int>(nodes.size()) < needed) return;
    for (int i = 0; i < needed; ++i)
        if (!nodes[i]) return;

    double t[3], m[3], s[3];
    // t = unit(p1 - p0)
    Difference(nodes[1], nodes[0], t);
    MNormalizeVector(t, 3);
    if (type == MshElemType::LINE)
    {
        // An auxiliary vector h not parallel to t.
        const double tiny = 2.2250738585072014e-308;
        // Along an axis, h is another axis: t = +x takes h = +z, giving m = (0, -1, 0) and s = (0,
        // 0, 1).
        double h[3] = {0.0, 0.0, 0.0};
        if (std::fabs(t[1]) + std::fabs(t[2]) < tiny && t[0] != 0.0)
            h[2] = 1.0;
        else if (std::fabs(t[0]) + std::fabs(t[2]) < tiny && t[1] != 0.0)
            h[0] = 1.0;
        else if (std::fabs(t[0]) + std::fabs(t[1]) < tiny && t[2] != 0.0)
            h[1] = 1.0;
        else
            for (int i = 0; i < 3; ++i)
                if (t[i] != 0.0)
                {
                    // At least two components of t are non-zero here, so keeping just one of them
                    // gives a vector not parallel to t. For t = (0.6, 0.8, 0), h = (-0.6, 0, 0)
                    // and m = (0, 0, 1).
                    h[i] = -t[i];
                    break;
                }
        // m = unit(t x h)
        UnitCross(t, h, m);
    }
    else
    {
        // m = unit(t x (p2 - p1))
        double d[3];
        Difference(nodes[2], nodes[1], d);
        UnitCross(t, d, m);
    }
    // s = unit(m x t)
    UnitCross(m, t, s);
    // The columns are the local axes in global coordinates, so the matrix takes local components
    // to global ones and its transpose goes back.
    ElementTransform& T = *extras.transform;
    for (int i = 0; i < 3; ++i)
    {
        T(i, 0) = t[i];
        T(i, 1) = s[i];
        T(i, 2) = m[i];
    }
}

double CElem::GetTransformEntry(int k) const
{
    const ElementTransform* transform = Transform();
    if (!transform || k < 0 || k > 8) return 0.0;
    // Entries are numbered column by column: k = 5 is row 2, column 1, the z component of s.
    return (*transform)(k % 3, k / 3);
}

void CElem::ComputeTriangleNormal()
{
    // The normal is allocated, as zeros, before the checks, so an unsuitable element ends up with
    // a zero normal, or with the one it had.
    ElementExtras& extras = EditExtras();
    if (!extras.normal) extras.normal = std::make_unique<std::array<double, 3>>();
    std::array<double, 3>& normal = *extras.normal;
    if (type != MshElemType::TRI || nodes.size() < 3 || !nodes[0] || !nodes[1] || !nodes[2]) return;
    // unit((p1 - p0) x (p2 - p0))
    double u[3], v[3];
    Difference(nodes[1], nodes[0], u);
    Difference(nodes[2], nodes[0], v);
    UnitCross(u, v, normal.data());
}

// Gives the unit vector in the element plane perpendicular to the line from node a to node b. It
// points outward when a and b follow the node order: for the triangle (0, 0), (1, 0), (0, 1), edge
// 0 to 1 gives (0, -1, 0). Swapping a and b flips it. When the checks fail, out is left unwritten.
void CElem::EdgeNormalInPlane(int a, int b, double* out) const
{
    if (type != MshElemType::QUAD && type != MshElemType::TRI) return;
    const int n = static_cast<int>(nodes.size());
    if (n < 3 || a < 0 || b < 0 || a >= n || b >= n) return;
    for (int i : {0, 1, 2, a, b})
        if (!nodes[i]) return;
    // m = unit((p1 - p0) x (p2 - p1)); out = unit((b - a) x m)
    double e[3], u[3], v[3], m[3];
    Difference(nodes[b], nodes[a], e);
    Difference(nodes[1], nodes[0], u);
    Difference(nodes[2], nodes[1], v);
    UnitCross(u, v, m);
    UnitCross(e, m, out);
}

// Writes the corner indices in the order of Tecplot's fixed cell shapes, repeating nodes where the
// element has fewer corners: lines and triangles fill a four-node cell, prisms and pyramids an
// eight-node brick.
void CElem::PrintTecplotConnectivity(std::ostream& os) const
{
    static const int kLine[] = {0, 1, 1, 0};
    static const int kTri[] = {0, 1, 2, 0};
    static const int kPrism[] = {0, 0, 1, 2, 3, 3, 4, 5};
    static const int kPyramid[] = {0, 1, 2, 3, 4, 4, 4, 4};
    const int* order = nullptr;
    int count = 0;
    switch (type)
    {
        case MshElemType::LINE:
            order = kLine;
            count = 4;
            break;
        case MshElemType::TRI:
            order = kTri;
            count = 4;
            break;
        case MshElemType::PRIS:
            order = kPrism;
            count = 8;
            break;
        case MshElemType::PYRA:
            order = kPyramid;
            count = 8;
            break;
        default:
            count = corner_node_count;
            break;
    }
    for (int i = 0; i < count; ++i)
    {
        const auto k = static_cast<std::size_t>(order ? order[i] : i);
        // Tecplot counts nodes from 1, hence the + 1: a triangle with indices 4, 7, 9 prints 5, 8,
        // 10, 5.
        if (k < node_indices.size()) os << node_indices[k] + 1 << "  ";
    }
    os << "\n";
}
}  // namespace Mesh_Group
