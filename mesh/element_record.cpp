// Element records of the mesh files.
//   format 0 (own format):  number material [-1] type n0 n1 ...
//   format 1 (headerless):  number material type n0 n1 ...
//   format 7 (GMSH 2):      number gmsh-type tag-count tags... n1 n2 ...  (1-based)
#include <cstdint>
#include <string>

#include "mesh/element.h"
#include "mesh/mesh_file_reader.h"

namespace Mesh_Group
{
namespace
{
// GMSH element types kept: 1 line, 2 triangle, 3 quadrilateral,
// 4 tetrahedron, 5 hexahedron, 6 prism, 7 pyramid.
MshElemType TypeOfGmshType(long gmsh_type)
{
    static const MshElemType kTypes[8] = {MshElemType::INVALID, MshElemType::LINE, MshElemType::TRI,
                                          MshElemType::QUAD,    MshElemType::TET,  MshElemType::HEX,
                                          MshElemType::PRIS,    MshElemType::PYRA};
    return gmsh_type >= 1 && gmsh_type <= 7 ? kTypes[gmsh_type] : MshElemType::INVALID;
}
}  // namespace

bool CElem::ReadRecord(MeshFileReader& reader, int format)
{
    reader.RequireRecord();
    reader.RejectKeywordLine();
    std::size_t next = 0;
    MshElemType element_type = MshElemType::INVALID;
    long group = 0;
    long number = 0;
    if (format == 0 || format == 1)
    {
        number = reader.Integer(0, "the element number");
        group = reader.Integer(1, "the material group");
        next = 2;
        if (format == 0 && next < reader.TokenCount() &&
            reader.Token(next).find("-1") != std::string_view::npos)
            ++next;
        if (next >= reader.TokenCount()) reader.Fail("the element type is missing");
        element_type = MshElemTypeFromName(reader.Token(next));
        if (element_type == MshElemType::INVALID)
            reader.Fail("unknown element type \"" + reader.TokenText(next) +
                        "\" (line, quad, hex, tri, tet, pris or pyra)");
        ++next;
    }
    else if (format == 7)
    {
        number = reader.Integer(0, "the element number") - 1;
        element_type = TypeOfGmshType(reader.Integer(1, "the GMSH element type"));
        if (element_type == MshElemType::INVALID)
            return false;  // points, second-order and other types are dropped
        const long tags = reader.Integer(2, "the number of tags");
        if (tags < 0 || static_cast<std::size_t>(tags) + 3 > reader.TokenCount())
            reader.Fail("the tag count " + std::to_string(tags) +
                        " does not fit the record's length");
        // The second tag (the elementary entity) is the material group.
        group = tags >= 2 ? reader.Integer(4, "the second tag") : 0;
        next = 3 + static_cast<std::size_t>(tags);
    }
    else
        reader.Fail("unknown element record format " + std::to_string(format));

    // Entity numbers are 32 bits (a negative number is refused by the caller).
    if (number < INT32_MIN || number > INT32_MAX)
        reader.Fail("the element number " + std::to_string(number + (format == 7 ? 1 : 0)) +
                    " is outside the range of element numbers (to 2147483647)");
    index = static_cast<int32_t>(number);

    // Group g needs media 0 to g, so g + 1 is an int too.
    if (group < 0 || group >= 0x7fffffffL)
        reader.Fail("the material group " + std::to_string(group) +
                    " is not a valid group number (0 to 2147483646)");
    material_group = static_cast<int>(group);

    setElementProperties(element_type, false);
    const std::size_t given = reader.TokenCount() - next;
    if (given != static_cast<std::size_t>(corner_node_count))
        reader.Fail("a " + MshElemTypeName(element_type) + " element needs " +
                    std::to_string(corner_node_count) + " node numbers, the record holds " +
                    std::to_string(given));
    const long offset = format == 7 ? 1 : 0;
    for (int i = 0; i < corner_node_count; ++i)
    {
        const long number = reader.Integer(next + i, "a node number");
        if (number - offset < INT32_MIN || number - offset > INT32_MAX)
            reader.Fail("the node number " + std::to_string(number) +
                        " is outside the range of node numbers");
        node_indices[i] = static_cast<int32_t>(number - offset);
        // A repeated corner would make it another element (a quadrilateral
        // a triangle) with a vanishing Jacobian.
        for (int k = 0; k < i; ++k)
            if (node_indices[k] == node_indices[i])
                reader.Fail("element " + std::to_string(index) + ": node " +
                            std::to_string(node_indices[i] + offset) + " is given twice");
    }

    neighbors.assign(face_count, nullptr);
    return true;
}
}  // namespace Mesh_Group
