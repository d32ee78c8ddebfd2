/*
 * Groups a flat list of value names into x, y, z vectors in one pass, trying the velocity table
 * first and the name endings second. Names taken by a vector are flagged in the layout; the pass
 * skips them and the partner search ignores them, so no list position ends up in two vectors.
 */
#include "output/vector_triples.h"

const VelocityNames vtk_velocity_names[3] = {
    {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1", "NODAL_VELOCITY1"},
    {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2", "NODAL_VELOCITY2"},
    {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z", "GL_NODAL_VELOCITY1"},
};

namespace
{
// name = stem + "_" + axis + an optional digit; false for other names.
bool SplitComponentName(const std::string& name, std::string& stem, char& axis, std::string& digit)
{
    std::size_t end = name.size();
    digit.clear();
    // Only one digit is cut off: DISPLACEMENT_X1 gives stem DISPLACEMENT, axis X and digit 1, but
    // an ending _X12 is refused.
    if (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') digit = name.substr(--end);
    // Fewer than three characters cannot hold a stem, an underscore and an axis; the test also
    // guards the index reads.
    if (end < 3 || name[end - 2] != '_') return false;
    axis = name[end - 1];
    if (axis != 'X' && axis != 'Y' && axis != 'Z') return false;
    stem = name.substr(0, end - 2);
    return true;
}

// The first listed position of the name not taken by a vector yet.
std::size_t FreePosition(const std::vector<std::string>& names, const std::vector<bool>& taken,
                         const std::string& name)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!taken[i] && names[i] == name) return i;
    // The list size stands for "not found".
    return names.size();
}
}  // namespace

NodeValueLayout FindNodeValueVectors(const std::vector<std::string>& names)
{
    NodeValueLayout layout;
    layout.in_vector.assign(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        if (layout.in_vector[i]) continue;
        NodeValueVector vector;
        vector.position = i;
        for (int row = 0; row < 3; ++row)
            if (names[i] == vtk_velocity_names[row].x)
            {
                vector.velocity_row = row;
                vector.components = {vtk_velocity_names[row].x, vtk_velocity_names[row].y,
                                     vtk_velocity_names[row].z};
            }
        std::string stem, digit;
        char axis = 0;
        const bool component = SplitComponentName(names[i], stem, axis, digit);
        if (vector.velocity_row < 0)
        {
            // Only an X name starts a vector, so a Y name listed earlier stays free until its X
            // name comes up.
            if (!component || axis != 'X') continue;
            vector.components = {names[i], stem + "_Y" + digit, stem + "_Z" + digit};
            // Both partners must be free before anything is flagged; otherwise the names remain
            // scalars.
            if (FreePosition(names, layout.in_vector, vector.components[1]) == names.size() ||
                FreePosition(names, layout.in_vector, vector.components[2]) == names.size())
                continue;
        }
        vector.stem_name = component ? stem + digit : names[i];
        layout.in_vector[i] = true;
        for (int k = 1; k < 3; ++k)
        {
            // A partner from the table may be missing and is then passed over. With duplicates,
            // U_X, U_X, U_Y, U_Y, U_Z, U_Z gives two vectors, at positions 0, 2, 4 and 1, 3, 5.
            const std::size_t j = FreePosition(names, layout.in_vector, vector.components[k]);
            if (j < names.size()) layout.in_vector[j] = true;
        }
        layout.vectors.push_back(vector);
    }
    return layout;
}
