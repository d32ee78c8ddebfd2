// Reading a geometry line ("POLYLINE LEFT", "SURFACE TOP", "DOMAIN") of a
// model file into a GeoInfo, with points and polylines resolved in the
// GEOLIB store.
#pragma once

#include <string>

#include "control/base/keyword_file.h"
#include "control/base/names.h"
#include "geometry/geo_objects.h"

// Reads the next data line (ReadCommentedLine); its first word is tested for
// holding "POINT", "POLYLINE", "SURFACE", "VOLUME" and "DOMAIN", each test on
// its own; a match sets the geometry type and reads the next word of the
// line into name. A point or polyline is looked up among the vectors stored
// under geo_name and becomes the geometry object, a surface is looked up in
// the global store; one that is not there, or a word of no geometry type,
// ends the run with a message naming file, line and keyword.
void readGeoTypeAndObject(GeoInfo& info, KeywordFile& file, std::string& name,
                          const GEOLIB::GEOObjects& geo, const std::string& geo_name);
