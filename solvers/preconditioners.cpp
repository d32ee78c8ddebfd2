#include "solvers/preconditioners.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "control/base/messages.h"
#include "solvers/solver_settings.h"
#include "solvers/storage_checks.h"
#include "solvers/storage_columns.h"
#include "solvers/storage_dense.h"
#include "solvers/storage_rows.h"

namespace
{
// The features that the digits of solver_precond_code switch on.
struct PreconditionerDigits
{
    bool scaling;        // units digit
    bool residual_form;  // tens digit
    bool factorisation;  // hundreds digit
};

PreconditionerDigits Digits()
{
    const int code = solver_precond_code;
    return {code % 10 != 0, (code % 100) / 10 != 0, (code % 1000) / 100 != 0};
}

// The saved start vectors of the residual form, one per storage-model
// family; they live from mode 0 to mode 1 of a solve.
std::vector<double> dense_start;
std::vector<double> rows_start;
std::vector<double> columns_start;
std::vector<double> jagged_start;

// The dense LU factor of model 1 (rows of L with reciprocal diagonal, unit
// upper U above it), built at the first mode 2 or 3 of a solve, freed in mode 1.
std::vector<double> dense_factor;
int32_t dense_factor_dimension = -1;

// b = b - A x, x0 = x, x = 0: the solve computes the correction from a zero start.
void BeginResidualForm(std::vector<double>& start, double* x, double* b, int32_t n,
                       const char* name)
{
    std::vector<double> residual;
    ResizeChecked(residual, static_cast<std::size_t>(n), name, 0.0);
    MXResiduum(x, b, residual.data());
    start.assign(x, x + n);
    for (int32_t i = 0; i < n; ++i)
    {
        b[i] = residual[i];
        x[i] = 0.0;
    }
}

// x += x0; nothing when no start vector of this dimension was saved.
void EndResidualForm(std::vector<double>& start, double* x, int32_t n)
{
    if (start.size() == static_cast<std::size_t>(n))
        for (int32_t i = 0; i < n; ++i) x[i] += start[i];
    std::vector<double>().swap(start);
}

// The identity: out = in.
void KeepVector(double* out, const double* in, int32_t n)
{
    if (out != in) std::copy(in, in + n, out);
}

// The frame shared by every model: mode 0 the residual form, then the
// model's row scaling; mode 1 releases the model's factor, then adds the
// start vector back; modes 2 and 3 apply the model's factorisation (or its
// transpose), the identity without the hundreds digit.
template <class Scale, class Solve, class Release>
void RunPreconditioner(int mode, double* out, double* in, int32_t n, const char* name,
                       std::vector<double>& start, Scale scale, Solve solve, Release release)
{
    const PreconditionerDigits digits = Digits();
    switch (mode)
    {
        case 0:
            if (digits.residual_form) BeginResidualForm(start, out, in, n, name);
            if (digits.scaling) scale(in);
            break;
        case 1:
            if (digits.factorisation) release();
            if (digits.residual_form) EndResidualForm(start, out, n);
            break;
        case 2:
        case 3:
            if (digits.factorisation)
                solve(out, in, mode == 3);
            else
                KeepVector(out, in, n);
            break;
        default:
            break;
    }
}

[[noreturn]] void DiagonalNearZero(long row, double value, bool blank_line)
{
    MsgText("!!! Equation system: Line: ");
    MsgLong(row);
    MsgText(" Value: ");
    MsgDouble(value, 0, 0);
    if (blank_line) MsgLine("");
    MsgLine("!!! Diagonal near zero! Disable diagonal preconditioner!");
    ExitFatal();
}

bool UsableDiagonal(double d)
{
    return std::fabs(d) > DBL_MIN;
}

// Crout's method on a copy of the model-1 matrix: A = L U, L lower with its
// diagonal, U unit upper; step k gives column k of U and row k of L, and the
// diagonal of L is kept as its reciprocal.
void FactoriseDense(const M1Matrix& m)
{
    const int32_t n = m.dimension;
    const std::size_t size = static_cast<std::size_t>(n);
    ResizeChecked(dense_factor, size * size, "M1Vorkond", 0.0);
    std::copy(m.data.begin(), m.data.begin() + size * size, dense_factor.begin());
    double* a = dense_factor.data();
    for (std::size_t k = 0; k < size; ++k)
    {
        // U(i,k) = (A(i,k) - sum_{p<i} L(i,p) U(p,k)) / L(i,i)
        for (std::size_t i = 0; i < k; ++i)
        {
            double s = a[i * size + k];
            for (std::size_t p = 0; p < i; ++p) s -= a[i * size + p] * a[p * size + k];
            a[i * size + k] = s * a[i * size + i];
        }
        // L(k,j) = A(k,j) - sum_{p<j} L(k,p) U(p,j), j <= k
        for (std::size_t j = 0; j <= k; ++j)
        {
            double s = a[k * size + j];
            for (std::size_t p = 0; p < j; ++p) s -= a[k * size + p] * a[p * size + j];
            a[k * size + j] = s;
        }
        if (a[k * size + k] == 0.0)
        {
            MsgError("M1Vorkond: zero pivot in row " + std::to_string(k) +
                     " of the LU factorisation -> Abbruch!");
            ExitFatal();
        }
        a[k * size + k] = 1.0 / a[k * size + k];
    }
    dense_factor_dimension = n;
}

// Mode 2: L y = in, U out = y; mode 3: U^T y = in, L^T out = y.
void SolveDense(double* out, const double* in, bool transposed)
{
    const std::size_t n = static_cast<std::size_t>(dense_factor_dimension);
    const double* a = dense_factor.data();
    for (std::size_t i = 0; i < n; ++i)
    {
        double s = in[i];
        for (std::size_t p = 0; p < i; ++p)
            s -= (transposed ? a[p * n + i] : a[i * n + p]) * out[p];
        out[i] = transposed ? s : s * a[i * n + i];
    }
    for (std::size_t i = n; i-- > 0;)
    {
        double s = out[i];
        for (std::size_t j = i + 1; j < n; ++j)
            s -= (transposed ? a[j * n + i] : a[i * n + j]) * out[j];
        out[i] = transposed ? s * a[i * n + i] : s;
    }
}

// Incomplete factorisation of a model-3/4 matrix on its stored pattern,
// A ~ (I + L) D (I + U), kept in the factor slots and the reciprocal pivots.
void FactoriseColumns(M34Matrix& m)
{
    const int32_t n = m.dimension;
    const int32_t slots = m.slots;
    const bool asymmetric = m.asymmetric != 0;
    const int32_t u_slot = m.factor_slot;  // U(r, c); model 3 also L(c, r)
    const int32_t l_slot = asymmetric ? SLOT_LOWER_FACTOR : m.factor_slot;
    // The largest magnitude of each row sets its pivot floor.
    std::vector<double> row_max;
    ResizeChecked(row_max, static_cast<std::size_t>(n), "M34Vorkond", 0.0);
    M34RowMaxima(m, row_max.data());
    for (int32_t c = 0; c < n; ++c)
    {
        const int32_t* rows_c = m.columns.Index(c);
        double* vc = m.columns.Value(c);
        const int32_t count_c = m.columns.count[c];
        // tU(r,c) = A(r,c) - sum_{w<r} tU(w,c) L(r,w),
        // tL(c,r) = A(c,r) - sum_{w<r} tL(w,c) U(w,r), over the rows w common
        // to columns r and c.
        for (int32_t e = 0; e < count_c; ++e)
        {
            const int32_t r = rows_c[e];
            double t_upper = vc[e * slots + SLOT_UPPER];
            double t_lower = asymmetric ? vc[e * slots + SLOT_LOWER] : 0.0;
            const int32_t* rows_r = m.columns.Index(r);
            const double* vr = m.columns.Value(r);
            const int32_t count_r = m.columns.count[r];
            int32_t a = 0;
            int32_t b = 0;
            while (a < count_r && b < e)
            {
                if (rows_r[a] < rows_c[b])
                    ++a;
                else if (rows_r[a] > rows_c[b])
                    ++b;
                else
                {
                    t_upper -= vc[b * slots + u_slot] * vr[a * slots + l_slot];
                    if (asymmetric)
                        t_lower -= vc[b * slots + SLOT_LOWER_FACTOR] * vr[a * slots + u_slot];
                    ++a;
                    ++b;
                }
            }
            vc[e * slots + u_slot] = t_upper;
            if (asymmetric) vc[e * slots + SLOT_LOWER_FACTOR] = t_lower;
        }
        // D(c) = A(c,c) - sum_r tU(r,c) L(c,r), with U = tU / D(r), L = tL / D(r)
        double pivot = m.diagonal[c];
        for (int32_t e = 0; e < count_c; ++e)
        {
            const double reciprocal = m.reciprocal_pivots[rows_c[e]];
            const double t_upper = vc[e * slots + u_slot];
            vc[e * slots + u_slot] = t_upper * reciprocal;
            if (asymmetric) vc[e * slots + SLOT_LOWER_FACTOR] *= reciprocal;
            pivot -= t_upper * vc[e * slots + l_slot];
        }
        // A pivot too small against its row's largest magnitude is replaced
        // by that floor with its sign (+ for 0).
        const double floor = row_max[c] > 0.0 ? DBL_EPSILON * row_max[c] : DBL_EPSILON;
        if (std::fabs(pivot) < floor) pivot = pivot < 0.0 ? -floor : floor;
        m.reciprocal_pivots[c] = 1.0 / pivot;
    }
    m.factor_state = FACTOR_VALID;
}

// Mode 2: out = (I + U)^-1 D^-1 (I + L)^-1 in; mode 3 the transpose.
void SolveColumns(const M34Matrix& m, double* out, const double* in, bool transposed)
{
    const int32_t n = m.dimension;
    const int32_t slots = m.slots;
    const int32_t u_slot = m.factor_slot;
    const int32_t l_slot = m.asymmetric ? SLOT_LOWER_FACTOR : m.factor_slot;
    const int32_t forward_slot = transposed ? u_slot : l_slot;
    const int32_t backward_slot = transposed ? l_slot : u_slot;
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t* row = m.columns.Index(i);
        const double* v = m.columns.Value(i);
        double s = in[i];
        for (int32_t e = 0; e < m.columns.count[i]; ++e)
            s -= out[row[e]] * v[e * slots + forward_slot];
        out[i] = s;
    }
    for (int32_t i = 0; i < n; ++i) out[i] *= m.reciprocal_pivots[i];
    for (int32_t i = n - 1; i >= 1; --i)
    {
        const int32_t* row = m.columns.Index(i);
        const double* v = m.columns.Value(i);
        const double oi = out[i];
        for (int32_t e = 0; e < m.columns.count[i]; ++e)
            out[row[e]] -= oi * v[e * slots + backward_slot];
    }
}

