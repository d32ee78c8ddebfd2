/*
 * Sizes the Gauss-point state of one element from its shape and its solid, switches it between two
 * stress levels and moves it to and from a stream. The constructor decides which matrices exist,
 * apart from the band data that arrives later. One ordered list of the written matrices then
 * drives writing, reading and the byte count alike. Since the stream carries no sizes, writer and
 * reader must hold the same set.
 */
#include "fem/element_stress_record.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <string>

#include "control/base/little_endian.h"
#include "control/base/messages.h"
#include "fem/gauss_quadrature.h"
#include "materials/solid_properties.h"
#include "mesh/element.h"

namespace
{
// Gauss points of the record of an element type.
int RecordGaussPoints(MshElemType type, int b, int dimension)
{
    switch (type)
    {
        case MshElemType::TRI:
            return 3;
        case MshElemType::TET:
            return 5;
        case MshElemType::PRIS:
            return 6;
        default:
            // pow returns a floating value that may fall just under the whole number, and a plain
            // cast would then lose a point; b = 3 in two dimensions gives 9.
            return static_cast<int>(std::lround(std::pow(b, dimension)));
    }
}

std::unique_ptr<Math_Group::Matrix> Zeros(int rows, int cols)
{
    return std::make_unique<Math_Group::Matrix>(rows, cols);
}

}  // namespace

ElementStressRecord::ElementStressRecord(const Mesh_Group::CElem& element, int b, bool second_level)
{
    const CSolidProperties* solid = SolidOfGroup(element.material_group);
    if (!solid)
        ExitWithError("Error in ElementStressRecord: element " + std::to_string(element.index) +
                      " has material group " + std::to_string(element.material_group) +
                      ", for which the solid file (.msp) gives no solid; it holds " +
                      std::to_string(solid_properties.size()) + " solids");
    components_ = element.dimension == 3 ? 6 : 4;
    gauss_points_ = RecordGaussPoints(element.type, b, element.dimension);
    // The deformation element integrates with the quadratic rule of the type.
    const int integrated = ElementGaussPointCount(static_cast<int>(element.type), b, 2);
    // The stress matrices get one column per kept point, so a rule with more points would index
    // past the last column. Keeping more points than are integrated is accepted.
    if (gauss_points_ < integrated || gauss_points_ < 1)
        ExitWithError("Error in ElementStressRecord: element " + std::to_string(element.index) +
                      " keeps " + std::to_string(gauss_points_) + " Gauss points with " +
                      std::to_string(b) +
                      " per direction ($ELE_GAUSS_POINTS), but the deformation element "
                      "integrates it with " +
                      std::to_string(integrated));
    const int ns = components_, G = gauss_points_;
    last_stress = Zeros(ns, G);
    stress_level_1 = Zeros(ns, G);
    current_stress = stress_level_1.get();
    if (second_level) stress_level_2 = Zeros(ns, G);
    const int plasticity = solid->plasticity_model;
    if (plasticity >= 1)
    {
        plastic_strain = Zeros(G, 1);
        yield_stress = Zeros(G, 1);
    }
    if (plasticity == 2)
    {
        model_history = Zeros(ns - 1, G);
        hardening_history = Zeros(7, G);
    }
    if (plasticity == 3)
    {
        camclay_history_1 = Zeros(G, 1);
        camclay_history_2 = Zeros(G, 1);
    }
    // LUBBY2 keeps its internal values in place of the model-2 history.
    if (solid->creep_model == 1000) model_history = Zeros(ns, 1);
}

// Repeating a call with the same flag overwrites the current level with the other one, discarding
// what was computed in it since.
void ElementStressRecord::CopyStressLevel(bool flag)
{
    if (!stress_level_2) return;
    if (flag)
    {
        stress_level_2->Assign(*stress_level_1);
        current_stress = stress_level_2.get();
    }
    else
    {
        stress_level_1->Assign(*stress_level_2);
        current_stress = stress_level_1.get();
    }
}

// This order is the file layout, so a change here makes existing records unreadable.
// stress_level_2 is left out: reading leaves it as it was, even while current_stress points to it.
std::array<Math_Group::Matrix*, 9> ElementStressRecord::WrittenMatrices() const
{
    return {last_stress.get(),       stress_level_1.get(),    plastic_strain.get(),
            yield_stress.get(),      model_history.get(),     hardening_history.get(),
            camclay_history_1.get(), camclay_history_2.get(), band_points.get()};
}

void ElementStressRecord::WriteBinary(std::ostream& os) const
{
    for (const Math_Group::Matrix* m : WrittenMatrices())
        if (m) m->WriteBinary(os);
    if (!band_angles.empty()) WriteLittleEndianDouble(os, band_angles[0]);
    WriteLittleEndianDouble(os, jump);
    WriteLittleEndianDouble(os, yield_traction);
    const char flag = localized ? 1 : 0;
    os.write(&flag, 1);
}

bool ElementStressRecord::ReadBinary(std::istream& is)
{
    // The slots filled in this record decide how many bytes are taken, so band_points and
    // band_angles, which the constructor leaves empty, must already match the written record.
    for (Math_Group::Matrix* m : WrittenMatrices())
        if (m && !m->ReadBinary(is)) return false;
    if (!band_angles.empty() && !ReadLittleEndianDouble(is, band_angles[0])) return false;
    if (!ReadLittleEndianDouble(is, jump) ||
        !ReadLittleEndianDouble(is, yield_traction))
        return false;
    char flag = 0;
    if (!is.read(&flag, 1)) return false;
    localized = flag != 0;
    return true;
}

// Must follow WriteBinary item by item. A triangle with neither plasticity nor creep nor a band
// has two 4 x 3 matrices: 2 * 12 * 8 + 17 = 209 bytes.
long ElementStressRecord::BinarySize() const
{
    long bytes = 0;
    for (const Math_Group::Matrix* m : WrittenMatrices())
        if (m) bytes += 8L * m->Size();
    if (!band_angles.empty()) bytes += 8;
    // jump, yield traction, the localized byte
    return bytes + 8 + 8 + 1;
}

double GaussPointStressTrace(const ElementStressRecord& record, int g)
{
    const Math_Group::Matrix& s = *record.current_stress;
    // Rows 0 to 2 hold the normal stresses in both the 4-row and the 6-row layout, so no case on
    // the dimension is needed.
    return s.At(0, g) + s.At(1, g) + s.At(2, g);
}
