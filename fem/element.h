// The geometric half of every element object: one mesh element made current,
// its quadrature rule and shape functions at a chosen local point, the
// Jacobian and its inverse, global shape-function derivatives, interpolation
// of node values, the pieces of the Gauss-point-to-node extrapolation and the
// integration of node values over a face element.
//
// A process owns one element object and reuses it for every element of its
// mesh, one at a time: LoadElementGeometry makes an element current, the
// other operations act on the current element and the current local point.
// All arrays are fixed members sized for the largest element (the 20-node
// hexahedron), so nothing is allocated per element or per point.
//
// Coordinates: an element whose dimension equals the coordinate dimension of
// the mesh works in the mesh axes (X, Y, Z are x, y, z, or the axes of a line
// along y or z and of an x-z plane renamed so that the element's axes come
// first). A line in a plane or in space and a surface element in space work in
// their own axes (the columns of the mesh element's transform: X along the
// tangent, Y along the in-plane normal); their global derivatives are turned
// back into the mesh axes.
//
// Derivative arrays are direction-major: entry d * n + i is dN_i / dx_d, n
// being the node count of the interpolation order. After
// EvaluateShapeGradients row d is the mesh's axis d (x, y, z; for an x-z plane
// x, z; for a line along y or z that axis). An element loaded with the
// keep-global flag has its derivatives along x (and y) and zero rows beyond.
#pragma once

#include <array>

#include "fem/lane_pair.h"
#include "fem/shape_functions.h"
#include "mesh/element.h"

class CNQProcess;
class CSubDomain;

namespace FiniteElement
{
class CElement
{
public:
    // Node-indexed arrays hold the 20 nodes of the quadratic hexahedron.
    static constexpr int kMaxNodes = 20;

    // coordinate_code: the mesh's coordinate-system code (10, 11, 12, 21, 22
    // or 32), negative for an axisymmetric model. interpolation_order: 1
    // linear (corner nodes), 2 quadratic (all nodes).
    explicit CElement(int coordinate_code, int interpolation_order = 1);
    virtual ~CElement() = default;
    CElement(const CElement&) = delete;
    CElement& operator=(const CElement&) = delete;

    // Gauss points per direction of quadrilaterals and hexahedra
    // ($ELE_GAUSS_POINTS of the process's numerics; 3 until set). The other
    // types keep their own rules. Values outside 1..4 end the run.
    void SetGaussPointsPerDirection(int n);
    int GaussPointsPerDirectionSetting() const { return numerics_points_per_direction_; }

    // Order 1: node_count = corner nodes; order 2: all nodes; any other value
    // sets only interpolation_order.
    void SetInterpolationOrder(int order);
    // element_dimension, gauss_point_count, gauss_points_per_direction, the
    // four shape-function slots and extrapolation_method of the type; an
    // invalid type changes nothing.
    void SetupElementType(MshElemType type);

    // Makes the element current: its type, node numbers and the node
    // coordinates the element works in. keep_global: take x, y, z as they are
    // (overland flow, source-term faces), without the element's own axes.
    // Ends the run for an element of an invalid type, one whose dimension
    // exceeds the coordinate dimension, a lower-dimensional element without
    // its transform, and missing nodes.
    void LoadElementGeometry(Mesh_Group::CElem& element, bool keep_global = false);
    // Adds the middle nodes of the current element (loaded with its corners
    // only) in the axes LoadElementGeometry chose; an element without middle
    // nodes ends the run.
    void LoadMiddleNodes();

    // local_point = Gauss point i of the current rule; r_index, s_index,
    // t_index = the point numbers per direction (quadrilaterals and
    // hexahedra: the Gauss-Legendre points of r, s, t; triangles,
    // tetrahedra and pyramids: i in r_index; prisms: the triangle point in
    // r_index, the Gauss-Legendre point in t_index). Returns the weight.
    double SetGaussPoint(int i, int& r_index, int& s_index, int& t_index);
    // SetGaussPoint, then EvaluateJacobian of interpolation_order; returns
    // the weight times the integration factor. The linear local derivatives
    // come from the rule's table.
    double GetGaussData(int i, int& r_index, int& s_index, int& t_index);
    double GetGaussData(int i)
    {
        int r, s, t;
        return GetGaussData(i, r, s, t);
    }

