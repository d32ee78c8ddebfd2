/*
 * Turns the node and element sections of a mesh file into objects that the mesh owns, checking
 * each record before it is appended. Nodes have to be read first, since element records are
 * checked against the nodes the mesh holds by then. Both loops hand the reader the current record
 * before taking tokens from it, and clear it at the end. The code after each call of the reader's
 * Fail relies on that call not returning.
 */
#include "mesh/mesh_records.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "mesh/mesh.h"
#include "mesh/mesh_file_reader.h"

void ReadNodeRecords(MeshFileReader& reader, CFEMesh& mesh, long count, const char* section,
                     bool area_allowed)
{
    mesh.node_list.reserve(mesh.node_list.size() + static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i)
    {
        reader.SetRecord(section, i + 1, count);
        reader.RequireRecord();
        reader.RejectKeywordLine();
        const long position = static_cast<long>(mesh.node_list.size());
        const long number = reader.Integer(0, "the node number");
        // Numbering goes on from the nodes already in the mesh: with 5 nodes present, the first
        // record here must carry number 5.
        if (number != position)
            reader.Fail("node number " + std::to_string(number) + " stands at position " +
                        std::to_string(position) + "; node numbers run 0, 1, 2, ... in file order");
        auto node = std::make_unique<Mesh_Group::CNode>(
            number, reader.Number(1, "x"), reader.Number(2, "y"), reader.Number(3, "z"));
        std::size_t used = 4;
        if (area_allowed && reader.TokenCount() > 4 &&
            reader.Token(4).find("$AREA") != std::string_view::npos)
        {
            // The node is not in the list yet, so the area table grows to position + 1. With areas
            // given for nodes 0 and 3 only, entries 1 and 2 hold -1.
            mesh.SetNodePatchArea(static_cast<std::size_t>(position),
                                  reader.Number(5, "the $AREA value"));
            used = 6;
        }
        if (reader.TokenCount() > used)
            reader.Fail("unexpected text \"" + reader.TokenText(used) + "\" after the node record");
        mesh.node_list.push_back(std::move(node));
    }
    reader.ClearRecord();
}

void ReadElementRecords(MeshFileReader& reader, CFEMesh& mesh, long count, int format,
                        const char* section, bool track_figures)
{
    mesh.element_list.reserve(mesh.element_list.size() + static_cast<std::size_t>(count));
    const long node_total = static_cast<long>(mesh.node_list.size());
    // The numbers seen: 0 to count - 1 (the usual ones) in a bit table, any
    // other in a set.
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    std::unordered_set<long> other_numbers;
    for (long i = 0; i < count; ++i)
    {
        reader.SetRecord(section, i + 1, count);
        auto element = std::make_unique<Mesh_Group::CElem>(i);
        element->ReadRecord(reader, format);
        if (element->index < 0)
            reader.Fail("the element number " + std::to_string(element->index) + " is negative");
        const long number = element->index;
        bool repeated = false;
        // The sign was checked above, so the cast is valid. With count = 3, the numbers 0, 2 and 7
        // are accepted: 0 and 2 use the table, 7 the set.
        if (number < count)
        {
            repeated = seen[static_cast<std::size_t>(number)];
            seen[static_cast<std::size_t>(number)] = true;
        }
        else
            repeated = !other_numbers.insert(number).second;
        if (repeated)
            reader.Fail("element " + std::to_string(element->index) + " is given twice");
        for (long n : element->node_indices)
            if (n < 0 || n >= node_total)
                reader.Fail("node number " + std::to_string(n) + " does not exist (the mesh has " +
                            std::to_string(node_total) + " nodes)");
        if (track_figures)
        {
            // The type is that of the last element read, while the other two are running maxima.
            // The group figure is the largest index here, not that index plus one.
            mesh.element_type = static_cast<int>(element->type);
            mesh.max_material_groups = std::max(mesh.max_material_groups, element->material_group);
            mesh.max_element_dim = std::max<int>(mesh.max_element_dim, element->dimension);
        }
        mesh.element_list.push_back(std::move(element));
    }
    reader.ClearRecord();
}
