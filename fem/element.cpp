#include "fem/element.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <immintrin.h>
#include <iostream>
#include <sstream>
#include <string>

#include "control/base/messages.h"
#include "fem/gauss_quadrature.h"
#include "fem/lane_pair.h"
#include "mesh/node.h"
#include "processes/process.h"

namespace FiniteElement
{
namespace
{
// Determinants and lengths below this are singular.
constexpr double kEpsilon = DBL_EPSILON;
constexpr double kThird = 1.0 / 3.0;

// Per element type: dimension, Gauss points per direction (0: the setting of
// the numerics), extrapolation method and the four shape-function slots.
struct TypeRule
{
    int dimension;
    int points_per_direction;
    int extrapolation_method;
    ShapeFunction shape_linear, shape_quadratic, grad_linear, grad_quadratic;
};

// Indexed by type number - 1. The pyramid's count (5 or 8) follows the order.
const TypeRule kTypeRules[7] = {
    {1, 2, 0, LineShapeLinear, LineShapeQuadratic, LineGradLinear, LineGradQuadratic},
    {2, 0, 0, QuadShapeLinear, QuadShapeQuadratic, QuadGradLinear, QuadGradQuadratic},
    {3, 0, 0, HexShapeLinear, HexShapeQuadratic, HexGradLinear, HexGradQuadratic},
    {2, 3, 0, TriShapeLinear, TriShapeQuadratic, TriGradLinear, TriGradQuadratic},
    {3, 5, 0, TetShapeLinear, TetShapeQuadratic, TetGradLinear, TetGradQuadratic},
    {3, 3, 2, PrismShapeLinear, PrismShapeQuadratic, PrismGradLinear, PrismGradQuadratic},
    {3, 0, 2, PyramidShapeLinear, PyramidShapeQuadratic, PyramidGradLinear, PyramidGradQuadratic},
};

const TypeRule* RuleOf(MshElemType type)
{
    const int number = static_cast<int>(type);
    return number >= 1 && number <= 7 ? &kTypeRules[number - 1] : nullptr;
}

// -1, 0 or +1; |value| below the epsilon is 0.
int SignOf(double value)
{
    if (std::fabs(value) < kEpsilon) return 0;
    return value > 0.0 ? 1 : -1;
}

// out: dN_i/dx_j = sum_k inv_jk dN_i/dxi_k from the local derivatives in,
// for the n nodes of the direction-major arrays (out may be in); D is the
// element dimension. T is double, or Pair or Quad for two or four points
// side by side (always inlined, so that the four-lane form is compiled for
// AVX where it is used).
template <int D, int N = 0, class T = double>
[[gnu::always_inline]] inline void ToGlobalDerivatives(const T* inverse, const T* in, T* out, int node_count)
{
    const int n = N > 0 ? N : node_count;
    T inv[D * D];
    for (int k = 0; k < D * D; ++k) inv[k] = inverse[k];
    for (int i = 0; i < n; ++i)
    {
        T g[D];
        for (int k = 0; k < D; ++k) g[k] = in[k * n + i];
        for (int j = 0; j < D; ++j)
        {
            T sum{};
            for (int k = 0; k < D; ++k) sum += inv[j * D + k] * g[k];
            out[j * n + i] = sum;
        }
    }
}

// The same in place.
template <int D, int N = 0>
void ToGlobalDerivatives(const double* inverse, double* dN, int node_count)
{
    ToGlobalDerivatives<D, N, double>(inverse, dN, dN, node_count);
}

// J_km = sum_i dN_i/dxi_k (X, Y, Z)_m,i over the n nodes of a
// three-dimensional element (N when fixed at compile time), into J.
template <int N = 0, class T = double>
[[gnu::always_inline]] inline void JacobianSums(const T* dN, int node_count, const T* X, const T* Y, const T* Z, T* J)
{
    const int n = N > 0 ? N : node_count;
    T sum[9] = {};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < n; ++i)
        {
            const T g = dN[k * n + i];
            sum[3 * k] += g * X[i];
            sum[3 * k + 1] += g * Y[i];
            sum[3 * k + 2] += g * Z[i];
        }
    for (int k = 0; k < 9; ++k) J[k] = sum[k];
}

// det = det J of a 3 x 3 Jacobian (row-major) by the rule of Sarrus.
template <class T>
[[gnu::always_inline]] inline void SarrusDeterminant(const T* J, T& det)
{
    det = J[0] * J[4] * J[8] + J[1] * J[5] * J[6] + J[2] * J[3] * J[7] - J[2] * J[4] * J[6] -
          J[0] * J[5] * J[7] - J[1] * J[3] * J[8];
}

// inverse = adjugate r, r = 1 / det J.
template <class T>
[[gnu::always_inline]] inline void AdjugateTimes(const T* J, const T& r, T* inv)
{
    inv[0] = (J[4] * J[8] - J[5] * J[7]) * r;
    inv[1] = (J[2] * J[7] - J[1] * J[8]) * r;
    inv[2] = (J[1] * J[5] - J[2] * J[4]) * r;
    inv[3] = (J[5] * J[6] - J[3] * J[8]) * r;
    inv[4] = (J[0] * J[8] - J[2] * J[6]) * r;
    inv[5] = (J[2] * J[3] - J[0] * J[5]) * r;
    inv[6] = (J[3] * J[7] - J[4] * J[6]) * r;
    inv[7] = (J[1] * J[6] - J[0] * J[7]) * r;
    inv[8] = (J[0] * J[4] - J[1] * J[3]) * r;
}

// The sums with the node counts of the linear solid elements fixed.
void JacobianSumsOf(const double* dN, int n, const double* X, const double* Y, const double* Z,
                    double* J)
{
    if (n == 8)
        JacobianSums<8>(dN, n, X, Y, Z, J);
    else if (n == 4)
        JacobianSums<4>(dN, n, X, Y, Z, J);
    else if (n == 6)
        JacobianSums<6>(dN, n, X, Y, Z, J);
    else
        JacobianSums(dN, n, X, Y, Z, J);
}

// inverse = adjugate / det of the 3 x 3 Jacobian J (row-major), det by the
// rule of Sarrus; returns det. A determinant below the epsilon ends the run.
double InvertSolidJacobian(const double* J, double* inv, long element);

[[noreturn]] void LoadError(const Mesh_Group::CElem& element, const std::string& text)
{
    ExitWithError("Error in CElement::LoadElementGeometry: element " +
                  std::to_string(element.index) + text);
}

// The determinant's message, then the element it belongs to.
[[noreturn]] void SingularJacobian(const char* text, double det, long element)
{
    std::ostringstream os;
    os << text << det << "\nError in CElement::ComputeJacobian: element " << element
       << " of the mesh is degenerate (its Jacobian determinant vanishes)";
    ExitWithError(os.str());
}
double InvertSolidJacobian(const double* J, double* inv, long element)
{
    double det;
    SarrusDeterminant(J, det);
    if (std::fabs(det) < kEpsilon) SingularJacobian("\n*** Jacobian: DetJac == 0 ", det, element);
    const double r = 1.0 / det;
    AdjugateTimes(J, r, inv);
    return det;
}

// The geometry of a linear solid element of N corners at points side by
// side (T: Pair or Quad): J from the local derivatives (turned global into
// dN), its inverse, det J into det; as JacobianOf and EvaluateShapeGradients
// compute them at one point.
template <int N, class T>
[[gnu::always_inline]] inline void SolidPointLanes(const T* local, int n, const T* X, const T* Y,
                                                   const T* Z, T* dN, T* J, T* inv, T& det)
{
    JacobianSums<N>(local, n, X, Y, Z, J);
    SarrusDeterminant(J, det);
    const T r = 1.0 / det;
    AdjugateTimes(J, r, inv);
    ToGlobalDerivatives<3, N, T>(inv, local, dN, n);
}

// The same with the node counts of the linear solid elements fixed.
template <class T>
[[gnu::always_inline]] inline void SolidPointLanesOf(const T* local, int n, const T* X, const T* Y,
                                                     const T* Z, T* dN, T* J, T* inv, T& det)
{
    // (Entries beyond the corner nodes keep the table's values.)
    for (int k = 3 * n; k < 3 * 8; ++k) dN[k] = local[k];
    if (n == 8)
        SolidPointLanes<8>(local, n, X, Y, Z, dN, J, inv, det);
    else if (n == 4)
        SolidPointLanes<4>(local, n, X, Y, Z, dN, J, inv, det);
    else if (n == 6)
        SolidPointLanes<6>(local, n, X, Y, Z, dN, J, inv, det);
    else
        SolidPointLanes<0>(local, n, X, Y, Z, dN, J, inv, det);
}

// The lanes of J, inv, dN and det (T: Pair or Quad), the points base +
// lane0 + l, into out as the point-by-point path leaves them; rule holds
// the points of base to base + 3. A singular Jacobian at point first ends
// the run; at another point it leaves that point unwritten (it is computed,
// and reported, when it is asked for).
template <class T>
void WriteLanes(const T* J, const T* inv, const T* dN, const T& det,
                const CElement::RuleLanes& rule, int base, int lane0, int count, int first,
                long element, const CElement::SolidPointTables& out)
{
    constexpr int kWidth = sizeof(T) / sizeof(double);
    for (int l = 0; l < kWidth; ++l)
    {
        const int lane = lane0 + l;
        const int p = base + lane;
        if (p >= count) break;
        if (std::fabs(det[l]) < kEpsilon)
        {
            if (p == first) SingularJacobian("\n*** Jacobian: DetJac == 0 ", det[l], element);
            out.written[p] = false;
            continue;
        }
        for (int k = 0; k < 9; ++k) out.jacobian[9 * p + k] = J[k][l];
        for (int k = 0; k < 9; ++k) out.inverse[9 * p + k] = inv[k][l];
        for (int k = 0; k < 3 * 8; ++k) out.gradient[24 * p + k] = dN[k][l];
        for (int k = 0; k < 4; ++k) out.local[4 * p + k] = rule.local[lane][k];
        for (int k = 0; k < 8; ++k) out.shape[8 * p + k] = rule.shape[lane][k];
        out.weight[p] = rule.weight[lane] * std::fabs(det[l]);
        out.written[p] = true;
    }
}

// The points from first (rounded down to an even point) two at a time, the
// local derivatives of points 2q and 2q + 1 side by side in pairs[q].
void SolidPointPairs(const CElement::RuleLanes* rule, const std::array<Pair, 3 * 8>* pairs,
                     int first, int count, int n, const double* X, const double* Y,
                     const double* Z, long element, const CElement::SolidPointTables& out)
{
    // The coordinates in both lanes.
    Pair X2[8], Y2[8], Z2[8];
    for (int k = 0; k < n; ++k)
    {
        X2[k] = Broadcast(X[k]);
        Y2[k] = Broadcast(Y[k]);
        Z2[k] = Broadcast(Z[k]);
    }
    for (int q = first / 2; 2 * q < count; ++q)
    {
        Pair dN[3 * 8], J[9], inv[9], det;
        SolidPointLanesOf(pairs[q].data(), n, X2, Y2, Z2, dN, J, inv, det);
        WriteLanes(J, inv, dN, det, rule[q / 2], 4 * (q / 2), 2 * (q % 2), count, first, element,
                   out);
    }
}

// Four doubles side by side (one AVX register).
using Quad = __m256d;

// The values v[0..3] of the four lanes: lane l's four values in a row at
// out + l stride.
__attribute__((target("avx"), always_inline)) inline void StoreTransposed(const Quad* v,
                                                                          double* out, int stride)
{
    const Quad t0 = _mm256_unpacklo_pd(v[0], v[1]);  // v0[0] v1[0] v0[2] v1[2]
    const Quad t1 = _mm256_unpackhi_pd(v[0], v[1]);  // v0[1] v1[1] v0[3] v1[3]
    const Quad t2 = _mm256_unpacklo_pd(v[2], v[3]);
    const Quad t3 = _mm256_unpackhi_pd(v[2], v[3]);
    _mm256_storeu_pd(out, _mm256_permute2f128_pd(t0, t2, 0x20));
    _mm256_storeu_pd(out + stride, _mm256_permute2f128_pd(t1, t3, 0x20));
    _mm256_storeu_pd(out + 2 * stride, _mm256_permute2f128_pd(t0, t2, 0x31));
    _mm256_storeu_pd(out + 3 * stride, _mm256_permute2f128_pd(t1, t3, 0x31));
}

// The points from first (rounded down to a multiple of 4) four at a time;
// only for a processor with AVX (no FMA: each lane does the scalar
// operations).
__attribute__((target("avx"))) void SolidPointQuads(const CElement::RuleLanes* rule, int first,
                                                    int count, int n, const double* X,
                                                    const double* Y, const double* Z,
                                                    long element,
                                                    const CElement::SolidPointTables& out)
{
    // The coordinates in all lanes.
    Quad X4[8], Y4[8], Z4[8];
    for (int k = 0; k < n; ++k)
    {
        X4[k] = _mm256_set1_pd(X[k]);
        Y4[k] = _mm256_set1_pd(Y[k]);
        Z4[k] = _mm256_set1_pd(Z[k]);
    }
    const Quad sign = _mm256_set1_pd(-0.0);
    const Quad epsilon = _mm256_set1_pd(kEpsilon);
    // (The tables' pointers held here: the lanes' stores may alias them.)
    double* const jacobian = out.jacobian;
    double* const inverse = out.inverse;
    double* const gradient = out.gradient;
    double* const local_points = out.local;
    double* const shape = out.shape;
    double* const weight = out.weight;
    bool* const written = out.written;
    for (int q = first / 4; 4 * q < count; ++q)
    {
        const CElement::RuleLanes& group = rule[q];
        const int base = 4 * q;
        // (The table is aligned for the lanes.)
        const Quad* local = reinterpret_cast<const Quad*>(group.gradient);
        Quad dN[3 * 8], J[9], inv[9], det;
        SolidPointLanesOf(local, n, X4, Y4, Z4, dN, J, inv, det);
        const Quad size = _mm256_andnot_pd(sign, det);  // |det J|
        const bool singular = _mm256_movemask_pd(_mm256_cmp_pd(size, epsilon, _CMP_LT_OQ)) != 0;
        if (singular || base + 4 > count)
        {
            WriteLanes(J, inv, dN, det, group, base, 0, count, first, element, out);
            continue;
        }
        // Four regular points: each point's values in a row, four at a time.
        double last[2][4];
        StoreTransposed(J, jacobian + 9 * base, 9);
        StoreTransposed(J + 4, jacobian + 9 * base + 4, 9);
        _mm256_storeu_pd(last[0], J[8]);
        StoreTransposed(inv, inverse + 9 * base, 9);
        StoreTransposed(inv + 4, inverse + 9 * base + 4, 9);
        _mm256_storeu_pd(last[1], inv[8]);
        for (int k = 0; k < 3 * 8; k += 4) StoreTransposed(dN + k, gradient + 24 * base + k, 24);
        for (int l = 0; l < 4; ++l)
        {
            const int p = base + l;
            jacobian[9 * p + 8] = last[0][l];
            inverse[9 * p + 8] = last[1][l];
            _mm256_storeu_pd(local_points + 4 * p, _mm256_loadu_pd(group.local[l]));
            _mm256_storeu_pd(shape + 8 * p, _mm256_loadu_pd(group.shape[l]));
            _mm256_storeu_pd(shape + 8 * p + 4, _mm256_loadu_pd(group.shape[l] + 4));
            written[p] = true;
        }
        _mm256_storeu_pd(weight + base, _mm256_loadu_pd(group.weight) * size);
    }
}
}  // namespace

