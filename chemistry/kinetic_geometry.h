// The geometry entries of the kinetic input ($SWITCH_OFF_GEOMETRY,
// $NO_REACTIONS, $INTERFACIAL_AREA): a type and a name, with the index of a
// point or polyline resolved when the entry is read, and the mesh nodes of
// an entry at the configuration.
#pragma once

#include <string>
#include <vector>

#include "control/base/keyword_file.h"

namespace GEOLIB
{
class GEOObjects;
}
class CFEMesh;

// A reader's own message about a missing point or polyline of an entry.
using MissingGeometryText = std::string (*)(const std::string& type, const std::string& name);

// The index of an entry being read: a type holding "POINT" is looked up
// among the points stored under geo_name, one holding "POLYLINE" among the
// polylines; -1 for other types. A point or polyline that is not there ends
// the run: the reader's own message on standard error, then the scan's
// error naming file, line and keyword.
long ReadKineticGeometryIndex(const BlockScan& scan, const std::string& type,
                              const std::string& name, const GEOLIB::GEOObjects& geo,
                              const std::string& geo_name, MissingGeometryText point_missing,
                              MissingGeometryText polyline_missing);

// The lines "type name" of a geometry list, each appended to types, names
// and (ReadKineticGeometryIndex) indices.
void ReadKineticGeometryList(BlockScan& scan, const GEOLIB::GEOObjects& geo,
                             const std::string& geo_name, MissingGeometryText point_missing,
                             MissingGeometryText polyline_missing, std::vector<std::string>& types,
                             std::vector<std::string>& names, std::vector<long>& indices);

// Appends the mesh nodes of one entry of type "POINT" (the node nearest to
// point `index`), "POLYLINE" (the nodes along polyline `index`, found with
// the tolerance of the global-store polyline of that name) or "SURFACE"
// (the nodes on the surface of that name) and returns true; false for any
// other type. A point or polyline set missing under geo_name, or an index
// outside it, ends the run naming the operation, the keyword and the
// geometry; a surface that does not exist is skipped with a warning.
bool CollectKineticGeometryNodes(CFEMesh& mesh, const std::string& type, const std::string& name,
                                 long index, const GEOLIB::GEOObjects& geo,
                                 const std::string& geo_name, const char* operation,
                                 const char* keyword, std::vector<long>& nodes);
