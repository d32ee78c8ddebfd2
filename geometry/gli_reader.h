// The reader of the geometry file (.gli) into the GEOLIB store.
//
// Points, polylines and surfaces of the file are stored in the container
// under one name: the file name as given, made unique among the point
// vectors. Surfaces bounded by a closed polyline are split into simple
// polygons and triangulated while they are read.
#pragma once

#include <string>

#include "geometry/geo_objects.h"

namespace GEOLIB
{
// Reads the whole file; progress goes to standard output, problems to
// standard error. A point id that names no point of the point section ends
// the run (exit code 1).
void readGLIFile(const std::string& file_name, GEOObjects& geo);
}  // namespace GEOLIB
