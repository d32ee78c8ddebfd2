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
// under geo_name and becomes the geometry object; one that is not there ends
// the run (exit code 1) after a message on standard error.
void readGeoTypeAndObject(GeoInfo& info, KeywordFile& file, std::string& name,
                          const GEOLIB::GEOObjects& geo, const std::string& geo_name);