// Models 2, 5 and 6: rows scaled through their stored entries (the diagonal
// is entry 0); model 5 divides its rows by the diagonal, model 2 multiplies
// them by its reciprocal. No factorisation.
void RowModelPreconditioner(int mode, double* out, double* in, const char* name,
                            std::vector<double>& start, bool divide_rows)
{
    CheckVectors(out, in, name);
    M2Matrix& m = CurrentM2(name);
    const int32_t n = m.dimension;
    auto scale = [&m, n, divide_rows](double* b)
    {
        ++m.revision;
        for (int32_t i = 0; i < n; ++i)
        {
            const double d = m.rows.Value(i)[0];
            if (!UsableDiagonal(d)) DiagonalNearZero(i, d, true);
            const double reciprocal = 1.0 / d;
            b[i] *= reciprocal;
            if (divide_rows) continue;
            double* v = m.rows.Value(i);
            for (int32_t k = 0; k < m.rows.count[i]; ++k) v[k] *= reciprocal;
        }
        if (!divide_rows) return;
        for (int32_t j = 0; j < n; ++j)
        {
            double* v = m.rows.Value(j);
            const double dj = v[0];
            for (int32_t k = 0; k < m.rows.count[j]; ++k) v[k] /= dj;
        }
    };
    auto no_factorisation = [n](double* o, const double* i, bool)
    {
        MsgLine("Modell 2: kein ILU-Vorkonditionierer!");
        KeepVector(o, i, n);
    };
    RunPreconditioner(mode, out, in, n, name, start, scale, no_factorisation, [] {});
}
}  // namespace