    // jacobian and inverse_jacobian at local_point from the local derivatives
    // of the order (left in grad_linear or grad_quadratic); returns the
    // integration factor: |det J| times the element's area factor for one-
    // and two-dimensional elements (times the radius when axisymmetric),
    // |det J| for three-dimensional ones. A singular Jacobian or a line of
    // zero length ends the run.
    double EvaluateJacobian(int order);
    // shape_linear (order 1) or shape_quadratic (order 2) at local_point.
    void EvaluateShapeFunctions(int order);
    // shape_linear at Gauss point i of the current rule, as
    // EvaluateShapeFunctions(1) gives it there, from the rule's table
    // (local_point is left as it is).
    void GaussPointShapeFunctions(int i);
    // Sets the order as SetInterpolationOrder does and turns the local
    // derivatives of that order (from EvaluateJacobian of the same order)
    // into global ones.
    void EvaluateShapeGradients(int order);

    // A three-dimensional element loaded with its corners and worked with
    // the linear shape functions (interpolation order 1), whose Gauss points
    // SolidLinearPoints computes.
    bool HasSolidLinearPoints() const;
    // Where SolidLinearPoints writes the results of point p: at 9 p in
    // jacobian and inverse, 24 p in gradient, 4 p in local, 8 p in shape, p
    // in weight and written.
    struct SolidPointTables
    {
        double* jacobian;
        double* inverse;
        double* gradient;
        double* local;
        double* shape;
        double* weight;
        bool* written;
    };
    // The rule's points four by four, lane l holding point 4 q + l (the last
    // point again beyond the count): the local derivatives side by side,
    // and per point the weight, the local point (r, s, t, 0) and the linear
    // shape functions as SolidLinearPoints writes them. (Aligned for the
    // four lanes to load a derivative at once.)
    struct alignas(32) RuleLanes
    {
        double gradient[3 * 8][4];
        double weight[4];
        double local[4][4];
        double shape[4][8];
    };
    // For such an element, the Gauss points of the current rule from first
    // (rounded down to a multiple of solid_point_lanes) to the last, that
    // many at a time side by side: J, its inverse, the global derivatives
    // of the linear shape functions (24 entries, as grad_linear holds
    // them), the local coordinates (as local_point), the linear shape
    // functions (8, as shape_linear) and the weight times |det J|, each
    // exactly as SetGaussPoint, GetGaussData, EvaluateShapeGradients(1) and
    // GaussPointShapeFunctions compute them; the current point is left as
    // it is, and written[p] tells which points were written. A singular
    // Jacobian at point first ends the run as EvaluateJacobian does; one at
    // another point leaves that point unwritten.
    void SolidLinearPoints(int first, const SolidPointTables& out) const;
    // Points SolidLinearPoints computes side by side: 4 where the processor
    // has AVX, else 2 (any value but 4 takes two). Both give the same bits.
    int solid_point_lanes = WidestSolidPointLanes();
    static int WidestSolidPointLanes();

    // sum_i N_i values[i] over the corner nodes, with shape_linear.
    double InterpolateNodalValues(const double* values) const;
    // The process's values of the node-value column at the corner nodes,
    // gathered into node_value_buffer, interpolated with shape_linear.
    double InterpolateProcessVariable(int column, const CNQProcess& process);
    // The mean of the same values over the corner nodes.
    double ElementMeanOfProcessVariable(int column, const CNQProcess& process);

