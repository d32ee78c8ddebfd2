// The global geometry store: the points, polylines, surfaces and volumes of
// the model's geometry file in five global lists, with their lookups, their
// reader and the surface polygon set-up.
//
// The lists own their objects; surfaces, volumes and the mesh queries keep
// plain pointers into them, so the lists are cleared together (GEOClearAll)
// or right before they are read again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry/gli_body.h"
#include "geometry/gli_polyline.h"
#include "geometry/gli_surface.h"
#include "geometry/gli_vertex.h"

extern std::vector<std::unique_ptr<CGLVertex>> gli_points;
extern std::vector<std::unique_ptr<CGLPolyline>> gli_polylines;
extern std::vector<std::unique_ptr<Surface>> gli_surfaces;
extern std::vector<std::unique_ptr<CGLBody>> gli_bodies;
extern std::vector<std::unique_ptr<CGLSegment>> gli_segments;

// Id counters of polylines (-1 at start, raised before use) and surfaces (0
// at start, raised after use); never reset, so a second reading of a file
// continues the numbering.
extern int polyline_counter;
extern int surface_counter;

// The box of all points (GEOVertexBoundingBox).
extern double gli_bbox_min_x, gli_bbox_max_x;
extern double gli_bbox_min_y, gli_bbox_max_y;
extern double gli_bbox_min_z, gli_bbox_max_z;

// Reads base_name + ".gli": points, polylines, surfaces, volumes (each
// section reader opens the file anew and clears its list first), then the
// surface set-up (segments, chain order, orientations, polygons).
void GEOReadGliFile(const std::string& base_name);
void GEOReadAllVertices(const std::string& base_name);
// "stream error GEOReadPolylines " on standard error for a missing file.
void GEOReadPolylines(const std::string& base_name);
void GEOReadAllSurfaces(const std::string& base_name);
void GEOReadAllBodies(const std::string& base_name);

// For every surface with polylines: the segments of its polylines (data type
// 0), their chain order and orientations.
void GEOSurfacePolylineSetup();

void GEOClearVertices();
// Also deletes every segment.
void GEOClearPolylines();
void GEOClearSurfaces();
void GEOClearBodies();
void GEOClearAll();

// The first object of the name; null when there is none.
CGLPolyline* GEOPolylineByName(const std::string& name);
Surface* GEOSurfaceByName(const std::string& name);
CGLBody* GEOBodyByName(const std::string& name);
// The first point with the id; null for a negative id or none.
CGLVertex* GEOVertexById(long id);

// The axis-aligned box of gli_points into the gli_bbox globals (+1e19 and
// -1e19 without points).
void GEOVertexBoundingBox();