void M1Vorkond(int mode, double* out, double* in)
{
    CheckVectors(out, in, "M1Vorkond");
    M1Matrix& m = CurrentM1("M1Vorkond");
    const int32_t n = m.dimension;
    auto scale = [&m, n](double* b)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            double* row = m.data.data() + static_cast<std::size_t>(i) * n;
            const double d = row[i];
            if (!UsableDiagonal(d)) DiagonalNearZero(i, d, false);
            const double reciprocal = 1.0 / d;
            b[i] *= reciprocal;
            for (int32_t j = 0; j < n; ++j) row[j] *= reciprocal;
        }
    };
    auto solve = [&m, n](double* o, const double* i, bool transposed)
    {
        if (dense_factor_dimension != n) FactoriseDense(m);
        SolveDense(o, i, transposed);
    };
    auto release = []
    {
        std::vector<double>().swap(dense_factor);
        dense_factor_dimension = -1;
    };
    RunPreconditioner(mode, out, in, n, "M1Vorkond", dense_start, scale, solve, release);
}

void M2Vorkond(int mode, double* out, double* in)
{
    RowModelPreconditioner(mode, out, in, "M2Vorkond", rows_start, false);
}

void M5Precondition(int mode, double* out, double* in)
{
    RowModelPreconditioner(mode, out, in, "M5Precondition", jagged_start, true);
}