CElement::CElement(int code, int order)
    : coordinate_code(std::abs(code)),
      axisymmetric(code < 0),
      interpolation_order(order),
      coordinate_dimension(std::abs(code) / 10),
      heat_transport_present(::heat_transport_present),
      mass_transport_present(::mass_transport_present),
      flow_or_transport_present(::flow_or_transport_present),
      deformation_code(::dynamic_deformation_present ? 41 : (::deformation_present ? 4 : 0)),
      two_continua(::richards_two_continua)
{
}

void CElement::SetGaussPointsPerDirection(int n)
{
    if (n < 1 || n > 4)
        ExitWithError("Error in CElement::SetGaussPointsPerDirection: " + std::to_string(n) +
                      " Gauss points per direction are not available (1 to 4)");
    numerics_points_per_direction_ = n;
    if (element_type_ == MshElemType::QUAD || element_type_ == MshElemType::HEX)
        SetupElementType(element_type_);
}

void CElement::SetInterpolationOrder(int order)
{
    interpolation_order = order;
    if (order == 1) node_count = corner_node_count;
    if (order == 2) node_count = all_node_count;
}

void CElement::SetupElementType(MshElemType type)
{
    const TypeRule* rule = RuleOf(type);
    if (!rule) return;
    ++geometry_generation;
    element_type_ = type;
    element_dimension = rule->dimension;
    if (type == MshElemType::PYRA)
        gauss_points_per_direction = interpolation_order == 2 ? 8 : 5;
    else if (rule->points_per_direction > 0)
        gauss_points_per_direction = rule->points_per_direction;
    else
        gauss_points_per_direction = numerics_points_per_direction_;
    gauss_point_count = ElementGaussPointCount(static_cast<int>(type), gauss_points_per_direction,
                                               interpolation_order);
    extrapolation_method = rule->extrapolation_method;
    shape_function_linear = rule->shape_linear;
    shape_function_quadratic = rule->shape_quadratic;
    grad_function_linear = rule->grad_linear;
    grad_function_quadratic = rule->grad_quadratic;
    CacheGaussRule();
}

