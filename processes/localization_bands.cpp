// The localisation bands of a STRONG_DISCONTINUITY model: once elements
// localise, bands start at the localised elements with exactly one face on
// the domain boundary and grow from element to element across faces,
// following the localised neighbours, each taking the candidate angle that
// continues the band best. A localised element that no band reaches loses
// its flag. Each crossed element keeps its band segment (entry and exit
// point) for the element routines.
#include <algorithm>
#include <cmath>

#include "control/base/messages.h"
#include "fem/deformation_element.h"
#include "mesh/mesh.h"
#include "mesh/node.h"
#include "processes/deformation_process.h"

namespace process
{
namespace
{
// A face on the domain boundary: no element of the same dimension behind
// it (an empty slot counts as boundary).
bool IsBoundaryFace(const Mesh_Group::CElem& element, int face)
{
    const Mesh_Group::CElem* neighbour =
        face < static_cast<int>(element.neighbors.size()) ? element.neighbors[face] : nullptr;
    return !neighbour || neighbour->dimension != element.dimension;
}

// The position of an element in the mesh element list.
long ElementPosition(const CFEMesh& mesh, const Mesh_Group::CElem* element)
{
    const long guess = element->index;
    if (guess >= 0 && guess < static_cast<long>(mesh.element_list.size()) &&
        mesh.element_list[guess].get() == element)
        return guess;
    for (std::size_t e = 0; e < mesh.element_list.size(); ++e)
        if (mesh.element_list[e].get() == element) return static_cast<long>(e);
    return -1;
}

void ClearLocalization(ElementStressRecord& record)
{
    record.localized = false;
    record.band_angles.clear();
}

// A new zeroed band segment with its entry point.
Math_Group::Matrix& NewSegment(ElementStressRecord& record, const double* entry)
{
    record.band_points = std::make_unique<Math_Group::Matrix>(3, 2);
    for (int r = 0; r < 3; ++r) record.band_points->At(r, 0) = entry[r];
    return *record.band_points;
}
}  // namespace

void CNQProcessDeformation::TrackLocalizationBands()
{
    // The localisation test of every active element; the localised ones are
    // the candidate seeds until bands exist.
    std::vector<long> localized;
    int count = 0;
    for (std::size_t e = 0; e < mesh->element_list.size(); ++e)
    {
        Mesh_Group::CElem& element = *mesh->element_list[e];
        if (!element.mark || !fem_vec->TestStrainLocalization(element)) continue;
        ++count;
        if (!localization_seeded) localized.push_back(static_cast<long>(e));
    }
    if (count == 0 && !localization_seeded) return;

    // Seeds: localised elements with exactly one face on the boundary; the
    // band enters at that face's midpoint with the angle across it.
    if (count > 0 && !localization_seeded)
    {
        for (long e : localized)
        {
            Mesh_Group::CElem& element = *mesh->element_list[e];
            ElementStressRecord& record = RecordOf(e);
            int boundary_faces = 0, face = -1;
            for (int f = 0; f < element.face_count; ++f)
                if (IsBoundaryFace(element, f))
                {
                    ++boundary_faces;
                    face = f;
                }
            if (boundary_faces != 1 || record.band_angles.size() < 2)
            {
                ClearLocalization(record);
                continue;
            }
            LoadVecElement(element);
            int local[kMaxFaceNodes];
            element.GetElementFaceNodes(face, local);
            const std::array<double, 3> A = element.nodes[local[0]]->Coordinates();
            const std::array<double, 3> B = element.nodes[local[1]]->Coordinates();
            const double entry[3] = {0.5 * (A[0] + B[0]), 0.5 * (A[1] + B[1]), 0.5 * (A[2] + B[2])};
            Math_Group::Matrix& segment = NewSegment(record, entry);
            // The angle more nearly along the face comes first.
            double tx = B[0] - A[0], ty = B[1] - A[1];
            const double length = std::hypot(tx, ty);
            if (length > 0.0)
            {
                tx /= length;
                ty /= length;
            }
            auto along = [&](double theta)
            { return std::fabs(std::sin(theta) * ty + std::cos(theta) * tx); };
            if (along(record.band_angles[0]) < along(record.band_angles[1]))
                std::swap(record.band_angles[0], record.band_angles[1]);
            double exit_point[3] = {0.0, 0.0, 0.0};
            const int exit_face = fem_vec->IntersectBandWithEdges(face, entry, exit_point);
            for (int r = 0; r < 3; ++r) segment.At(r, 1) = exit_point[r];
            localization_band_tips.push_back({e, 1, exit_face});
            localization_band_elements.push_back(e);
        }
        localization_seeded = true;
    }

    // Every band grows as far as it can.
    for (std::size_t k = 0; k < localization_band_tips.size(); ++k)
        for (long n = PropagateBand(static_cast<int>(k)); n != -1;
             n = PropagateBand(static_cast<int>(k)))
            localization_band_elements.push_back(n);

    // Localised elements off every band lose their flag.
    for (std::size_t e = 0; e < mesh->element_list.size(); ++e)
    {
        if (!mesh->element_list[e]->mark) continue;
        ElementStressRecord& record = RecordOf(e);
        if (record.localized &&
            std::find(localization_band_elements.begin(), localization_band_elements.end(),
                      static_cast<long>(e)) == localization_band_elements.end())
            ClearLocalization(record);
    }
}

int CNQProcessDeformation::PropagateBand(int tip)
{
    LocalizationBandTip& band = localization_band_tips[static_cast<std::size_t>(tip)];
    Mesh_Group::CElem& element = *mesh->element_list[band.element];
    ElementStressRecord& record = RecordOf(static_cast<std::size_t>(band.element));
    if (record.band_angles.empty() || !record.band_points)
        ExitWithError("Error in process::CNQProcessDeformation::PropagateBand: element " +
                      std::to_string(band.element) + " ends a band but has no band segment");
    const double c = std::cos(record.band_angles[0]);
    const double s = std::sin(record.band_angles[0]);
    const double entry[3] = {record.band_points->At(0, 1), record.band_points->At(1, 1),
                             record.band_points->At(2, 1)};

    // The neighbour across the exit face: the boundary, an element already
    // crossed or one not localised stops the band.
    if (band.exit_face < 0 || IsBoundaryFace(element, band.exit_face)) return -1;
    const Mesh_Group::CElem* neighbour = element.neighbors[band.exit_face];
    const long n = ElementPosition(*mesh, neighbour);
    if (n < 0 || std::find(localization_band_elements.begin(), localization_band_elements.end(),
                           n) != localization_band_elements.end())
        return -1;
    ElementStressRecord& next = RecordOf(static_cast<std::size_t>(n));
    if (!next.localized) return -1;

    // The face through which the band enters the neighbour.
    Mesh_Group::CElem& next_element = *mesh->element_list[n];
    LoadVecElement(next_element);
    int entry_face = -1;
    for (int f = 0; f < next_element.face_count && entry_face < 0; ++f)
        if (!IsBoundaryFace(next_element, f) && next_element.neighbors[f] == &element)
            entry_face = f;
    if (entry_face < 0 || next.band_angles.size() < 2)
    {
        ClearLocalization(next);
        return -1;
    }
    // The angle closer to the band's direction comes first.
    auto projection = [&](double theta) { return std::sin(theta) * s + std::cos(theta) * c; };
    if (projection(next.band_angles[1]) > projection(next.band_angles[0]))
        std::swap(next.band_angles[0], next.band_angles[1]);
    Math_Group::Matrix& segment = NewSegment(next, entry);
    double exit_point[3] = {0.0, 0.0, 0.0};
    const int exit_face = fem_vec->IntersectBandWithEdges(entry_face, entry, exit_point);
    for (int r = 0; r < 3; ++r) segment.At(r, 1) = exit_point[r];
    band = {n, 1, exit_face};
    return static_cast<int>(n);
}
}  // namespace process