void M34Vorkond(int mode, double* out, double* in)
{
    CheckVectors(out, in, "M34Vorkond");
    M34Matrix& m = CurrentM34("M34Vorkond");
    const int32_t n = m.dimension;
    // Row i scaled by 1 / A(i,i) where that diagonal is usable: its diagonal,
    // its upper entries (i, c) and, in model 4, its lower entries (i, r).
    // Other rows stay as they are. Model 3 is not scaled: it keeps one value
    // for A(i, c) and A(c, i), and scaled rows would no longer be symmetric
    // (scaling its upper triangle alone would solve another system).
    auto scale = [&m, n](double* b)
    {
        if (!m.asymmetric) return;
        std::vector<double> factor;
        ResizeChecked(factor, static_cast<std::size_t>(n), "M34Vorkond", 1.0);
        bool scaled = false;
        for (int32_t i = 0; i < n; ++i)
        {
            if (!UsableDiagonal(m.diagonal[i])) continue;
            factor[i] = 1.0 / m.diagonal[i];
            b[i] *= factor[i];
            m.diagonal[i] *= factor[i];
            scaled = true;
        }
        for (int32_t c = 0; c < n; ++c)
        {
            const int32_t* row = m.columns.Index(c);
            double* v = m.columns.Value(c);
            for (int32_t e = 0; e < m.columns.count[c]; ++e)
            {
                v[e * m.slots + SLOT_UPPER] *= factor[row[e]];
                if (m.asymmetric) v[e * m.slots + SLOT_LOWER] *= factor[c];
            }
        }
        if (scaled) m.factor_state = FACTOR_CHANGED;
    };
    auto solve = [&m](double* o, const double* i, bool transposed)
    {
        if (m.factor_state < FACTOR_VALID) FactoriseColumns(m);
        SolveColumns(m, o, i, transposed);
    };
    RunPreconditioner(mode, out, in, n, "M34Vorkond", columns_start, scale, solve, [] {});
}