void CElement::LoadElementGeometry(Mesh_Group::CElem& element, bool keep_global)
{
    const ElementTypeFigures* figures = ElementTypeTable(element.type);
    if (!figures) LoadError(element, " has no valid element type");
    // The arrays and the coordinate mapping hold elements up to the
    // coordinate dimension of the mesh.
    if (coordinate_dimension < 1 || coordinate_dimension > 3 ||
        figures->dimension > coordinate_dimension)
        LoadError(element, " of dimension " + std::to_string(figures->dimension) +
                               " does not fit the coordinate dimension " +
                               std::to_string(coordinate_dimension) + " of the mesh");

    mesh_element = &element;
    element_index = element.index;
    corner_node_count = element.corner_node_count;
    all_node_count = element.node_count;
    SetupElementType(element.type);
    node_count = element.quadratic ? all_node_count : corner_node_count;
    loaded_node_count_ = 0;

    if (static_cast<int>(element.nodes.size()) < node_count ||
        static_cast<int>(element.node_indices.size()) < node_count)
        LoadError(element, " holds fewer than its " + std::to_string(node_count) + " nodes");
    for (int i = 0; i < node_count; ++i)
        if (!element.nodes[i]) LoadError(element, " lacks node " + std::to_string(i));

    const bool own_axes = !keep_global && coordinate_dimension != element_dimension;
    if (own_axes && !element.Transform())
        LoadError(element, " has no transform matrix for its own axes");
    global_coordinates_ = keep_global;
    LoadNodeCoordinates(0, node_count);
    ++geometry_generation;
}

