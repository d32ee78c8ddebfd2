/*
 * Recognises GMSH text meshes and loads them into a CFEMesh in one forward pass. ReadMeshFile
 * checks the format section, then needs $Nodes ahead of $Elements, because element records name
 * nodes by file number and NodeNumbers, filled from the node section, turns those numbers into
 * list positions. Reading stops at $EndElements. Malformed input goes to reader.Fail, and the
 * statements after such calls rely on it not returning.
 */
#include "mesh/gmsh_interface.h"

#include <algorithm>
#include <iostream>
#include <numeric>
#include <vector>

#include "control/base/keyword_file.h"
#include "mesh/mesh.h"
#include "mesh/mesh_file_reader.h"

namespace GMSHInterface
{
bool isGMSHMeshFile(const std::string& path)
{
    KeywordFile file(path);
    if (!file.IsOpen())
    {
        std::cerr << "GMSHInterface::isGMSHMeshFile could not open file " << path << std::endl;
        return false;
    }
    std::string token;
    if (!file.NextWord(token) || token.find("$MeshFormat") == std::string::npos) return false;
    // The first GetLine takes what is left of the $MeshFormat line, so that the second one gets
    // the version line.
    std::string rest, version;
    file.GetLine(rest);
    file.GetLine(version);
    std::cerr << "found GMSH mesh file version: " << version << std::endl;
    return true;
}

namespace
{
// GMSH node numbers in file order and the lookup of a number's position.
class NodeNumbers
{
public:
    void Add(long number)
    {
        // An equal neighbour clears the flag too, so 1, 2, 2 goes through the sort in Finish,
        // which finds the duplicate.
        if (!numbers_.empty() && number <= numbers_.back()) ascending_ = false;
        numbers_.push_back(number);
    }

    // Prepares the lookup; returns a number that occurs twice, or -1.
    long Finish()
    {
        // Strictly ascending numbers hold no duplicate and are searched directly, so order_ stays
        // empty.
        if (ascending_) return -1;
        order_.resize(numbers_.size());
        std::iota(order_.begin(), order_.end(), 0L);
        // Sorts positions rather than numbers, which keeps the file order intact: 30, 10, 20 gives
        // order_ 1, 2, 0. Equal numbers end up side by side for the loop below.
        std::stable_sort(order_.begin(), order_.end(),
                         [this](long a, long b) { return numbers_[a] < numbers_[b]; });
        for (std::size_t i = 1; i < order_.size(); ++i)
            if (numbers_[order_[i]] == numbers_[order_[i - 1]]) return numbers_[order_[i]];
        return -1;
    }

