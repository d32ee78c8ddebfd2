// A surface of the global geometry store: bounded by polylines (turned into
// one closed polygon after reading), given by the triangles of a TIN file,
// or a cylinder around an axis.
//
// The type selects how the mesh maps the surface onto nodes: 0 polygon in
// space, 1 TIN, 2 no nodes, 3 polygon in the x-y plane, 4 along the first
// polyline, 100 cylinder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"
#include "geometry/gli_polyline.h"
#include "geometry/gli_vertex.h"

struct TINTriangle
{
    int id = 0;
    double x[3] = {0.0, 0.0, 0.0};
    double y[3] = {0.0, 0.0, 0.0};
    double z[3] = {0.0, 0.0, 0.0};
};

// The triangles of one TIN file.
struct SurfaceTIN
{
    std::string name;  // the file name up to its first '.'
    std::vector<TINTriangle> triangles;
};

class Surface
{
public:
    // Takes the surface_counter value as id, then raises the counter.
    Surface();

    // Red, green and blue, each (int)(256 r) with r uniform in [0, 1).
    void SetRandomColour();
    // Reads the lines of one "#SURFACE" block (its keyword line read
    // already); returns the position of the line at which it stopped.
    KeywordFile::Position Read(KeywordFile& file);
    // Reads the triangles of a TIN file: "id x1 y1 z1 x2 y2 z2 x3 y3 z3" a
    // line.
    void ReadTIN(const std::string& file_name);

    // Puts the polylines into chain order, each joined at an end point to the
    // one before it. Polylines that cannot be joined are reported and kept
    // at the end of the list.
    void OrderPolylines();
    // Appends 1 (forwards along the chain) or -1 (backwards) per polyline.
    void ComputePolylineOrientations();
    // Rebuilds polygon_points from the oriented polylines (type 100 keeps
    // its axis points).
    void BuildPolygonPointList();

    int id = 0;
    std::string name;
    int type = -1;
    std::string type_name = "POLYLINE";
    std::string data_name = "DOMAIN";
    // Tolerance of the node queries (an area for the polygon tests, a
    // distance for the TIN and cylinder tests).
    double epsilon = 1e-5;
    int material_group = -1;
    double cylinder_radius = 0.0;
    int colour[3] = {0, 0, 0};
    std::unique_ptr<SurfaceTIN> tin;
    // The polygon (not owned points); for type 100 the two axis points.
    std::vector<CGLVertex*> polygon_points;
    std::vector<CGLPolyline*> polylines;  // not owned
    std::vector<int> orientations;
};