void CElement::LoadMiddleNodes()
{
    RequireLoadedNodes(corner_node_count, "LoadMiddleNodes");
    Mesh_Group::CElem& element = *mesh_element;
    if (static_cast<int>(element.nodes.size()) < all_node_count ||
        static_cast<int>(element.node_indices.size()) < all_node_count)
        LoadError(element, " has no middle nodes (the mesh has no quadratic nodes)");
    for (int i = loaded_node_count_; i < all_node_count; ++i)
        if (!element.nodes[i]) LoadError(element, " lacks node " + std::to_string(i));
    LoadNodeCoordinates(loaded_node_count_, all_node_count);
    ++geometry_generation;
}

void CElement::LoadNodeCoordinates(int first, int end)
{
    const Mesh_Group::CElem& element = *mesh_element;
    const bool own_axes = !global_coordinates_ && coordinate_dimension != element_dimension;
    const bool keep_global = global_coordinates_;
    const int units = coordinate_code % 10;
    const bool renamed = !keep_global && ((coordinate_dimension == 1 && (units == 1 || units == 2)) ||
                                          (coordinate_dimension == 2 && units == 2));
    if (!own_axes && !renamed)
    {
        // The mesh axes as they are.
        for (int i = first; i < end; ++i)
        {
            const Mesh_Group::CNode& p = *element.nodes[i];
            node_indices[i] = element.node_indices[i];
            X[i] = p.x;
            Y[i] = p.y;
            Z[i] = p.z;
        }
        if (end > loaded_node_count_) loaded_node_count_ = end;
        return;
    }
    const Mesh_Group::CNode& origin = *element.nodes[0];
    for (int i = first; i < end; ++i)
    {
        const Mesh_Group::CNode& p = *element.nodes[i];
        node_indices[i] = element.node_indices[i];
        double x = p.x, y = p.y, z = p.z;
        if (own_axes)
        {
            // X = d . tangent, Y = d . in-plane normal, with d = p - p0
            const Mesh_Group::ElementTransform& T = *element.Transform();
            const double d[3] = {p.x - origin.x, p.y - origin.y, p.z - origin.z};
            x = d[0] * T(0, 0) + d[1] * T(1, 0) + d[2] * T(2, 0);
            y = d[0] * T(0, 1) + d[1] * T(1, 1) + d[2] * T(2, 1);
        }
        else if (!keep_global && coordinate_dimension == 1 && units == 1)
        {
            x = p.y;
            y = p.x;
        }
        else if (!keep_global && coordinate_dimension == 1 && units == 2)
        {
            x = p.z;
            z = p.x;
        }
        else if (!keep_global && coordinate_dimension == 2 && units == 2)
        {
            y = p.z;
            z = p.y;
        }
        X[i] = x;
        Y[i] = y;
        Z[i] = z;
    }
    if (end > loaded_node_count_) loaded_node_count_ = end;
}