    // sum_i N_i (X_i, Y_i, Z_i) over the nodes of interpolation_order (the
    // corners, or all nodes for 2), with its shape functions as last
    // evaluated.
    void GaussPointRealCoordinates(double& x, double& y, double& z) const;
    // radius = sum_i N_i X_i over the corner nodes at local_point (evaluates
    // shape_linear).
    void GaussPointRadius();
    // local_point = the centre of the element (the centroid of triangles,
    // tetrahedra and prisms, the origin of the other types).
    void SetCenterPoint();

    // Gauss-to-node extrapolation. ExtrapolationScale: 1 / the largest
    // Gauss-Legendre coordinate of the quadrilateral or hexahedron rule (it
    // maps the outermost Gauss points onto the corners); 0 for other types
    // and for a one-point rule. Stored in extrapolation_scale; on
    // quadrilaterals and hexahedra gauss_point is left at the number of
    // points per direction.
    double ExtrapolationScale();
    // local_point = the position at which the linear shape functions, with
    // the Gauss-point values as node values, give the value at node i
    // (quadrilaterals and hexahedra: the corner times extrapolation_scale).
    // Triangles and tetrahedra use fixed positions (-1/6 with 5/3, and -1/6
    // with 1.5) that carry constant fields over exactly, linear ones only
    // approximately. A line leaves local_point as it is.
    void SetExtrapolationPoint(int node);
    // Mean of the first gauss_points_per_direction values (prisms: the three
    // points next to nodes 3 to 5; pyramids: all points).
    double AverageOfGaussValues(const double* values) const;
    // The node of a quadrilateral or hexahedron that the Gauss point with
    // these point numbers stands for; -1 for a point that stands for none and
    // (after a message) for the other types.
    int GetLocalIndex(int r_index, int s_index, int t_index) const;

    // Replaces the node values of the current face element (a line,
    // quadrilateral or triangle) by their integrals against each shape
    // function: v_j := sum_g w_g A_g N_j(g) sum_k N_k(g) v_k, with the face's
    // measure in the factor A_g (exact for straight lines, parallelograms and
    // flat triangles).
    void FaceIntegration(double* values);

    // --- The current element -------------------------------------------
    Mesh_Group::CElem* mesh_element = nullptr;  // not owned; null until loaded
    // Domain of the current element and its domain-local node numbers, set by
    // the process when domain decomposition is active; null otherwise.
    CSubDomain* subdomain = nullptr;
    const int* domain_node_numbers = nullptr;

    int coordinate_code = 0;  // |code| given to the constructor
    bool axisymmetric = false;
    int interpolation_order = 1;
    int element_dimension = 1;
    int coordinate_dimension = 0;  // coordinate_code / 10
    int gauss_point_count = 1;
    // Rule of the current element: the setting for quadrilaterals and
    // hexahedra; 2 lines, 3 triangles and prisms, 5 tetrahedra, 5 or 8
    // pyramids.
    int gauss_points_per_direction = 3;
    int gauss_point = 0;  // Gauss-point loop counter of the element code
    // Local coordinates r, s, t of the current point (fourth entry unused).
    std::array<double, 4> local_point{};

    // element_dimension x element_dimension, row-major.
    std::array<double, 9> jacobian{};
    std::array<double, 9> inverse_jacobian{};
    std::array<double, 8> shape_linear{};
    std::array<double, kMaxNodes> shape_quadratic{};
    // Direction-major; three rows of the largest node count.
    std::array<double, 3 * 8> grad_linear{};
    std::array<double, 3 * kMaxNodes> grad_quadratic{};

    ShapeFunction shape_function_linear = nullptr;
    ShapeFunction shape_function_quadratic = nullptr;
    ShapeFunction grad_function_linear = nullptr;
    ShapeFunction grad_function_quadratic = nullptr;

    // --- Set by the element objects of the processes ---------------------
    std::array<int, 5> equation_offsets{};
    std::array<int, 3> displacement_index_old{};
    std::array<int, 3> displacement_index_new{};
    int coupled_index_old = 0;
    int coupled_index_new = 0;

