/*
 * Answers lookups by element type or keyword from one table. Its rows follow the numeric order of
 * MshElemType, so the two must change together: HEX is 3 and sits in row 2.
 */
#include "mesh/element_type.h"

namespace
{
struct TypeEntry
{
    std::string_view name;
    ElementTypeFigures figures;
};

// Indexed by type number - 1: corner nodes, quadratic nodes, edges, faces,
// dimension.
const TypeEntry kTypes[] = {
    {"line", {2, 3, 0, 2, 1}},  {"quad", {4, 9, 4, 4, 2}}, {"hex", {8, 20, 12, 6, 3}},
    {"tri", {3, 6, 3, 3, 2}},   {"tet", {4, 10, 6, 4, 3}}, {"pris", {6, 15, 9, 5, 3}},
    {"pyra", {5, 13, 8, 5, 3}},
};
}  // namespace

const ElementTypeFigures* ElementTypeTable(MshElemType type)
{
    const int number = static_cast<int>(type);
    // INVALID is -1 and would index before the table, so the range is tested before the
    // subtraction.
    if (number < 1 || number > 7) return nullptr;
    return &kTypes[number - 1].figures;
}

MshElemType MshElemTypeFromName(std::string_view name)
{
    for (int i = 0; i < 7; ++i)
        if (name == kTypes[i].name) return static_cast<MshElemType>(i + 1);
    return MshElemType::INVALID;
}

std::string MshElemTypeName(MshElemType type)
{
    const int number = static_cast<int>(type);
    if (number < 1 || number > 7) return std::string();
    return std::string(kTypes[number - 1].name);
}