double CElement::SetGaussPoint(int i, int& r_index, int& s_index, int& t_index)
{
    r_index = s_index = t_index = 0;
    if (!RuleOf(element_type_))
    {
        std::cerr << "CElement::SetGaussPoint invalid mesh element type given" << std::endl;
        return 0.0;
    }
    local_point.fill(0.0);
    if (i < 0 || i >= gauss_point_count) return 0.0;
    const GaussRulePoint& point = rule_[i];
    r_index = point.index[0];
    s_index = point.index[1];
    t_index = point.index[2];
    for (int k = 0; k < 3; ++k) local_point[k] = point.local[k];
    return point.weight;
}

void CElement::CacheGaussRule()
{
    // The pyramid's rule is the one its point count was chosen for.
    const int rule_order = gauss_point_count == 8 ? 2 : 1;
    if (element_type_ == rule_type_ && gauss_points_per_direction == rule_points_per_direction_ &&
        rule_order == rule_order_)
        return;
    rule_type_ = element_type_;
    rule_points_per_direction_ = gauss_points_per_direction;
    rule_order_ = rule_order;
    const int n = gauss_points_per_direction;
    for (int i = 0; i < gauss_point_count; ++i)
    {
        GaussRulePoint& point = rule_[i];
        point.weight = ElementGaussPoint(static_cast<int>(element_type_), n, rule_order, i,
                                         point.local.data());
        // The point numbers per direction.
        point.index = {i, 0, 0};
        if (element_type_ == MshElemType::QUAD)
            point.index = {i / n, i % n, 0};
        else if (element_type_ == MshElemType::HEX)
            point.index = {i / (n * n), (i % (n * n)) / n, i % n};
        else if (element_type_ == MshElemType::PRIS)
            point.index = {i % 3, 0, i / 3};
        // The functions see the point as SetGaussPoint leaves local_point.
        const double local[4] = {point.local[0], point.local[1], point.local[2], 0.0};
        point.shape.fill(0.0);
        point.gradient.fill(0.0);
        shape_function_linear(point.shape.data(), local);
        grad_function_linear(point.gradient.data(), local);
    }
    // The local derivatives of the points two by two, side by side.
    for (int q = 0; 2 * q < gauss_point_count; ++q)
    {
        const GaussRulePoint& a = rule_[2 * q];
        const GaussRulePoint& b = rule_[std::min(2 * q + 1, gauss_point_count - 1)];
        for (int k = 0; k < 3 * 8; ++k) rule_pairs_[q][k] = Pair{a.gradient[k], b.gradient[k]};
    }
    // The points four by four, side by side.
    for (int q = 0; 4 * q < gauss_point_count; ++q)
        for (int l = 0; l < 4; ++l)
        {
            const GaussRulePoint& point = rule_[std::min(4 * q + l, gauss_point_count - 1)];
            RuleLanes& lanes = rule_lanes_[q];
            for (int k = 0; k < 3 * 8; ++k) lanes.gradient[k][l] = point.gradient[k];
            lanes.weight[l] = point.weight;
            for (int k = 0; k < 3; ++k) lanes.local[l][k] = point.local[k];
            lanes.local[l][3] = 0.0;
            for (int k = 0; k < 8; ++k) lanes.shape[l][k] = point.shape[k];
        }
}

