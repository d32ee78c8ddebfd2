/*
 * Turns one geometry line into a type, a name and, for points and polylines, an object pointer in
 * the GeoInfo. The first word passes through a row of separate tests, and a matching block reads
 * the name and does its own lookup. Failures go through file.Fail, which ends the run, so the code
 * after it relies on a found object.
 */
#include "geometry/geo_type_reader.h"

#include <iostream>
#include <sstream>

#include "control/base/messages.h"
#include "geometry/gli_file_support.h"
#include "geometry/gli_store.h"

void readGeoTypeAndObject(GeoInfo& info, KeywordFile& file, std::string& name,
                          const GEOLIB::GEOObjects& geo, const std::string& geo_name)
{
    std::istringstream line(ReadCommentedLine(file));
    std::string word;
    line >> word;
    auto next_name = [&line, &name]()
    {
        // Extraction at the end of the line leaves the string untouched, so without the clear a
        // bare "DOMAIN" would keep the caller's old name.
        name.clear();
        line >> name;
    };

    if (Holds(word, "POINT"))
    {
        next_name();
        const GEOLIB::NamedPointVector* points = geo.findPointVec(geo_name);
        // A missing point vector and a missing point name both end as null and share the failure
        // below.
        GEOLIB::Point* point = points ? points->FindElementByName(name) : nullptr;
        if (!point)
        {
            std::cerr << "ERROR in GeoIO::GeoIO : point name \"" << name << "\" not found!"
                      << std::endl;
            file.Fail("$GEO_TYPE", "POINT \"" + name + "\" is not in the geometry");
        }
        info.SetGeomType(GEO_POINT);
        info.SetGeomObject(point);
    }
    if (Holds(word, "POLYLINE"))
    {
        info.SetGeomType(GEO_POLYLINE);
        next_name();
        const GEOLIB::PolylineVec* polylines = geo.findPolylineVec(geo_name);
        GEOLIB::Polyline* polyline = polylines ? polylines->FindElementByName(name) : nullptr;
        if (!polyline)
        {
            std::cerr << "error in COutput::Read: polyline name \"" << name << "\" not found!"
                      << std::endl;
            file.Fail("$GEO_TYPE", "POLYLINE \"" + name + "\" is not in the geometry");
        }
        info.SetGeomObject(polyline);
    }
    if (Holds(word, "SURFACE"))
    {
        info.SetGeomType(GEO_SURFACE);
        next_name();
        // Only the presence of the surface is checked; no object is set in info.
        if (!GEOSurfaceByName(name))
            file.Fail("$GEO_TYPE", "SURFACE \"" + name + "\" is not in the geometry");
    }
    if (Holds(word, "VOLUME"))
    {
        info.SetGeomType(GEO_VOLUME);
        next_name();
    }
    if (Holds(word, "DOMAIN"))
    {
        info.SetGeomType(GEO_DOMAIN);
        next_name();
    }
    if (!Holds(word, "POINT") && !Holds(word, "POLYLINE") && !Holds(word, "SURFACE") &&
        !Holds(word, "VOLUME") && !Holds(word, "DOMAIN"))
        file.Fail("$GEO_TYPE",
                  "\"" + word + "\" is no geometry type (POINT, POLYLINE, SURFACE, VOLUME, DOMAIN)");
}