    // Copies of the process-file flags taken at construction.
    bool heat_transport_present = false;
    bool mass_transport_present = false;
    bool flow_or_transport_present = false;
    // 0; 4 with a deformation process; 41 with deformation and flow in one
    // process (which takes precedence).
    int deformation_code = 0;
    bool two_continua = false;

    double extrapolation_scale = 0.0;
    long element_index = 0;
    int node_count = 0;  // nodes of the current interpolation order
    int corner_node_count = 0;
    int all_node_count = 0;
    double time_unit_factor = 1.0;
    double radius = 0.0;  // X of the current point (axisymmetric factor)
    std::array<long, kMaxNodes> node_indices{};
    std::array<long, kMaxNodes> equation_numbers{};
    std::array<double, 27> work{};
    std::array<double, kMaxNodes> X{};
    std::array<double, kMaxNodes> Y{};
    std::array<double, kMaxNodes> Z{};
    std::array<double, kMaxNodes> node_value_buffer{};
    // Result buffer of FaceIntegration; node weights of the extrapolation.
    std::array<double, kMaxNodes> node_work_buffer{};
    // 0 lines, quadrilaterals, hexahedra, triangles, tetrahedra (shape
    // functions at the extrapolation points); 2 prisms and pyramids (mean).
    int extrapolation_method = 0;
    // Counts the changes of the current element and of its rule (every
    // LoadElementGeometry and SetupElementType): values computed for the
    // element stay valid while it does not change.
    unsigned long geometry_generation = 0;

private:
    // Ends the run naming the caller when no element is current or fewer
    // nodes than n were loaded.
    void RequireLoadedNodes(int n, const char* caller) const
    {
        if (!mesh_element || n > loaded_node_count_) NodesNotLoaded(n, caller);
    }
    [[noreturn]] void NodesNotLoaded(int n, const char* caller) const;
    // Points and weights of the current rule, and the linear shape functions
    // and their local derivatives at the points, computed when the type or
    // the rule changes: every element of a mesh shares them, so the element
    // loops evaluate no shape function of the reference element at a Gauss
    // point.
    void CacheGaussRule();
    // EvaluateJacobian of the order; the linear local derivatives are taken
    // from `linear_derivatives` (a row of the rule's table) when given
    // instead of being evaluated at local_point.
    double JacobianOf(int order, const std::array<double, 3 * 8>* linear_derivatives);
    // Node numbers and coordinates of the local nodes first .. end - 1 of
    // the current element, in its axes.
    void LoadNodeCoordinates(int first, int end);
    // Gathers the column at the corner nodes into node_value_buffer.
    void GatherProcessValues(int column, const CNQProcess& process, const char* caller);

    MshElemType element_type_ = MshElemType::INVALID;
    int numerics_points_per_direction_ = 3;
    int loaded_node_count_ = 0;
    // The coordinates were taken as x, y, z (keep-global flag).
    bool global_coordinates_ = false;

    // The rule cached by CacheGaussRule (at most 4 x 4 x 4 points).
    static constexpr int kMaxGaussPoints = 64;
    MshElemType rule_type_ = MshElemType::INVALID;
    int rule_points_per_direction_ = 0;
    int rule_order_ = 0;
    struct GaussRulePoint
    {
        std::array<double, 3> local;
        double weight;
        std::array<int, 3> index;  // point numbers per direction
        // The linear shape functions at the point and their local
        // derivatives (direction-major, as grad_linear).
        std::array<double, 8> shape;
        std::array<double, 3 * 8> gradient;
    };
    std::array<GaussRulePoint, kMaxGaussPoints> rule_{};
    // The rule's points four by four (see RuleLanes), and the local
    // derivatives of points 2q and 2q + 1 side by side (2q twice for the
    // last point of an odd count) for the two lanes.
    std::array<RuleLanes, kMaxGaussPoints / 4> rule_lanes_{};
    std::array<std::array<Pair, 3 * 8>, kMaxGaussPoints / 2> rule_pairs_{};
};
}  // namespace FiniteElement