double CElement::GetGaussData(int i, int& r_index, int& s_index, int& t_index)
{
    if (!RuleOf(element_type_))
    {
        std::cerr << "CElement::GetGaussData invalid mesh element type given" << std::endl;
        return 0.0;
    }
    const double weight = SetGaussPoint(i, r_index, s_index, t_index);
    if (interpolation_order == 1 && i >= 0 && i < gauss_point_count)
        return weight * JacobianOf(1, &rule_[i].gradient);
    return weight * EvaluateJacobian(interpolation_order);
}

void CElement::GaussPointShapeFunctions(int i)
{
    RequireLoadedNodes(0, "EvaluateShapeFunctions");
    if (i < 0 || i >= gauss_point_count)
    {
        EvaluateShapeFunctions(1);
        return;
    }
    // (The whole row of the table: entries beyond the corner nodes are never
    // read.)
    shape_linear = rule_[i].shape;
}

void CElement::NodesNotLoaded(int n, const char* caller) const
{
    if (!mesh_element)
        ExitWithError(std::string("Error in CElement::") + caller + ": no element is current");
    ExitWithError(std::string("Error in CElement::") + caller + ": element " +
                  std::to_string(element_index) + " was loaded with " +
                  std::to_string(loaded_node_count_) + " nodes, " + std::to_string(n) +
                  " are needed");
}

double CElement::EvaluateJacobian(int order)
{
    return JacobianOf(order, nullptr);
}

double CElement::JacobianOf(int order, const std::array<double, 3 * 8>* linear_derivatives)
{
    const bool quadratic = order == 2;
    const int n = quadratic ? all_node_count : corner_node_count;
    RequireLoadedNodes(n, "EvaluateJacobian");
    // The 8-node quadrilateral of quadratic faces has shape functions only.
    if (quadratic && element_type_ == MshElemType::QUAD && n != 9)
        ExitWithError("Error in CElement::EvaluateJacobian: element " +
                      std::to_string(element_index) +
                      " is an 8-node quadrilateral face, which has no quadratic derivatives");
    double* dN = quadratic ? grad_quadratic.data() : grad_linear.data();
    // (The whole row of the table: the entries beyond the element's
    // dimension and nodes are never read.)
    if (linear_derivatives && !quadratic)
        grad_linear = *linear_derivatives;
    else
        (quadratic ? grad_function_quadratic : grad_function_linear)(dN, local_point.data());
    jacobian.fill(0.0);
    double* J = jacobian.data();
    double* inv = inverse_jacobian.data();

    double factor = 0.0;
    switch (element_dimension)
    {
        case 1:
        {
            // J = (X1 - X0) / 2, from the two end nodes whatever the order
            J[0] = 0.5 * (X[1] - X[0]);
            if (std::fabs(J[0]) < kEpsilon)
                ExitWithError("Error in CElement::ComputeJacobian: line element " +
                              std::to_string(element_index) + " has zero length");
            inv[0] = 1.0 / J[0];
            factor = J[0] * mesh_element->area;
            break;
        }
        case 2:
        {
            // J_km = sum_i dN_i/dxi_k X_m,i
            double j00 = 0.0, j01 = 0.0, j10 = 0.0, j11 = 0.0;
            for (int i = 0; i < n; ++i)
            {
                j00 += dN[i] * X[i];
                j01 += dN[i] * Y[i];
                j10 += dN[n + i] * X[i];
                j11 += dN[n + i] * Y[i];
            }
            J[0] = j00;
            J[1] = j01;
            J[2] = j10;
            J[3] = j11;
            const double det = J[0] * J[3] - J[2] * J[1];
            if (std::fabs(det) < kEpsilon) SingularJacobian("\n*** Jacobian: Det == 0 ", det, element_index);
            const double r = 1.0 / det;
            inv[0] = J[3] * r;
            inv[1] = -J[1] * r;
            inv[2] = -J[2] * r;
            inv[3] = J[0] * r;
            factor = det * mesh_element->area;
            break;
        }
        default:
        {
            JacobianSumsOf(dN, n, X.data(), Y.data(), Z.data(), J);
            return std::fabs(InvertSolidJacobian(J, inv, element_index));
        }
    }
    if (axisymmetric)
    {
        GaussPointRadius();
        return std::fabs(radius * factor);
    }
    return std::fabs(factor);
}

bool CElement::HasSolidLinearPoints() const
{
    return element_dimension == 3 && interpolation_order == 1 && RuleOf(element_type_) &&
           mesh_element && corner_node_count <= loaded_node_count_ && corner_node_count <= 8;
}

int CElement::WidestSolidPointLanes()
{
    static const int lanes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") ? 4 : 2;
    }();
    return lanes;
}

void CElement::SolidLinearPoints(int first, const SolidPointTables& out) const
{
    RequireLoadedNodes(corner_node_count, "EvaluateJacobian");
    if (solid_point_lanes == 4)
        SolidPointQuads(rule_lanes_.data(), first, gauss_point_count, corner_node_count, X.data(),
                        Y.data(), Z.data(), element_index, out);
    else
        SolidPointPairs(rule_lanes_.data(), rule_pairs_.data(), first, gauss_point_count, corner_node_count, X.data(),
                        Y.data(), Z.data(), element_index, out);
}

