// The Gauss-point state of one element of the deformation process: the
// stresses of the last converged step and of the current iteration, the
// history of the element's plasticity or creep model, and the data of a
// localization band that crosses the element.
//
// Stress matrices have ns rows (4 for elements of dimension 1 or 2, 6 for
// dimension 3: xx, yy, zz, xy, xz, yz) and one column per Gauss point. The
// number G of Gauss points is 3 for triangles, 5 for tetrahedra, 6 for
// prisms and b^e for the other types (b points per direction, e the
// element's dimension): the rule of the deformation element.
//
// Binary form (the records of the stress file): every matrix present as
// its entries in storage order, 8-byte little-endian doubles, in the order
// last_stress, stress_level_1, plastic_strain, yield_stress, model_history,
// hardening_history, camclay_history_1, camclay_history_2, band_points, then
// the first band angle (when there are band angles), jump, yield_traction and
// localized as one byte. No sizes are written: a record is read into one
// made for the same element and model.
#pragma once

#include <array>
#include <iosfwd>
#include <memory>
#include <vector>

#include "solvers/dense_matrix.h"

namespace Mesh_Group
{
class CElem;
}

class ElementStressRecord
{
public:
    // The record of the element with b Gauss points per direction, for the
    // solid of its material group; second_level: make stress_level_2 too.
    // A material group without a solid, and a b that gives fewer points than
    // the deformation element integrates the element's type with (a pyramid
    // with b = 1), end the run with a message.
    ElementStressRecord(const Mesh_Group::CElem& element, int points_per_direction,
                        bool second_level);
    ElementStressRecord(const ElementStressRecord&) = delete;
    ElementStressRecord& operator=(const ElementStressRecord&) = delete;

    // flag set: stress_level_2 becomes a copy of stress_level_1 and the
    // current level; otherwise stress_level_1 a copy of stress_level_2 and
    // the current level. Without a second level nothing changes.
    void CopyStressLevel(bool flag);

    // The binary form into os.
    void WriteBinary(std::ostream& os) const;
    // Reads the binary form; false when the stream fails or ends early (the
    // record is then partly read and the caller names the file).
    bool ReadBinary(std::istream& is);
    // Bytes of the binary form.
    long BinarySize() const;

    int StressComponents() const { return components_; }
    int GaussPoints() const { return gauss_points_; }

    // --- Members, in the order of the binary form where written ---
    std::unique_ptr<Math_Group::Matrix> last_stress;     // ns x G
    Math_Group::Matrix* current_stress = nullptr;        // stress_level_1 or _2 (not owned)
    std::unique_ptr<Math_Group::Matrix> stress_level_1;  // ns x G
    std::unique_ptr<Math_Group::Matrix> stress_level_2;  // ns x G, when requested
    // Plasticity models 1 and above: equivalent plastic strain and the
    // yield-state value per Gauss point (G x 1).
    std::unique_ptr<Math_Group::Matrix> plastic_strain;
    std::unique_ptr<Math_Group::Matrix> yield_stress;
    // Cam-clay (model 3): two history values per Gauss point (G x 1).
    std::unique_ptr<Math_Group::Matrix> camclay_history_1;
    std::unique_ptr<Math_Group::Matrix> camclay_history_2;
    // Single yield surface (model 2): (ns - 1) x G; LUBBY2 creep (1000):
    // ns x 1 in its place.
    std::unique_ptr<Math_Group::Matrix> model_history;
    std::unique_ptr<Math_Group::Matrix> hardening_history;  // 7 x G, model 2
    double jump = 0.0;                                      // displacement jump across the band
    double yield_traction = 0.0;                            // of the band, 0 until first computed
    bool localized = false;
    // The two points where the band crosses the element's edges, one per
    // column (set by the band tracing); null until then.
    std::unique_ptr<Math_Group::Matrix> band_points;
    // One entry per element dimension, entry 0 the angle in use; empty until
    // a band is detected.
    std::vector<double> band_angles;

private:
    // The matrices of the binary form in its order, null where absent.
    std::array<Math_Group::Matrix*, 9> WrittenMatrices() const;

    int components_ = 4;
    int gauss_points_ = 0;
};

// sigma_xx + sigma_yy + sigma_zz of the current stress at Gauss point g.
double GaussPointStressTrace(const ElementStressRecord& record, int g);
