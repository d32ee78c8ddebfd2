// The Darcy velocities at the Gauss points of the elements, kept between the
// flow computation and their readers (transport, dispersion, time-step
// control, source terms, output, upwinding).
//
// An element's record is a matrix per phase: 3 rows (x, y, z), one column
// per Gauss point of the element's rule. The two-phase process types
// (MULTI_PHASE_FLOW, PS_GLOBAL, DEFORMATION_H2) also fill a second phase of
// the same shape. Values are per second, as the flow computes them.
//
// Every process adds one set of records, one per mesh element, to
// gp_velocity_store at its creation, so the store holds one set per created
// process; the set of the process created first is the one the flow
// velocities are written to, and the second set (element e at e plus the
// element count) holds the second TWO_PHASE_FLOW process's velocities.
//
// A set keeps the values of all its records in one array per phase; an
// ElementGPVelocity is a small view of one record, taken by value, that
// finds its values through the set at each access (so it stays valid while
// the set exists, also when another record of the set grows).
#pragma once

#include <cassert>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <vector>

class CNQProcess;
namespace Mesh_Group
{
class CElem;
}

// The records of one process, one per element of its mesh, in element order.
class GPVelocitySet
{
public:
    // Columns for the Gauss points of each element's rule: its type, the
    // process's $ELE_GAUSS_POINTS for quadrilaterals and hexahedra; all zero.
    // A second phase when the process, or any process of the list, is of a
    // two-phase type.
    GPVelocitySet(const CNQProcess* owner,
                  const std::vector<std::unique_ptr<Mesh_Group::CElem>>& elements);

    std::size_t size() const { return elements_; }
    bool HasSecondPhase() const { return !second_.empty(); }
    // Gives every record a second phase of zeros, where it has none.
    void AddSecondPhase();
    // Forgets the last record.
    void pop_back();

    // The Gauss points of record e; its values of phase 0 or 1 (null: the
    // set keeps no second phase).
    int Points(std::size_t e) const
    {
        assert(e < elements_);
        return points_.empty() ? uniform_points_ : points_[e];
    }
    double* Values(int phase, std::size_t e)
    {
        std::vector<double>& values = phase == 0 ? first_ : second_;
        return values.empty() ? nullptr : values.data() + Offset(e);
    }
    const double* Values(int phase, std::size_t e) const
    {
        const std::vector<double>& values = phase == 0 ? first_ : second_;
        return values.empty() ? nullptr : values.data() + Offset(e);
    }
    // See ElementGPVelocity::SetGaussPointCount.
    void SetPoints(std::size_t e, int n);
    // The centre velocity of record e: made, zero, on first use; the const
    // form gives zeros until then.
    double* CenterVelocity(std::size_t e);
    const double* CenterVelocity(std::size_t e) const;

private:
    std::size_t Offset(std::size_t e) const
    {
        return offsets_.empty() ? e * 3 * static_cast<std::size_t>(uniform_points_) : offsets_[e];
    }
    // Per-record points, offsets and capacities, made when the records stop
    // being alike (a mixed mesh, or a record whose count changed).
    void MakeRecordTables();

    std::size_t elements_ = 0;
    // While points_ is empty every record holds this many points, and while
    // offsets_ is empty every record's storage is 3 x this many values at
    // 3 e times it.
    int uniform_points_ = 0;
    std::vector<int> points_;
    std::vector<std::size_t> offsets_;
    std::vector<int> capacity_;  // points the storage of each record holds
    std::vector<double> first_, second_;
    std::vector<double> center_;  // 3 per record, when made
};

// One phase of one record: 3 rows by its Gauss points; 0 x 0 for a phase the
// set does not keep.
class PhaseGPVelocity
{
public:
    PhaseGPVelocity() = default;
    PhaseGPVelocity(GPVelocitySet* set, std::size_t e, int phase) : set_(set), e_(e), phase_(phase)
    {
    }

    int Rows() const { return Data() ? 3 : 0; }
    int Cols() const { return Data() ? set_->Points(e_) : 0; }
    int Size() const { return Rows() * Cols(); }
    // Entry (component i, Gauss point k).
    double& At(int i, int k)
    {
        assert(i >= 0 && i < Rows() && k >= 0 && k < Cols());
        return set_->Values(phase_, e_)[i * set_->Points(e_) + k];
    }
    double At(int i, int k) const
    {
        assert(i >= 0 && i < Rows() && k >= 0 && k < Cols());
        return Data()[i * set_->Points(e_) + k];
    }
    void Fill(double x);
    // The 3 x Cols() entries row after row (null: the phase is not kept).
    double* Data() { return set_ ? set_->Values(phase_, e_) : nullptr; }
    const double* Data() const { return set_ ? set_->Values(phase_, e_) : nullptr; }
    // Scientific notation with 12 digits (left set on the stream); each row
    // "| " then every entry and " ", then "| " and an end of line; one more
    // end of line after the last row.
    void Print(std::ostream& os) const;

protected:
    GPVelocitySet* set_ = nullptr;
    std::size_t e_ = 0;
    int phase_ = 0;
};

// The record of one element, itself the matrix of the first phase.
class ElementGPVelocity : public PhaseGPVelocity
{
public:
    ElementGPVelocity(GPVelocitySet& set, std::size_t e)
        : PhaseGPVelocity(&set, e, 0), second_phase_velocity(&set, e, 1)
    {
    }

    // Column i of the first phase; a column outside the record ends the run.
    void GetGPVelocity(int i, double* v) const;
    // Phase code 0 the first phase, 10 the second; any other code copies
    // nothing.
    void GetPhaseGPVelocity(int i, int phase_code, double* v) const;
    // Per component, the mean over the Gauss points of the record.
    void AverageVelocity(double* v) const;
    // The record holds n Gauss points (both phases, where the second
    // exists); the storage grows only when n exceeds it. A changed count
    // zeroes the velocities.
    void SetGaussPointCount(int n) { set_->SetPoints(e_, n); }
    int GaussPointCount() const { return set_->Points(e_); }
    // The velocity at the element centre (two-phase upwinding), 3 values;
    // the Gauss-point columns are not touched by it.
    double* CenterVelocity() { return set_->CenterVelocity(e_); }
    const double* CenterVelocity() const
    {
        return static_cast<const GPVelocitySet*>(set_)->CenterVelocity(e_);
    }

    PhaseGPVelocity second_phase_velocity;
};

// The sets of the created processes, in creation order, seen as one list of
// records; the first process destroyed empties it.
class GPVelocityStore
{
public:
    // One record per element of the list, for the owner (null: no process,
    // quadrilaterals and hexahedra with 3 points per direction).
    void AddSet(const CNQProcess* owner,
                const std::vector<std::unique_ptr<Mesh_Group::CElem>>& elements);
    std::size_t size() const { return records_; }
    bool empty() const { return records_ == 0; }
    void clear();
    // Forgets the last record.
    void pop_back();
    // Gives every record a second phase of zeros, where it has none.
    void AddSecondPhase();
    // Record r of the list; r < size().
    ElementGPVelocity operator[](std::size_t r) const;

    class Iterator
    {
    public:
        Iterator(const GPVelocityStore* store, std::size_t r) : store_(store), r_(r) {}
        ElementGPVelocity operator*() const { return (*store_)[r_]; }
        Iterator& operator++()
        {
            ++r_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return r_ != other.r_; }

    private:
        const GPVelocityStore* store_;
        std::size_t r_;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, records_); }

private:
    std::vector<std::unique_ptr<GPVelocitySet>> sets_;
    std::size_t records_ = 0;
};

extern GPVelocityStore gp_velocity_store;
