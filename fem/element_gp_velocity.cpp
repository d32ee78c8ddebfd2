/*
 * Keeps the velocities at the elements' Gauss points in flat arrays, three components per point,
 * with an optional second phase. A set holds one record per element, found by a fixed stride while
 * the records are alike and through tables of offset, count and capacity once they differ. The
 * store strings the sets together and turns a running record number into a view of one record,
 * through which values are read, averaged or printed. Sets must be added in the order in which the
 * records are numbered.
 */
#include "fem/element_gp_velocity.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "control/base/messages.h"
#include "fem/gauss_quadrature.h"
#include "mesh/element.h"
#include "processes/process.h"
#include "solvers/numerics.h"

GPVelocityStore gp_velocity_store;

namespace
{
// Gauss points of the element's linear rule: quadrilaterals and hexahedra
// take the points per direction of the numerics (at least 1), the other
// types their own rule.
int RuleGaussPoints(const CNQProcess* process, const Mesh_Group::CElem& element)
{
    // These 3 points per direction apply when there is no process or it has no numerics.
    int per_direction = 3;
    if (process && process->numerics) per_direction = process->numerics->gauss_points;
    per_direction = std::max(per_direction, 1);
    return std::max(ElementGaussPointCount(static_cast<int>(element.type), per_direction, 1), 1);
}
}  // namespace

// Lays the records out one after another, all zero. Elements with 8 and 6 points get offsets 0 and
// 24 in an array of 42 values; two elements with 8 points each get no tables, only the common
// count and 48 values. An empty element list counts as alike with 0 points.
GPVelocitySet::GPVelocitySet(const CNQProcess* owner,
                             const std::vector<std::unique_ptr<Mesh_Group::CElem>>& elements)
    : elements_(elements.size())
{
    // Alike records need no tables of their own.
    std::vector<int> points(elements_);
    for (std::size_t e = 0; e < elements_; ++e) points[e] = RuleGaussPoints(owner, *elements[e]);
    const bool alike =
        std::all_of(points.begin(), points.end(), [&](int n) { return n == points.front(); });
    std::size_t values = 0;
    if (alike)
    {
        uniform_points_ = elements_ > 0 ? points.front() : 0;
        values = 3 * elements_ * static_cast<std::size_t>(uniform_points_);
    }
    else
    {
        offsets_.resize(elements_);
        for (std::size_t e = 0; e < elements_; ++e)
        {
            offsets_[e] = values;
            values += 3 * static_cast<std::size_t>(points[e]);
        }
        // Copied before points is moved away on the next line; at first each record's capacity
        // equals its count.
        capacity_ = points;
        points_ = std::move(points);
    }
    first_.assign(values, 0.0);
    // The two-phase processes keep a second phase. The first set serves the
    // flow, also when another process (a deformation process listed first)
    // made it: then it has a second phase whenever a two-phase process runs.
    const auto two_phase = [](const std::unique_ptr<CNQProcess>& p)
    { return IsTwoPhaseVelocityCode(p->type_code); };
    // Without an owner no second phase is made here; AddSecondPhase can still add it.
    if (owner && (IsTwoPhaseVelocityCode(owner->type_code) ||
                  std::any_of(process_list.begin(), process_list.end(), two_phase)))
        second_.assign(values, 0.0);
}

void GPVelocitySet::AddSecondPhase()
{
    // An existing second phase keeps its values; a new one has the size of the first, because both
    // phases share the offsets.
    if (second_.empty()) second_.assign(first_.size(), 0.0);
}

// Drops the last record only from the count and from the tables, if there are any. The velocity
// arrays keep their length, so the offsets of the other records hold.
void GPVelocitySet::pop_back()
{
    if (elements_ == 0) return;
    --elements_;
    if (!points_.empty())
    {
        points_.pop_back();
        offsets_.pop_back();
        capacity_.pop_back();
    }
}

// Writes the common layout out as tables so that single records can then differ. No velocities
// move: each offset equals the stride times the record number.
void GPVelocitySet::MakeRecordTables()
{
    if (!points_.empty()) return;
    const std::size_t stride = 3 * static_cast<std::size_t>(uniform_points_);
    points_.assign(elements_, uniform_points_);
    capacity_.assign(elements_, uniform_points_);
    offsets_.resize(elements_);
    for (std::size_t e = 0; e < elements_; ++e) offsets_[e] = e * stride;
}

