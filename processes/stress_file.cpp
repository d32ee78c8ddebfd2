// The stress file of the deformation process (base path + ".sts"): the
// Gauss-point records of every active element, so that a later run starts
// from the stress state of this one.
//
//   int32 N                 the number of active (marked) elements
//   N times, in mesh order:
//     int32 index           the element's position in the mesh element list
//     the element's record  ElementStressRecord's binary form
//
// Integers are 4 little-endian bytes, doubles 8. No sizes are stored: a run
// reads the file into records of the same shapes (same mesh, solids and
// band state), and the reader checks that the file fits them before it
// changes any.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include "control/base/little_endian.h"
#include "control/base/messages.h"
#include "mesh/mesh.h"
#include "processes/deformation_process.h"

namespace process
{
namespace
{
// The int32 at byte `at` of the buffer (the caller checks the length).
std::int32_t Int32At(const std::string& buffer, std::size_t at)
{
    return Int32FromLittleEndian(reinterpret_cast<const unsigned char*>(buffer.data() + at));
}
}  // namespace

std::string CNQProcessDeformation::StressFilePath() const
{
    return model_base_path + ".sts";
}

void CNQProcessDeformation::WriteStressFile()
{
    const std::string path = StressFilePath();
    std::ofstream os(path, std::ios::binary | std::ios::trunc);
    if (!os)
        ExitWithError("Error in process::CNQProcessDeformation::WriteStressFile: cannot open " +
                      path + " for writing");
    std::int32_t count = 0;
    for (const auto& element : mesh->element_list)
        if (element->mark) ++count;
    WriteLittleEndianInt32(os, count);
    for (std::size_t e = 0; e < mesh->element_list.size(); ++e)
    {
        if (!mesh->element_list[e]->mark) continue;
        ElementStressRecord& record = RecordOf(e);
        WriteLittleEndianInt32(os, static_cast<std::int32_t>(e));
        record.last_stress->Assign(*record.stress_level_1);
        record.WriteBinary(os);
    }
    if (!os)
        ExitWithError("Error in process::CNQProcessDeformation::WriteStressFile: writing " + path +
                      " failed");
}

void CNQProcessDeformation::ReadStressFile()
{
    const std::string path = StressFilePath();
    auto fail = [&path](const std::string& text)
    {
        ExitWithError("Error in process::CNQProcessDeformation::ReadStressFile: " + path + ": " +
                      text);
    };
    std::ifstream is(path, std::ios::binary);
    if (!is) fail("cannot open the stress file ($RELOAD 2 or 3 reads it)");
    const std::string buffer((std::istreambuf_iterator<char>(is)),
                             std::istreambuf_iterator<char>());

    // The active elements, whose records the file must hold in mesh order.
    std::vector<std::size_t> active;
    for (std::size_t e = 0; e < mesh->element_list.size(); ++e)
        if (mesh->element_list[e]->mark) active.push_back(e);
    if (buffer.size() < 4) fail("the file ends before the element count");
    const std::int32_t count = Int32At(buffer, 0);
    if (count < 0 || static_cast<std::size_t>(count) != active.size())
        fail("the file holds " + std::to_string(count) + " element records, the model has " +
             std::to_string(active.size()) + " active elements");
    // Every record checked before any is read.
    std::size_t at = 4;
    for (std::size_t k = 0; k < active.size(); ++k)
    {
        if (buffer.size() < at + 4)
            fail("the file ends before record " + std::to_string(k + 1) + " of " +
                 std::to_string(count));
        const std::int32_t index = Int32At(buffer, at);
        if (index < 0 || static_cast<std::size_t>(index) != active[k])
            fail("record " + std::to_string(k + 1) + " is of element " + std::to_string(index) +
                 ", where active element " + std::to_string(active[k]) + " comes in mesh order");
        const std::size_t size = static_cast<std::size_t>(RecordOf(active[k]).BinarySize());
        if (buffer.size() < at + 4 + size)
            fail("the record of element " + std::to_string(index) + " is shorter than its " +
                 std::to_string(size) + " bytes");
        at += 4 + size;
    }
    if (at != buffer.size())
        fail(std::to_string(buffer.size() - at) + " bytes follow the last record");

    // The records; each level in use becomes the last-step stresses (and the
    // working copy).
    std::istringstream in(buffer);
    in.seekg(4);
    for (std::size_t e : active)
    {
        ElementStressRecord& record = RecordOf(e);
        in.seekg(4, std::ios::cur);
        if (!record.ReadBinary(in)) fail("the record of element " + std::to_string(e) + " failed");
        record.last_stress->Assign(*record.current_stress);
        if (record.stress_level_2) record.stress_level_2->Assign(*record.current_stress);
    }
}
}  // namespace process
