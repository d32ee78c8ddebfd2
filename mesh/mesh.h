// One finite-element mesh: its nodes, edges, boundary faces and elements, the
// settings read with it and the figures its topology construction derives.
//
// Life of a mesh: FEMRead (mesh_file.h) creates and fills it with nodes and
// elements; ConstructGrid links them (node-element and node-node links,
// neighbours, shared edges, boundary faces, measures, coordinate code);
// CreateQuadraticNodes adds middle nodes for processes with quadratic
// elements. The lists only grow after reading. Where every element is marked
// at the construction, the node-node links (ConnectedNodes) and the edges
// (EdgeList, every element's `edges`) are built on their first request, as
// the construction would have built them: most runs never ask.
//
// Numbering: an element refers to its nodes by their positions in node_list
// (node_indices). Once the topology is built a node's equation_index is its
// position, which is its row in the equation systems; node_numbers maps each
// equation position back to the node's index (the equation-to-node table).
// Corner nodes come first in node_list, the middle nodes of quadratic
// elements after them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mesh/edge.h"
#include "mesh/element.h"
#include "mesh/node.h"
#include "mesh/polyline_mesh_nodes.h"

namespace GEOLIB
{
class GEOObjects;
class Polyline;
}  // namespace GEOLIB
class CGLPolyline;
class Surface;
class CFluidMomentum;
class ParticleTracker;

// The mesh owns its particle tracker; the tracker's own code creates it and
// gives the function that destroys it.
struct ParticleTrackerDeleter
{
    void (*destroy)(ParticleTracker*) = nullptr;
    void operator()(ParticleTracker* tracker) const
    {
        if (destroy) destroy(tracker);
    }
};
using ParticleTrackerPtr = std::unique_ptr<ParticleTracker, ParticleTrackerDeleter>;

class CFEMesh
{
public:
    // geo_objects and geo_file_name (the name under which the run's geometry
    // is stored in it) may be null, as for a mesh read from a GMSH file.
    CFEMesh(GEOLIB::GEOObjects* geo_objects_ = nullptr,
            const std::string* geo_file_name_ = nullptr);
    ~CFEMesh();
    CFEMesh(const CFEMesh&) = delete;
    CFEMesh& operator=(const CFEMesh&) = delete;

    // --- Reading (mesh_file.h) ---
    // Reads one block of the own format ("$PCS_TYPE" ... "#STOP").
    void ReadFEMBlock(class MeshFileReader& reader);

    // --- Topology (topology.cpp, quadratic_nodes.cpp) ---
    // Links a freshly read mesh; runs once per mesh.
    void ConstructGrid();
    // Adds the middle nodes of quadratic elements after ConstructGrid; once.
    void CreateQuadraticNodes();
    // Adds to every node's connected nodes the nodes of its connected
    // elements (all nodes or corners only), ascending, without repeats.
    void LinkNodesToNodes(bool all_nodes);
    // Positions of the nodes of the elements connected to node n, ascending,
    // without repeats, the node itself included (the sparsity pattern of the
    // global matrices); none for a node outside the links. ConstructGrid
    // links the corner nodes through the marked elements; where all of them
    // are marked, the links are built on the first request.
    Mesh_Group::NodeLinks ConnectedNodes(std::size_t n) const;
    // counts[n], for every node n below `below`: how many of its
    // ConnectedNodes lie below `below` (without building them).
    void CountConnectedNodes(std::size_t below, std::vector<int32_t>& counts) const;
    // Rebuilds every node's connected_elements from the marked elements.
    void LinkNodesToElements(bool all_nodes);

    // --- Node services (node_services.cpp) ---
    // Position of the node nearest to the point among the nodes in use
    // (NodeCountByOrder); the earlier of equally near nodes. -1, after a
    // message, for a mesh without nodes.
    long FindNearestNode(const double* point) const;
    template <typename Point>
    long FindNearestNode(const Point& point) const
    {
        const double xyz[3] = {point[0], point[1], point[2]};
        return FindNearestNode(xyz);
    }
    // Empties out, then lists once each, in order of first appearance, the
    // nodes of the marked elements of the material group (every group when
    // group is kAllMaterialGroups; corners, or all nodes with all_nodes).
    static constexpr int kAllMaterialGroups = -1;
    void CollectMaterialGroupNodes(int group, std::vector<long>& out, bool all_nodes) const;
    // Builds the transforms of the lower-dimensional elements that the
    // element code needs. fluid_momentum_present: a FLUID_MOMENTUM process
    // exists (it needs the transforms of a planar mesh's line elements).
    void PrepareElementTransforms(bool fluid_momentum_present);
    // In-plane unit normals of the boundary edges of a two-dimensional mesh
    // into face_normal_list (once), and the face measures.
    void BuildFaceNormalVectors();
    // Turns every boundary-face normal (third transform column) outwards and
    // marks exactly the faces whose outward normal points upwards (z > 1e-9).
    void OrientFaceNormals();
    // Every node's patch area: its share (one third) of its triangles' areas.
    void ComputeNodePatchAreas();

