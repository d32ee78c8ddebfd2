// GEOObjects: the one container of the GEOLIB geometry store of a run.
//
// It owns named point vectors, polyline vectors and surface vectors, each in
// insertion order. The geometry file reader stores the points, polylines and
// surfaces of a file under one name (the file name, made unique for the
// points). Names are compared exactly; every search runs in insertion order
// and the first equal name wins.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/geo_polyline.h"
#include "geometry/geo_surface.h"
#include "geometry/named_point_vector.h"
#include "geometry/template_vec.h"

namespace GEOLIB
{
using PolylineVec = TemplateVec<Polyline>;
using SurfaceVec = TemplateVec<Surface>;

class GEOObjects
{
public:
    GEOObjects() = default;
    GEOObjects(const GEOObjects&) = delete;
    GEOObjects& operator=(const GEOObjects&) = delete;

    // Makes the name unique among the point vectors (the caller's text
    // becomes the name used) and stores the points with their name map.
    virtual void storePointVec(std::unique_ptr<PointVector> points, std::string& name,
                               std::unique_ptr<NameIdMap> names = nullptr);
    // Appends each point (merging it with an equal one); false when no point
    // vector has the name.
    virtual bool extendPointVec(std::vector<std::unique_ptr<Point>> points,
                                const std::string& name);
    // Refused (false, message) while polylines or surfaces bear the name.
    virtual bool removePointVec(const std::string& name);
    virtual void storeColouredPointVec(std::vector<std::unique_ptr<ColouredPoint>> points,
                                       std::string& name,
                                       const std::array<std::uint8_t, 3>& colour);
    virtual bool removeColouredPointVec(const std::string& name);
    // Drops the polylines of fewer than two points (their names leave the
    // map, the other names follow their polylines); stores nothing when none
    // remains.
    virtual void storePolylineVec(PolylineVec::Objects polylines, const std::string& name,
                                  std::unique_ptr<NameIdMap> names = nullptr);
    virtual bool extendPolylineVec(PolylineVec::Objects polylines, const std::string& name);
    virtual bool dropPolylineVec(const std::string& name);
    virtual void storeSurfaceVec(SurfaceVec::Objects surfaces, const std::string& name,
                                 std::unique_ptr<NameIdMap> names = nullptr);
    virtual bool extendSurfaceVec(SurfaceVec::Objects surfaces, const std::string& name);
    virtual bool dropSurfaceVec(const std::string& name);
    // Surfaces first, then polylines, then points.
    virtual ~GEOObjects() = default;

    // The points of the first point vector of the name; null after the
    // message "GEOObjects::getPointVec() - No entry found with name "<name>"."
    PointVector* getPointVec(const std::string& name) const;
    NamedPointVector* findPointVec(const std::string& name) const;
    // Null, silently, when no polyline vector has the name.
    PolylineVec::Objects* findPolylines(const std::string& name) const;
    PolylineVec* findPolylineVec(const std::string& name) const;
    SurfaceVec* findSurfaceVec(const std::string& name) const;
    // The name of the polyline in the first polyline vector that maps a name
    // to it; false when none does.
    bool findPolylineName(const Polyline* polyline, std::string& name) const;

    // Replaces the name by the first free candidate of name, name-2,
    // name-3, ...; true when the name itself was free.
    bool makeUniquePointVecName(std::string& name) const;
    // A polyline vector or a surface vector bears the name.
    bool pointVecInUse(const std::string& name) const;

    const std::vector<std::unique_ptr<NamedPointVector>>& pointVectors() const { return points_; }

private:
    NamedPointVector* findPointVecSilently(const std::string& name) const;
    bool removeNamedPointVec(const std::string& name);

    std::vector<std::unique_ptr<NamedPointVector>> points_;
    std::vector<std::unique_ptr<PolylineVec>> polylines_;
    std::vector<std::unique_ptr<SurfaceVec>> surfaces_;
};
}  // namespace GEOLIB

// Decimal text of an integer.
std::string intToString(long value);