// Without a change of count, or for n below 1, the record keeps its values; otherwise it is
// zeroed. Going from 4 points to 8 takes 24 new values at the end, and going back to 4 stays
// there, as the capacity remains 8.
void GPVelocitySet::SetPoints(std::size_t e, int n)
{
    if (n < 1 || n == Points(e)) return;
    MakeRecordTables();
    const std::size_t values = 3 * static_cast<std::size_t>(n);
    if (n > capacity_[e])
    {
        // New storage at the end of the phases' arrays; the old stays unused.
        offsets_[e] = first_.size();
        capacity_[e] = n;
        // Both phases must grow together to keep sharing offsets. Growth can move the arrays, so
        // pointers taken into them earlier are no longer valid.
        first_.resize(first_.size() + values);
        if (!second_.empty()) second_.resize(first_.size());
    }
    points_[e] = n;
    std::fill_n(first_.begin() + static_cast<std::ptrdiff_t>(offsets_[e]), values, 0.0);
    if (!second_.empty())
        std::fill_n(second_.begin() + static_cast<std::ptrdiff_t>(offsets_[e]), values, 0.0);
}

double* GPVelocitySet::CenterVelocity(std::size_t e)
{
    // The centre velocities are allocated for all records at the first writable access.
    if (center_.empty()) center_.assign(3 * elements_, 0.0);
    return center_.data() + 3 * e;
}

const double* GPVelocitySet::CenterVelocity(std::size_t e) const
{
    // Reading before any such access yields zeros and allocates nothing.
    static const double zero[3] = {0.0, 0.0, 0.0};
    return center_.empty() ? zero : center_.data() + 3 * e;
}

void PhaseGPVelocity::Fill(double x)
{
    // A null Data() means there is nothing to fill, and the call does nothing.
    if (double* values = Data()) std::fill_n(values, Size(), x);
}

void PhaseGPVelocity::Print(std::ostream& os) const
{
    // The scientific format and the precision stay set on the caller's stream afterwards.
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.precision(12);
    for (int i = 0; i < Rows(); ++i)
    {
        os << "| ";
        for (int j = 0; j < Cols(); ++j) os << At(i, j) << " ";
        os << "| " << '\n';
    }
    os << '\n';
}

namespace
{
void CopyColumn(const PhaseGPVelocity& m, int i, double* v, const char* caller)
{
    // Columns are Gauss points and rows are components. The check also catches a phase without
    // points, where any index is outside.
    if (i < 0 || i >= m.Cols())
        ExitWithError(std::string("Error in ElementGPVelocity::") + caller + ": Gauss point " +
                      std::to_string(i) + " outside the " + std::to_string(m.Cols()) +
                      " points of the record");
    for (int k = 0; k < 3; ++k) v[k] = m.At(k, i);
}
}  // namespace

void ElementGPVelocity::GetGPVelocity(int i, double* v) const
{
    CopyColumn(*this, i, v, "GetGPVelocity");
}

// Code 0 reads this record and 10 the second phase; for other codes v is left untouched.
void ElementGPVelocity::GetPhaseGPVelocity(int i, int phase_code, double* v) const
{
    if (phase_code == 0)
        CopyColumn(*this, i, v, "GetPhaseGPVelocity");
    else if (phase_code == 10)
        CopyColumn(second_phase_velocity, i, v, "GetPhaseGPVelocity");
}

// Plain mean over the points, without quadrature weights; a record without points gives zeros.
void ElementGPVelocity::AverageVelocity(double* v) const
{
    const int n = Cols();
    for (int k = 0; k < Rows(); ++k)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += At(k, i);
        v[k] = n > 0 ? sum / n : 0.0;
    }
}

void GPVelocityStore::AddSet(const CNQProcess* owner,
                             const std::vector<std::unique_ptr<Mesh_Group::CElem>>& elements)
{
    sets_.push_back(std::make_unique<GPVelocitySet>(owner, elements));
    records_ += elements.size();
}

void GPVelocityStore::clear()
{
    sets_.clear();
    records_ = 0;
}

void GPVelocityStore::pop_back()
{
    // Searches from the back for a set that still has records, so the numbers of the remaining
    // records do not change. Emptied sets stay in the list.
    for (auto set = sets_.rbegin(); set != sets_.rend(); ++set)
        if ((*set)->size() > 0)
        {
            (*set)->pop_back();
            --records_;
            return;
        }
}

void GPVelocityStore::AddSecondPhase()
{
    for (const std::unique_ptr<GPVelocitySet>& set : sets_) set->AddSecondPhase();
}

// Record numbers run through the sets in order: with sets of 4 and 3 records, number 5 becomes
// record 1 of the second. Empty sets are passed over, and a number beyond the last record ends the
// run with the number first asked for.
ElementGPVelocity GPVelocityStore::operator[](std::size_t r) const
{
    const std::size_t asked = r;
    for (const std::unique_ptr<GPVelocitySet>& set : sets_)
    {
        if (r < set->size()) return ElementGPVelocity(*set, r);
        r -= set->size();
    }
    ExitWithError("Error in GPVelocityStore: record " + std::to_string(asked) + " outside the " +
                  std::to_string(records_) + " Gauss-point velocity records");
}