    // --- Nodes on surfaces and polylines of the global geometry store
    //     (surface_nodes.cpp, old_polyline_nodes.cpp) ---
    // Node positions among the nodes in use (NodeCountByOrder). Each query
    // empties out first unless said otherwise.
    // By the surface's type: 0 CollectNodesInPolygonArea, 1 CollectNodesOnTIN
    // (with a TIN), 2 CollectNodesBetweenPolylines, 3 CollectNodesInPolygonXY,
    // 4 CollectNodesOnSurfacePolyline, 100 CollectNodesOnCylinder; any other
    // type gives no nodes.
    void CollectNodesOnSurface(const Surface& surface, std::vector<long>& out) const;
    // Per polyline of the surface: the nodes X inside its polygon and in its
    // plane, where the triangles (p_i, X, p_i+1) sum up to the polygon's area
    // within the surface epsilon. A node inside two polygons comes twice.
    void CollectNodesInPolygonArea(const Surface& surface, std::vector<long>& out) const;
    // The same in the x-y plane: z is left out everywhere.
    void CollectNodesInPolygonXY(const Surface& surface, std::vector<long>& out) const;
    // Nodes within the surface epsilon of a TIN triangle's plane whose
    // projection falls into the triangle; each node once, in node order. A
    // degenerate triangle ends the run.
    void CollectNodesOnTIN(const Surface& surface, std::vector<long>& out) const;
    // No nodes; out is left as it is.
    void CollectNodesBetweenPolylines(const Surface& surface, std::vector<long>& out) const;
    // CollectNodesAlongOldPolyline with the surface's first polyline; out is
    // left as it is when the surface has none.
    void CollectNodesOnSurfacePolyline(const Surface& surface, std::vector<long>& out) const;
    // Nodes between the end planes of the axis (planes included) whose
    // distance from the axis differs from the radius by less than the
    // surface epsilon; in quadratic mode also the middle nodes of the faces
    // whose corners were all found.
    void CollectNodesOnCylinder(const Surface& surface, std::vector<long>& out) const;
    // In the x-y plane, over all nodes: the nodes within epsilon f of a
    // segment (f = 1, 2, 4, ... until a node is found), each with the distance
    // of its projection from the start of that segment and the segment's
    // index in the polyline's search lists. A polyline of fewer than two
    // points ends the run; after 30 doublings the answer is empty.
    void CollectNodesAlongOldPolyline(CGLPolyline& polyline, std::vector<long>& out) const;

    // --- Nodes and elements along GEOLIB polylines (polyline_nodes.cpp) ---
    // The first question about a polyline builds its PolylineMeshNodes with
    // the geometric tolerance and node mode then in force; the answer is
    // kept for the rest of the run.
    // The corner nodes along the polyline by distance from its start (with
    // quadratic_mode: followed by the middle nodes found).
    void NodeIdsOnPolyline(const GEOLIB::Polyline& polyline, std::vector<std::size_t>& out);
    // Appends the ids of NodeIdsOnPolyline.
    void CollectNodesOnPolyline(const GEOLIB::Polyline& polyline, std::vector<long>& out);
    // Appends the distances of the corner nodes, matching the first entries
    // of NodeIdsOnPolyline one to one.
    void NodeDistancesOnPolyline(const GEOLIB::Polyline& polyline, std::vector<double>& out);
    // Element positions, once per edge whose two end nodes are both among
    // NodeIdsOnPolyline, in element order.
    void CollectElementsOnPolyline(const GEOLIB::Polyline& polyline, std::vector<long>& out);
    // The polyline's name in the geometry container, for messages.
    std::string PolylineName(const GEOLIB::Polyline& polyline) const;

    // --- Moving meshes (node_services.cpp; the moving itself is processes/moving_mesh.cpp) ---
    // Every node fixed again (mobility_flag -1).
    void DefineMobileNodes();

    // --- Accessors ---
    void StoreElementType(int type) { element_type = type; }
    void SetNumberOfLayers(int n) { layer_count = n; }
    int GetNumberOfLayers() const { return layer_count; }
    bool IsCrossSectionMesh() const { return cross_section; }
    double GetGeometricTolerance() const { return geometric_tolerance; }
    long CountLines() const { return line_count; }
    long CountQuads() const { return quad_count; }
    long CountHexahedra() const { return hex_count; }
    long CountTriangles() const { return tri_count; }
    long CountTetrahedra() const { return tet_count; }
    long CountPrisms() const { return prism_count; }
    long CountPyramids() const { return pyramid_count; }
    // total_node_count when quadratic_mode is set, else corner_node_count.
    long NodeCountByOrder() const { return quadratic_mode ? total_node_count : corner_node_count; }
    // total_node_count when quadratic is true, else corner_node_count.
    long NodeCount(bool quadratic) const
    {
        return quadratic ? total_node_count : corner_node_count;
    }