void CElement::EvaluateShapeFunctions(int order)
{
    RequireLoadedNodes(0, "EvaluateShapeFunctions");
    if (order == 1) shape_function_linear(shape_linear.data(), local_point.data());
    if (order == 2) shape_function_quadratic(shape_quadratic.data(), local_point.data());
}

void CElement::EvaluateShapeGradients(int order)
{
    SetInterpolationOrder(order);
    const bool quadratic = order == 2;
    const int n = quadratic ? all_node_count : corner_node_count;
    RequireLoadedNodes(n, "EvaluateShapeGradients");
    double* dN = quadratic ? grad_quadratic.data() : grad_linear.data();
    const int ed = element_dimension;

    // dN_i/dx_j = sum_k invJ_jk dN_i/dxi_k
    if (ed == 1)
        ToGlobalDerivatives<1>(inverse_jacobian.data(), dN, n);
    else if (ed == 2)
        ToGlobalDerivatives<2>(inverse_jacobian.data(), dN, n);
    else if (n == 8)
        ToGlobalDerivatives<3, 8>(inverse_jacobian.data(), dN, n);
    else if (n == 4)
        ToGlobalDerivatives<3, 4>(inverse_jacobian.data(), dN, n);
    else
        ToGlobalDerivatives<3>(inverse_jacobian.data(), dN, n);
    if (coordinate_dimension == ed) return;

    if (global_coordinates_)
    {
        // Derivatives along x (and y) of the element as it lies; none across.
        for (int j = ed; j < coordinate_dimension; ++j)
            for (int i = 0; i < n; ++i) dN[j * n + i] = 0.0;
        return;
    }
    const Mesh_Group::ElementTransform& T = *mesh_element->Transform();
    if (ed == 1)
    {
        // dN_i/dx_j = T(j, 0) dN_i/ds; the second axis of an x-z plane is z.
        const int axes[3] = {0, coordinate_code == 22 ? 2 : 1, 2};
        for (int i = 0; i < n; ++i)
        {
            const double d = dN[i];
            for (int j = 0; j < coordinate_dimension; ++j) dN[j * n + i] = T(axes[j], 0) * d;
        }
        return;
    }
    // A surface in space: dN_i/dx_j = T(j, 0) d0 + T(j, 1) d1
    for (int i = 0; i < 2 * n; ++i) work[i] = dN[i];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 3; ++j) dN[j * n + i] = T(j, 0) * work[i] + T(j, 1) * work[n + i];
}

double CElement::InterpolateNodalValues(const double* values) const
{
    double sum = 0.0;
    for (int i = 0; i < corner_node_count; ++i) sum += shape_linear[i] * values[i];
    return sum;
}

void CElement::GatherProcessValues(int column, const CNQProcess& process, const char* caller)
{
    RequireLoadedNodes(corner_node_count, caller);
    for (int i = 0; i < corner_node_count; ++i)
        node_value_buffer[i] = process.FetchNodeValue(node_indices[i], column);
}

double CElement::InterpolateProcessVariable(int column, const CNQProcess& process)
{
    GatherProcessValues(column, process, "InterpolateProcessVariable");
    return InterpolateNodalValues(node_value_buffer.data());
}

double CElement::ElementMeanOfProcessVariable(int column, const CNQProcess& process)
{
    GatherProcessValues(column, process, "ElementMeanOfProcessVariable");
    double sum = 0.0;
    for (int i = 0; i < corner_node_count; ++i) sum += node_value_buffer[i];
    return sum / corner_node_count;
}

void CElement::GaussPointRealCoordinates(double& x, double& y, double& z) const
{
    const bool quadratic = interpolation_order == 2;
    const int n = quadratic ? all_node_count : corner_node_count;
    RequireLoadedNodes(n, "GaussPointRealCoordinates");
    const double* N = quadratic ? shape_quadratic.data() : shape_linear.data();
    x = y = z = 0.0;
    for (int i = 0; i < n; ++i)
    {
        x += N[i] * X[i];
        y += N[i] * Y[i];
        z += N[i] * Z[i];
    }
}

void CElement::GaussPointRadius()
{
    RequireLoadedNodes(corner_node_count, "GaussPointRadius");
    shape_function_linear(shape_linear.data(), local_point.data());
    radius = 0.0;
    for (int i = 0; i < corner_node_count; ++i) radius += shape_linear[i] * X[i];
}

void CElement::SetCenterPoint()
{
    local_point.fill(0.0);
    switch (element_type_)
    {
        case MshElemType::TRI:
        case MshElemType::PRIS:
            local_point[0] = local_point[1] = kThird;
            break;
        case MshElemType::TET:
            local_point[0] = local_point[1] = local_point[2] = 0.25;
            break;
        default:
            break;
    }
}

double CElement::ExtrapolationScale()
{
    extrapolation_scale = 0.0;
    if (element_type_ != MshElemType::QUAD && element_type_ != MshElemType::HEX)
        return extrapolation_scale;
    double largest = 0.0;
    for (gauss_point = 0; gauss_point < gauss_points_per_direction; ++gauss_point)
        largest = std::fmax(largest,
                            std::fabs(GaussLegendrePoint(gauss_points_per_direction, gauss_point)));
    // A one-point rule has its point at the centre: no scale maps it outwards.
    if (largest > 0.0) extrapolation_scale = 1.0 / largest;
    return extrapolation_scale;
}

