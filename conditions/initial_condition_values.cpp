// Writing the values of an initial condition into the node value table of
// its process: on a point, a polyline, a surface or the domain, and from a
// restart file.
#include <cmath>
#include <iostream>

#include "conditions/condition_input.h"
#include "conditions/initial_condition.h"
#include "control/base/messages.h"
#include "control/program_entry.h"
#include "geometry/geo_polyline.h"
#include "geometry/gli_store.h"
#include "mesh/mesh.h"
#include "processes/process.h"

namespace
{
// The vertical coordinate of a node for the gradient: y on meshes whose
// coordinate code ends in 1, z where it ends in 2; false otherwise.
bool VerticalCoordinate(const CFEMesh& mesh, const Mesh_Group::CNode& node, double& z)
{
    // Only the last digit counts: code 21 gives y and code 32 gives z. With any other digit z is
    // set to 0.0, so a caller that ignores the result computes the gradient at height 0.
    switch (mesh.coordinate_code % 10)
    {
        case 1: z = node.y; return true;
        case 2: z = node.z; return true;
        default: z = 0.0; return false;
    }
}
}  // namespace

// A positive slope makes the value grow downwards. With reference depth 10, reference value 5 and
// slope 2, a node at z = 4 gets (10 - 4) * 2 + 5 = 17, and a node at z = 10 gets 5.
double CInitialCondition::GradientValue(double z) const
{
    // (z_ref - z) slope + value at z_ref
    return (gradient_ref_depth - z) * gradient_slope + gradient_ref_value;
}

void CInitialCondition::Set(int column)
{
    const GeometryTypeId type = GetGeomType();
    // The range test relies on the order of the enumeration, with GEO_POINT as the lowest accepted
    // type and GEO_DOMAIN as the highest.
    if (type < GEO_POINT || type > GEO_DOMAIN)
    {
        std::cout << "WARNING: CInitialCondition::Set - invalid geo type" << std::endl;
        return;
    }
    // The process is tested here once for all geometry types. SetPoint, SetPolyline, SetSurface,
    // SetDomain and ReadRestartFile use GetPcs() without a test of their own, so they should be
    // reached through this method.
    if (!GetPcs())
    {
        std::cout << "Warning in CInitialCondition::Set - no process of type "
                  << ProcessTypeName(GetPcsType()) << " for the initial condition" << std::endl;
        return;
    }
    switch (type)
    {
        case GEO_POINT: SetPoint(column); break;
        case GEO_POLYLINE: SetPolyline(column); break;
        case GEO_SURFACE: SetSurface(column); break;
        case GEO_VOLUME: std::cout << "WARNING: CInitialCondition::Set - ToDo" << std::endl; break;
        default: SetDomain(column); break;
    }
}

void CInitialCondition::SetPoint(int column)
{
    const auto* point = static_cast<const GEOLIB::Point*>(GetGeomObject());
    // A point takes only a CONSTANT value. Another distribution, a missing mesh or a missing point
    // all lead to the message at the end.
    if (mesh && point && GetDisType() == CONSTANT)
    {
        // The point need not coincide with a node, since the nearest one takes the value. A
        // negative result means no node, and then nothing is stored.
        const long node = mesh->FindNearestNode(*point);
        if (node >= 0)
            GetPcs()->StoreNodeValue(node, column, geo_node_value);
        return;
    }
    std::cerr << "Error in CInitialCondition::SetPoint - point: "
              << (point ? point->formatText() : geo_name) << " not found" << std::endl;
}

void CInitialCondition::SetPolyline(int column)
{
    if (GetDisType() != CONSTANT)
    {
        std::cout << "Error in CInitialCondition::SetPolyline - dis_type: "
                  << DistributionTypeName(GetDisType()) << " not found" << std::endl;
        return;
    }
    // The cast holds because ReadGeoType stores a polyline object together with the type
    // GEO_POLYLINE, and Set calls this method only for that type.
    const auto* polyline = static_cast<const GEOLIB::Polyline*>(GetGeomObject());
    if (!polyline || !mesh)
    {
        std::cout << "Error in CInitialCondition::SetPolyline - polyline: " << geo_name
                  << " not found" << std::endl;
        return;
    }
    std::vector<long> nodes;
    mesh->CollectNodesOnPolyline(*polyline, nodes);
    for (long node : nodes)
        GetPcs()->StoreNodeValue(node, column, geo_node_value);
}

