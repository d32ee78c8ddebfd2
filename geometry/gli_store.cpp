/*
 * Keeps the geometry of the model in global lists and fills them from one .gli file. The reading
 * order follows the references: a surface looks up its polylines by name and cylinder axis points
 * by id, so points and polylines must be in their lists before the surfaces are read. Only after
 * that are the polylines of each surface cut into segments, chained and turned into a polygon. The
 * lookups hand out plain pointers that stay valid until the list concerned is cleared.
 */
#include "geometry/gli_store.h"

#include <iostream>

#include "control/base/keyword_file.h"
#include "geometry/gli_file_support.h"

std::vector<std::unique_ptr<CGLVertex>> gli_points;
std::vector<std::unique_ptr<CGLPolyline>> gli_polylines;
std::vector<std::unique_ptr<Surface>> gli_surfaces;
std::vector<std::unique_ptr<CGLBody>> gli_bodies;
std::vector<std::unique_ptr<CGLSegment>> gli_segments;

int polyline_counter = -1;
int surface_counter = 0;

double gli_bbox_min_x = 1e19, gli_bbox_max_x = -1e19;
double gli_bbox_min_y = 1e19, gli_bbox_max_y = -1e19;
double gli_bbox_min_z = 1e19, gli_bbox_max_z = -1e19;

namespace
{
// Runs read_block for every line of the file that holds the keyword (the
// geometry file has no end mark); the scan goes on where it returns.
template <typename ReadBlock>
void ScanSections(KeywordFile& file, const char* keyword, ReadBlock read_block)
{
    ReadBlocks(file, {keyword, nullptr, nullptr}, [&] { return read_block(file); });
}

// A linear search with an exact comparison, so among objects of the same name the one read first
// wins. The pointer survives later growth of the list, because the list moves its unique_ptr
// elements and not the objects.
template <typename T>
T* FindByName(const std::vector<std::unique_ptr<T>>& list, const std::string& name)
{
    for (const auto& object : list)
        if (object->name == name) return object.get();
    return nullptr;
}
}  // namespace

void GEOReadGliFile(const std::string& base_name)
{
    // Each list is emptied just before its own reader runs, so a file that cannot be opened leaves
    // all of them empty instead of keeping the old model.
    GEOClearVertices();
    GEOReadAllVertices(base_name);
    GEOClearPolylines();
    GEOReadPolylines(base_name);
    GEOClearSurfaces();
    GEOReadAllSurfaces(base_name);
    GEOClearBodies();
    GEOReadAllBodies(base_name);
    // Has to come before the polygons: BuildPolygonPointList walks the segments and orientations
    // that are set here.
    GEOSurfacePolylineSetup();
    for (auto& surface : gli_surfaces) surface->BuildPolygonPointList();
}

void GEOReadAllVertices(const std::string& base_name)
{
    KeywordFile file(base_name + ".gli", "GEOReadGliFile");
    if (!file.IsOpen()) return;
    std::string line;
    while (file.GetLine(line))
        if (Holds(line, "#POINTS"))
        {
            ReadGliPointSection(file);
            return;  // only the first section counts
        }
}

void GEOReadPolylines(const std::string& base_name)
{
    KeywordFile file(base_name + ".gli", "GEOReadGliFile");
    if (!file.IsOpen())
    {
        std::cerr << "stream error GEOReadPolylines " << std::endl;
        return;
    }
    ScanSections(file, "#POLYLINE",
                 [](KeywordFile& f)
                 {
                     auto polyline = std::make_unique<CGLPolyline>();
                     KeywordFile::Position stop = polyline->ReadSection(f);
                     // The object joins the list only when its section has been read, so a lookup
                     // by name during the reading finds earlier polylines only.
                     gli_polylines.push_back(std::move(polyline));
                     return stop;
                 });
}

void GEOReadAllSurfaces(const std::string& base_name)
{
    KeywordFile file(base_name + ".gli", "GEOReadGliFile");
    if (!file.IsOpen()) return;
    ScanSections(file, "#SURFACE",
                 [](KeywordFile& f)
                 {
                     auto surface = std::make_unique<Surface>();
                     surface->SetRandomColour();
                     KeywordFile::Position stop = surface->Read(f);
                     gli_surfaces.push_back(std::move(surface));
                     return stop;
                 });
}

void GEOReadAllBodies(const std::string& base_name)
{
    KeywordFile file(base_name + ".gli", "GEOReadGliFile");
    if (!file.IsOpen()) return;
    ScanSections(file, "#VOLUME",
                 [](KeywordFile& f)
                 {
                     auto body = std::make_unique<CGLBody>();
                     KeywordFile::Position stop = body->ReadSection(f);
                     gli_bodies.push_back(std::move(body));
                     return stop;
                 });
}

void GEOSurfacePolylineSetup()
{
    for (auto& surface : gli_surfaces)
    {
        // Surfaces given by a TIN or a cylinder axis alone have nothing to chain.
        if (surface->polylines.empty()) continue;
        for (CGLPolyline* polyline : surface->polylines)
            if (polyline->data_type != 1) polyline->buildSegments();
        // Order first: an orientation is found by comparing a polyline with the one before it in
        // the chain.
        surface->OrderPolylines();
        surface->ComputePolylineOrientations();
    }
}

void GEOClearVertices()
{
    gli_points.clear();
}

void GEOClearPolylines()
{
    gli_polylines.clear();
    // Segments go together with the polylines, whose segment lists hold plain pointers.
    gli_segments.clear();
}

void GEOClearSurfaces()
{
    gli_surfaces.clear();
}

void GEOClearBodies()
{
    gli_bodies.clear();
}

void GEOClearAll()
{
    // Objects go before those they point to, points last. The bounding box keeps its old values
    // until it is computed again.
    gli_bodies.clear();
    gli_surfaces.clear();
    gli_polylines.clear();
    gli_segments.clear();
    gli_points.clear();
}

CGLPolyline* GEOPolylineByName(const std::string& name)
{
    return FindByName(gli_polylines, name);
}

Surface* GEOSurfaceByName(const std::string& name)
{
    return FindByName(gli_surfaces, name);
}

CGLBody* GEOBodyByName(const std::string& name)
{
    return FindByName(gli_bodies, name);
}

CGLVertex* GEOVertexById(long id)
{
    // A point has id -1 until a number is read, so such points cannot be found by id.
    if (id < 0) return nullptr;
    for (const auto& point : gli_points)
        if (point->id == id) return point.get();
    return nullptr;
}

void GEOVertexBoundingBox()
{
    // Starts with an inverted box, so that the first point sets both limits: a single point with x
    // = 3 gives 3 as minimum and maximum. This is also why the two tests per axis are independent.
    gli_bbox_min_x = gli_bbox_min_y = gli_bbox_min_z = 1e19;
    gli_bbox_max_x = gli_bbox_max_y = gli_bbox_max_z = -1e19;
    for (const auto& p : gli_points)
    {
        if (gli_bbox_min_x > p->x) gli_bbox_min_x = p->x;
        if (gli_bbox_max_x < p->x) gli_bbox_max_x = p->x;
        if (gli_bbox_min_y > p->y) gli_bbox_min_y = p->y;
        if (gli_bbox_max_y < p->y) gli_bbox_max_y = p->y;
        if (gli_bbox_min_z > p->z) gli_bbox_min_z = p->z;
        if (gli_bbox_max_z < p->z) gli_bbox_max_z = p->z;
    }
}