    // Position of the node with this number; -1 when there is none.
    long PositionOf(long number) const
    {
        // For numbers out of order this depends on Finish having run; with order_ still empty each
        // lookup would give -1.
        if (ascending_)
        {
            auto it = std::lower_bound(numbers_.begin(), numbers_.end(), number);
            return it != numbers_.end() && *it == number ? static_cast<long>(it - numbers_.begin())
                                                         : -1;
        }
        // With 30, 10, 20 and order_ 1, 2, 0, a search for 20 stops at the second entry and
        // returns position 2.
        auto it =
            std::lower_bound(order_.begin(), order_.end(), number,
                             [this](long position, long n) { return numbers_[position] < n; });
        return it != order_.end() && numbers_[*it] == number ? *it : -1;
    }

private:
    std::vector<long> numbers_;
    std::vector<long> order_;  // positions sorted by number, when not ascending
    bool ascending_ = true;
};

bool IsToken(const MeshFileReader& reader, const char* text)
{
    return reader.TokenCount() > 0 && reader.Token(0) == text;
}

// Called once the announced number of records has been read, so a surplus record turns up here in
// place of the end line and its first token is quoted in the message.
void RequireEndLine(MeshFileReader& reader, const char* end, const char* section)
{
    if (!reader.NextRecord()) reader.Fail(std::string("the file ends before the ") + end + " line");
    if (!IsToken(reader, end))
        reader.Fail(std::string("\"") + reader.TokenText(0) + "\" stands where " + end +
                    " was expected (the " + section + " section holds more records than its " +
                    "count announces)");
}

void ReadFormatSection(MeshFileReader& reader)
{
    reader.RequireRecord();
    if (!IsToken(reader, "$MeshFormat")) reader.Fail("the first line is not \"$MeshFormat\"");
    if (!reader.NextRecord()) reader.Fail("the file ends before the GMSH version line");
    const double version = reader.Number(0, "the GMSH format version");
    // Versions 2.0 and 2.2 pass; 3.0 and 4.1 are refused.
    if (version < 2.0 || version >= 3.0)
        reader.Fail("GMSH format version " + reader.TokenText(0) +
                    " is not supported: write the mesh in version 2 (gmsh -format msh2)");
    if (reader.Integer(1, "the GMSH file type") != 0)
        reader.Fail("binary GMSH mesh files are not supported: write the mesh as text");
    RequireEndLine(reader, "$EndMeshFormat", "$MeshFormat");
}

void ReadNodeSection(MeshFileReader& reader, CFEMesh& mesh, NodeNumbers& numbers)
{
    reader.RequireRecord();
    const long count = reader.Count(0, "the node count");
    mesh.node_list.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i)
    {
        reader.SetRecord("$Nodes", i + 1, count);
        reader.RequireRecord();
        reader.RejectKeywordLine();
        if (reader.TokenCount() != 4)
            reader.Fail("a node record holds a number and three coordinates");
        // File numbers may have gaps: 10, 20, 30 become nodes 0, 1, 2, and only NodeNumbers
        // remembers the originals.
        numbers.Add(reader.Integer(0, "the node number"));
        // Nodes are numbered by position; elements are translated below.
        mesh.node_list.push_back(std::make_unique<Mesh_Group::CNode>(
            i, reader.Number(1, "x"), reader.Number(2, "y"), reader.Number(3, "z")));
    }
    reader.ClearRecord();
    RequireEndLine(reader, "$EndNodes", "$Nodes");
    // Must follow the last Add and precede the first PositionOf, as it builds the sorted order the
    // lookup uses.
    const long twice = numbers.Finish();
    if (twice >= 0)
        reader.Fail("node number " + std::to_string(twice) + " occurs twice in the $Nodes section");
}

void ReadElementSection(MeshFileReader& reader, CFEMesh& mesh, const NodeNumbers& numbers)
{
    reader.RequireRecord();
    const long count = reader.Count(0, "the element count");
    mesh.element_list.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i)
    {
        reader.SetRecord("$Elements", i + 1, count);
        auto element = std::make_unique<Mesh_Group::CElem>(i);
        // A dropped element type still uses up one of the count records but adds nothing to the
        // list.
        if (!element->ReadRecord(reader, 7)) continue;
        for (int32_t& node : element->node_indices)
        {
            // ReadRecord has already taken 1 off each node number, so it is added back before the
            // lookup: file number 20 arrives as 19.
            const long gmsh_number = static_cast<long>(node) + 1;
            const long position = numbers.PositionOf(gmsh_number);
            node = static_cast<int32_t>(position);
            if (position < 0)
                reader.Fail("node " + std::to_string(gmsh_number) +
                            " is not in the $Nodes section");
        }
        // Replaces the file's number, so that index equals the list position even after dropped
        // records: a triangle following a point gets 0.
        element->index = static_cast<long>(mesh.element_list.size());
        mesh.element_list.push_back(std::move(element));
    }
    reader.ClearRecord();
    RequireEndLine(reader, "$EndElements", "$Elements");
}

// Skips a section the reader does not use ($PhysicalNames, $Periodic, ...).
void SkipSection(MeshFileReader& reader)
{
    // The caller has checked the leading '$', which is cut off here: $Periodic ends at
    // $EndPeriodic.
    const std::string end = "$End" + reader.TokenText(0).substr(1);
    std::string line;
    // Works on raw lines, since the section's content need not look like mesh records. The end
    // keyword may be indented and may have text after it.
    while (reader.GetLine(line))
    {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, end.size(), end) == 0) return;
    }
    reader.Fail("the file ends before the " + end + " line");
}
}  // namespace

void ReadMeshFile(const std::string& path, CFEMesh& mesh)
{
    MeshFileReader reader(path);
    if (!reader.IsOpen()) reader.Fail("the file cannot be opened");
    ReadFormatSection(reader);

    NodeNumbers numbers;
    bool nodes_read = false;
    while (reader.NextRecord())
    {
        if (IsToken(reader, "$Nodes"))
        {
            // ReadNodeSection numbers from 0 each time, so a second section would repeat node
            // indices.
            if (nodes_read) reader.Fail("a second $Nodes section");
            ReadNodeSection(reader, mesh, numbers);
            nodes_read = true;
        }
        else if (IsToken(reader, "$Elements"))
        {
            if (!nodes_read) reader.Fail("the $Elements section comes before the $Nodes section");
            ReadElementSection(reader, mesh, numbers);
            return;
        }
        else if (reader.Token(0).front() == '$')
            SkipSection(reader);
        else
            reader.Fail("\"" + reader.TokenText(0) + "\" stands outside any section");
    }
    // Reached when the records run out first; a file with nodes alone is therefore refused.
    reader.Fail("the file ends before its $Elements section");
}
}  // namespace GMSHInterface