    // --- Entities (owned) ---
    std::vector<std::unique_ptr<Mesh_Group::CNode>> node_list;
    // A node's share of its surface, by its position in node_list; -1 while
    // unset ("$AREA" in the mesh file or ComputeNodePatchAreas). Few meshes
    // have any, so the mesh keeps them rather than every node.
    double NodePatchArea(std::size_t node) const
    {
        return node < node_patch_areas.size() ? node_patch_areas[node] : -1.0;
    }
    // Sets it, the table grown to the node list (unset entries -1).
    void SetNodePatchArea(std::size_t node, double area);
    std::vector<double> node_patch_areas;
    // The shared edges in order of their making, made with every element's
    // and face's row of them on the first request (element_edges.h).
    const std::vector<std::unique_ptr<Mesh_Group::CEdge>>& EdgeList() const
    {
        return edge_table_->Edges();
    }
    // The boundary faces built by ConstructGrid.
    std::vector<std::unique_ptr<Mesh_Group::CElem>> face_list;
    // Entry i belongs to face i of a two-dimensional mesh (BuildFaceNormalVectors).
    std::vector<std::array<double, 3>> face_normal_list;
    std::vector<std::unique_ptr<Mesh_Group::CElem>> element_list;
    // The equation-to-node table: entry j is the index of the node at
    // equation position j (rebuilt by ConstructGrid and CreateQuadraticNodes).
    std::vector<long> node_numbers;

    // --- Settings from the mesh file ---
    std::string pcs_type_name = "NotSpecified";  // "$PCS_TYPE"
    std::string geo_name;                        // "$GEO_NAME", "$GEO_TYPE"
    std::string geo_type_name;                   // "$GEO_TYPE"
    // The reader stores the largest material group read, MSHCountMaterialGroups
    // the number of groups.
    int max_material_groups = 0;

    ParticleTrackerPtr particle_tracker;       // owned
    CFluidMomentum* fluid_momentum = nullptr;  // not owned
    GEOLIB::GEOObjects* geo_objects = nullptr;
    const std::string* geo_file_name = nullptr;
    // Cached node searches along GEOLIB polylines, in the order of first use.
    std::vector<PolylineMeshNodes> polyline_node_cache;

    int element_type = -1;       // the type of the last element read
    int layer_count = 0;         // "$LAYER"
    bool cross_section = false;  // "$CROSS_SECTION"

    // Element counts by type (ConstructGrid).
    long line_count = 0;
    long quad_count = 0;
    long hex_count = 0;
    long tri_count = 0;
    long tet_count = 0;
    long prism_count = 0;
    long pyramid_count = 0;

    // Search tolerance of the node queries along polylines; callers set a
    // polyline's own tolerance around a search and restore it afterwards.
    double geometric_tolerance = 0.001;
    long corner_node_count = 0;  // nodes without middle nodes
    long total_node_count = 0;   // nodes with middle nodes
    // Set by processes with quadratic elements around their work: node counts
    // and node queries then include the middle nodes.
    bool quadratic_mode = false;
    bool axisymmetric = false;  // "$AXISYMMETRY"
    bool face_normals_oriented = false;
    // 1 until ConstructGrid sets 10 (x only), 11 (y only), 12 (z only),
    // 21 (x-y), 22 (x-z) or 32 (three dimensions; also lines spanning x and
    // one other direction, and planar meshes in the y-z plane).
    int coordinate_code = 1;
    // Elements of lower dimension than the largest are present.
    bool mixed_dimension = false;
    int max_element_dim = 0;

    // Names of the element-wise distributed material values, in reading
    // order; every element's material_values follows this list.
    std::vector<std::string> element_value_names;

private:
    // The cache entry of the polyline, built on first use.
    const PolylineMeshNodes& PolylineNodes(const GEOLIB::Polyline& polyline);
    // Every node's connected_elements from the elements (the marked ones
    // with marked_only), in element order and each element once per node,
    // through its corner nodes or all its nodes.
    void BuildElementLinks(bool marked_only, bool corners_only);
    // Points every node's views at the tables.
    void ShowElementLinks();
    // The node links owed since ConstructGrid, if any.
    void BuildPendingNodeLinks() const;
    // Every node's links become its old links and the nodes of its elements
    // in the element link table (node n's elements are element_links from
    // element_starts[n] to element_starts[n + 1]), through the elements'
    // corners or all their nodes.
    void MergeNodeLinks(const std::vector<std::size_t>& element_starts,
                        const std::vector<int32_t>& element_links, bool all_nodes) const;

    // The element and face rows of edges and the edges (owned).
    std::unique_ptr<Mesh_Group::ElementEdgeTable> edge_table_;
    // The tables that the nodes' link views show: node n's entries follow
    // those of node n - 1; node n's connected elements begin at
    // element_link_starts_[n].
    std::vector<int32_t> element_links_;
    std::vector<std::size_t> element_link_starts_;
    // The node-to-node links (ConnectedNodes), built on first request while
    // node_links_pending_ is set.
    mutable std::vector<int32_t> node_links_;
    mutable std::vector<std::size_t> node_link_starts_;
    mutable bool node_links_pending_ = false;
    // While they are pending: the number of nodes each node's links will
    // list (CountConnectedNodes below the node count of the construction).
    std::vector<int32_t> linked_node_counts_;
};