void CElement::SetExtrapolationPoint(int node)
{
    // Corner signs of the quadrilateral, and of each layer of the hexahedron.
    static const double kCorners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    constexpr double a = -0.1666666666667;
    constexpr double b = 1.6666666666667;
    static const double kTriangle[3][2] = {{a, a}, {b, a}, {a, b}};
    constexpr double c = -0.166666666666667;
    static const double kTetrahedron[4][3] = {{c, c, c}, {1.5, c, c}, {c, 1.5, c}, {c, c, 1.5}};

    if (element_type_ == MshElemType::LINE) return;
    local_point.fill(0.0);
    const double S = extrapolation_scale;
    if (node < 0 || node >= corner_node_count) return;
    switch (element_type_)
    {
        case MshElemType::QUAD:
        case MshElemType::HEX:
            local_point[0] = S * kCorners[node % 4][0];
            local_point[1] = S * kCorners[node % 4][1];
            if (element_type_ == MshElemType::HEX) local_point[2] = node < 4 ? S : -S;
            break;
        case MshElemType::TRI:
            local_point[0] = kTriangle[node][0];
            local_point[1] = kTriangle[node][1];
            break;
        case MshElemType::TET:
            for (int k = 0; k < 3; ++k) local_point[k] = kTetrahedron[node][k];
            break;
        default:
            break;
    }
}

double CElement::AverageOfGaussValues(const double* values) const
{
    double sum = 0.0;
    for (int i = 0; i < gauss_points_per_direction; ++i) sum += values[i];
    return sum / gauss_points_per_direction;
}

int CElement::GetLocalIndex(int r_index, int s_index, int t_index) const
{
    // Quadrilateral node of the signs of r and s: [sign r + 1][sign s + 1].
    static const int kQuadNode[3][3] = {{2, 5, 1}, {6, 8, 4}, {3, 7, 0}};
    if (element_type_ != MshElemType::QUAD && element_type_ != MshElemType::HEX)
    {
        std::cerr << "CElement::GetLocalIndex invalid mesh element type given" << std::endl;
        return -1;
    }
    const int n = gauss_points_per_direction;
    const int q = kQuadNode[SignOf(GaussLegendrePoint(n, r_index)) + 1]
                           [SignOf(GaussLegendrePoint(n, s_index)) + 1];
    if (element_type_ == MshElemType::QUAD) return q;
    const int t = SignOf(GaussLegendrePoint(n, t_index));
    if (q < 4) return t > 0 ? q : (t < 0 ? q + 4 : q + 16);  // corners, vertical-edge middles
    if (q < 8 && t != 0) return t > 0 ? q + 4 : q + 8;       // middles of the two faces
    return -1;
}

void CElement::FaceIntegration(double* values)
{
    RequireLoadedNodes(0, "FaceIntegration");
    const bool quadratic = interpolation_order == 2;
    node_count = quadratic ? all_node_count : corner_node_count;
    if (quadratic && element_type_ == MshElemType::QUAD)
        shape_function_quadratic = QuadShapeSerendipity8;
    const ShapeFunction shape = quadratic ? shape_function_quadratic : shape_function_linear;
    double* N = quadratic ? shape_quadratic.data() : shape_linear.data();
    const double A = mesh_element->ComputeMeasure();
    for (int j = 0; j < node_count; ++j) node_work_buffer[j] = 0.0;

    const bool handled = element_type_ == MshElemType::LINE || element_type_ == MshElemType::QUAD ||
                         element_type_ == MshElemType::TRI;
    if (!handled) std::cerr << "CElement::FaceIntegration element type not handled" << std::endl;
    const int n = gauss_points_per_direction;
    for (int i = 0; handled && i < gauss_point_count; ++i)
    {
        // Factor: the face's measure over the reference measure, times the weight.
        local_point.fill(0.0);
        double factor = 0.0;
        if (element_type_ == MshElemType::LINE)
        {
            local_point[0] = GaussLegendrePoint(n, i);
            factor = 0.5 * A * GaussLegendreWeight(n, i);
        }
        else if (element_type_ == MshElemType::QUAD)
        {
            local_point[0] = GaussLegendrePoint(n, i / n);
            local_point[1] = GaussLegendrePoint(n, i % n);
            factor = 0.25 * A * GaussLegendreWeight(n, i / n) * GaussLegendreWeight(n, i % n);
        }
        else
        {
            double point[3];
            TrianglePoint3(i, point);
            local_point[0] = point[0];
            local_point[1] = point[1];
            factor = 2.0 * A * point[2];
        }
        shape(N, local_point.data());
        // s = sum_k N_k v_k; buffer_j += factor s N_j
        double s = 0.0;
        for (int k = 0; k < node_count; ++k) s += N[k] * values[k];
        for (int j = 0; j < node_count; ++j) node_work_buffer[j] += factor * s * N[j];
    }
    for (int j = 0; j < node_count; ++j) values[j] = node_work_buffer[j];
}
}  // namespace FiniteElement