void CInitialCondition::SetSurface(int column)
{
    const Surface* surface = GEOSurfaceByName(geo_name);
    if (!surface || !mesh)
    {
        std::cout << "Error in CInitialCondition::SetSurface - surface: " << geo_name
                  << " not found" << std::endl;
        return;
    }
    const DistributionTypeId type = GetDisType();
    // Other distributions are turned away before the loop, so a node that is not handled as
    // CONSTANT there is a GRADIENT one.
    if (type != CONSTANT && type != GRADIENT)
    {
        std::cout << "Error in CInitialCondition::SetSurface - dis_type: "
                  << DistributionTypeName(type) << " not found" << std::endl;
        return;
    }
    std::vector<long> nodes;
    mesh->CollectNodesOnSurface(*surface, nodes);
    CNQProcess& process = *GetPcs();
    for (long node : nodes)
    {
        if (type == CONSTANT)
        {
            process.StoreNodeValue(node, column, geo_node_value);
            continue;
        }
        double z = 0.0;
        // VerticalCoordinate stands first in the condition so that it fills z for every node, even
        // after the message has been printed. If the direction is unknown, the value at z = 0 is
        // still stored. The flag belongs to the condition, so a second call for another column
        // does not repeat the message.
        if (!VerticalCoordinate(*mesh, *mesh->node_list[static_cast<std::size_t>(node)], z) &&
            !dimension_reported_)
        {
            std::cout << "Error in CInitialCondition::SetSurface - dis_type: "
                      << DistributionTypeName(type) << "don't know If 2D or 3D" << std::endl;
            dimension_reported_ = true;
        }
        process.StoreNodeValue(node, column, GradientValue(z));
    }
}

void CInitialCondition::SetDomain(int column)
{
    if (!mesh)
    {
        std::cout << "Warning in CInitialCondition::SetDomain - no MSH data" << std::endl;
        return;
    }
    CNQProcess& process = *GetPcs();
    const std::string variable = PrimaryVariableName(GetPrimaryVar());
    const DistributionTypeId type = GetDisType();
    // Material group entries take precedence over the distribution for the whole mesh, which is
    // applied only when there are none.
    if (subdomain_count > 0)
    {
        // The stress expressions are evaluated by the deformation process.
        if (Holds(variable, "STRESS"))
            return;
        // For TYPE_CODE_DEFORMATION_FLOW the choice depends on the variable: displacements set the
        // flag and its other variables do not. TYPE_CODE_DEFORMATION sets it whatever the variable
        // is.
        const bool all_nodes =
            (process.type_code == TYPE_CODE_DEFORMATION_FLOW && Holds(variable, "DISPLACEMENT")) ||
            process.type_code == TYPE_CODE_DEFORMATION;
        std::vector<long> nodes;
        // Entries are applied in file order, so where two groups yield the same node the later
        // entry is stored last. Testing both sizes keeps k inside both lists.
        for (std::size_t k = 0; k < subdomain_ids.size() && k < subdomain_values.size(); ++k)
        {
            mesh->CollectMaterialGroupNodes(subdomain_ids[k], nodes, all_nodes);
            for (long node : nodes)
            {
                double z = 0.0;
                // The result is ignored, so without a known vertical direction z is 0 and no
                // message appears. The height matters only for GRADIENT from the second group on.
                VerticalCoordinate(*mesh, *mesh->node_list[static_cast<std::size_t>(node)], z);
                // GRADIENT: the first group takes its listed value, the
                // others the gradient.
                const double value =
                    type == GRADIENT && k > 0 ? GradientValue(z) : subdomain_values[k];
                process.StoreNodeValue(node, column, value);
            }
        }
        // Nodes outside the listed groups are not written and keep what the column held before.
        return;
    }
    const long all = mesh->NodeCount(true);
    switch (type)
    {
        case CONSTANT:
            // With ground at 12.5 and a depth of 0.3 the stored value is 12.8. This loop covers
            // the corner nodes only, while the other cases here run over the larger range counted
            // by NodeCount(true).
            if (process.GetPcsType() == OVERLAND_FLOW)
            {
                // The value is a water depth above the ground.
                for (long i = 0; i < mesh->corner_node_count; ++i)
                    process.StoreNodeValue(i, column,
                                           mesh->node_list[static_cast<std::size_t>(i)]->z +
                                               geo_node_value);
            }
            else
                for (long i = 0; i < all; ++i)
                    process.StoreNodeValue(i, column, geo_node_value);
            break;
        case GRADIENT:
            for (long i = 0; i < all; ++i)
            {
                double z = 0.0;
                VerticalCoordinate(*mesh, *mesh->node_list[static_cast<std::size_t>(i)], z);
                process.StoreNodeValue(i, column, GradientValue(z));
            }
            break;
        case RESTART: ReadRestartFile(column); break;
        default:
            std::cout << "Error in CInitialCondition::SetDomain - dis_type: "
                      << DistributionTypeName(type) << " not found" << std::endl;
            break;
    }
}

