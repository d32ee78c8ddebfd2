/*
 * Resolves the geometry entries of the kinetic input in two stages. While a block is read, a point
 * or polyline name becomes an index into the geometry stored under geo_name, and a missing one
 * ends the run there. At the configuration, CollectKineticGeometryNodes takes type, name and index
 * again and appends the matching mesh nodes. Surfaces carry no index and are looked up by name
 * only in the second stage, where a missing one merely gives a warning.
 */
#include "chemistry/kinetic_geometry.h"

#include <iostream>

#include "conditions/polyline_node_distances.h"
#include "control/base/messages.h"
#include "geometry/geo_objects.h"
#include "geometry/gli_store.h"
#include "mesh/mesh.h"

long ReadKineticGeometryIndex(const BlockScan& scan, const std::string& type,
                              const std::string& name, const GEOLIB::GEOObjects& geo,
                              const std::string& geo_name, MissingGeometryText point_missing,
                              MissingGeometryText polyline_missing)
{
    std::size_t index = 0;
    if (type.find("POINT") != std::string::npos)
    {
        const GEOLIB::NamedPointVector* points = geo.findPointVec(geo_name);
        // The set itself may be missing, so it is tested before the search. The failure ends the
        // run, so the initial index 0 is not handed back for an unknown name.
        if (!points || !points->FindElementIndexByName(name, index))
        {
            std::cerr << point_missing(type, name) << std::endl;
            scan.Fail("point \"" + name + "\" is not in the geometry " + geo_name);
        }
    }
    else if (type.find("POLYLINE") != std::string::npos)
    {
        const GEOLIB::PolylineVec* polylines = geo.findPolylineVec(geo_name);
        if (!polylines || !polylines->FindElementIndexByName(name, index))
        {
            std::cerr << polyline_missing(type, name) << std::endl;
            scan.Fail("polyline \"" + name + "\" is not in the geometry " + geo_name);
        }
    }
    else
        return -1;
    return static_cast<long>(index);
}

void ReadKineticGeometryList(BlockScan& scan, const GEOLIB::GEOObjects& geo,
                             const std::string& geo_name, MissingGeometryText point_missing,
                             MissingGeometryText polyline_missing, std::vector<std::string>& types,
                             std::vector<std::string>& names, std::vector<long>& indices)
{
    std::string data;
    while (scan.CommentFreeDataLine(data))
    {
        std::string type, name;
        scan.Values(data).ReadAll(type, name);
        // The three lists grow together, so entry i of types, names and indices describes the same
        // line; an entry that is neither point nor polyline still takes its place with -1.
        indices.push_back(ReadKineticGeometryIndex(scan, type, name, geo, geo_name, point_missing,
                                                   polyline_missing));
        types.push_back(type);
        names.push_back(name);
    }
}

namespace
{
// Does not return, which lets the callers use the set and the index right after their checks.
[[noreturn]] void MissingGeometry(const char* operation, const char* keyword,
                                  const std::string& what, const std::string& name, long index,
                                  const std::string& geo_name)
{
    ExitWithError(std::string("Error in ") + operation + ": " + keyword + ": " + what + " \"" +
                  name + "\" (number " + std::to_string(index) + ") is not in the geometry " +
                  geo_name);
}
}  // namespace

// The answer tells whether the type is known, not whether nodes were found. Nodes are appended
// without a check for duplicates, so a node shared by two entries appears twice.
bool CollectKineticGeometryNodes(CFEMesh& mesh, const std::string& type, const std::string& name,
                                 long index, const GEOLIB::GEOObjects& geo,
                                 const std::string& geo_name, const char* operation,
                                 const char* keyword, std::vector<long>& nodes)
{
    if (type == "POINT")
    {
        const GEOLIB::NamedPointVector* points = geo.findPointVec(geo_name);
        // With 3 points the indices 0 to 2 pass, while 3 or the -1 of an unresolved entry ends the
        // run.
        if (!points || index < 0 || static_cast<std::size_t>(index) >= points->getVector().size())
            MissingGeometry(operation, keyword, "point", name, index, geo_name);
        const long node = mesh.FindNearestNode(*points->getVector()[index]);
        // A negative answer means that no node was found; the entry then adds nothing but still
        // counts as handled.
        if (node >= 0)
            nodes.push_back(node);
        return true;
    }
    if (type == "POLYLINE")
    {
        GEOLIB::PolylineVec::Objects* polylines = geo.findPolylines(geo_name);
        if (!polylines || index < 0 || static_cast<std::size_t>(index) >= polylines->size())
            MissingGeometry(operation, keyword, "polyline", name, index, geo_name);
        // The tolerance of the polyline of that name in the global store
        // (the mesh's own when that store lacks it): the mesh keeps the
        // first answer per polyline for every later caller.
        const CGLPolyline* gli = GEOPolylineByName(name);
        // The search delivers unsigned ids in a list of its own; the insertion converts them to
        // long and keeps the nodes of earlier entries.
        std::vector<std::size_t> ids;
        NodesOnPolylineWithin(mesh, *(*polylines)[index],
                              gli ? gli->epsilon : mesh.GetGeometricTolerance(), ids, nullptr);
        nodes.insert(nodes.end(), ids.begin(), ids.end());
        return true;
    }
    if (type == "SURFACE")
    {
        // The index is not used here, because the reading gives -1 for a surface.
        const Surface* surface = GEOSurfaceByName(name);
        if (!surface)
        {
            std::cerr << "Warning in " << operation << ": " << keyword << ": surface \"" << name
                      << "\" does not exist; the entry is skipped" << std::endl;
            // True although nothing was added: the type is known, and false would tell the caller
            // otherwise.
            return true;
        }
        std::vector<long> on_surface;
        mesh.CollectNodesOnSurface(*surface, on_surface);
        nodes.insert(nodes.end(), on_surface.begin(), on_surface.end());
        return true;
    }
    // Types such as "DOMAIN" end up here and are left to the caller.
    return false;
}