// Layout: two header lines; the count n; n integers; n pairs of words (a
// value name and its unit); then records "node v1 ... vn" to the end of the
// file. Each value of a record is stored in turn, so the last one stays.
void CInitialCondition::ReadRestartFile(int column)
{
    const char* no_file = "Warning in CInitialCondition::SetDomain - no NQR file";
    // The directory and the name are joined as they stand, so model_directory has to end in its
    // own separator.
    KeywordFile file(model_directory + restart_file_name, "CInitialCondition::SetDomain");
    // The empty name is tested separately because the path is then just the model directory, which
    // says nothing about a restart file.
    if (restart_file_name.empty() || !file.IsOpen())
    {
        std::cout << no_file << std::endl;
        distribution_place.Fail("$DIS_TYPE", "cannot open the RESTART file \"" + file.Path() + "\"");
    }
    auto fail = [&](const std::string& text) { file.Fail("", text); };
    std::string word;
    for (int i = 0; i < 2; ++i)
        if (!file.GetLine(word))
            fail("the restart file ends in its two header lines");
    // Stays -1 unless a number is parsed. For n = 2 the loops after the count skip two integers
    // and then two pairs of words, six words in all.
    long n = -1;
    if (!file.NextWord(word) || !ParseLong(word, n) || n < 0)
        fail("\"" + word + "\" is no count of values");
    // n integers, then n pairs of words: read, not used.
    for (int words_per_entry : {1, 2})
        for (long k = 0; k < n; ++k)
            for (int w = 0; w < words_per_entry; ++w)
                if (!file.NextWord(word))
                    fail("the restart file ends before its " + std::to_string(n) +
                         " value names");
    CNQProcess& process = *GetPcs();
    const long node_count = mesh->NodeCount(true);
    // The file may end only between records. Running out of words inside a record is an error.
    while (file.NextWord(word))
    {
        double number = 0.0;
        if (!ParseDouble(word, number))
            fail("\"" + word + "\" is no node number");
        // Written as a negated range so that a NaN, for which both comparisons are false, is
        // rejected too. The test comes before the cast, which cuts off any fraction: in a mesh of
        // 4 nodes 3.7 becomes node 3, while 4 is refused.
        if (!(number >= 0.0 && number < static_cast<double>(node_count)))
            fail("node " + word + " is not in the mesh (" + std::to_string(node_count) +
                 " nodes)");
        const long node = static_cast<long>(number);
        for (long k = 0; k < n; ++k)
        {
            double value = 0.0;
            if (!file.NextWord(word) || !ParseDouble(word, value))
                fail("node " + std::to_string(node) + ": value " + std::to_string(k + 1) + " of " +
                     std::to_string(n) + " is missing or no number");
            // With n = 2 the record "7 1.5 2.5" stores 1.5 and then 2.5 in the same column of node
            // 7. With n = 0 a record is just a node number and nothing is stored.
            process.StoreNodeValue(node, column, value);
        }
    }
}
