// A polyline of the global geometry store and the segments that join its
// consecutive points.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"
#include "geometry/gli_vertex.h"

// The line between two consecutive polyline points, shared by every polyline
// that joins the same start id to the same end id (in this order). Owned by
// gli_segments.
class CGLSegment
{
public:
    // The segment of gli_segments with this start id and end id; null when
    // there is none (the reversed pair does not match).
    CGLSegment* FindEqual() const;

    CGLVertex* start = nullptr;  // not owned
    CGLVertex* end = nullptr;    // not owned
    // The number of segments in gli_segments once this one was added (the
    // first segment has index 1); -1 before.
    int index = -1;
    long start_id = -1;
    long end_id = -1;
    int mark = -1;
    double epsilon = 0.1;
};

class CGLPolyline
{
public:
    // Takes the next polyline_counter value as id.
    CGLPolyline();

    // Reads the lines of one "#POLYLINE" block (its keyword line read
    // already); returns the position of the line at which it stopped, which
    // the section scanner examines again.
    KeywordFile::Position ReadSection(KeywordFile& file);
    // Reads the points of a point-vector file (x y z a line) as points of
    // this polyline; a warning and no points when it cannot be opened.
    void ReadPointVector(const std::string& file_name);
    // Creates the segments once (polylines of data type 0).
    void buildSegments();

    // The old-style node search (CFEMesh::CollectNodesAlongOldPolyline): per
    // node found, the distance of its projection from the start of the
    // accepting segment, and that segment's index.
    std::vector<double> search_distances;
    std::vector<int> search_segments;
    int id = 0;
    std::string name = "POLYLINE";
    int type = 2;
    // 0: points listed under "$POINTS"; 1: read from a "$POINT_VECTOR" file.
    int data_type = 0;
    int material_group = -1;
    bool segments_built = false;
    std::vector<CGLSegment*> segments;  // owned by gli_segments
    // The search tolerance of node searches along this polyline.
    double epsilon = 0.01;
    // Points of gli_points (data type 0) or of own_points (data type 1).
    std::vector<CGLVertex*> point_vector;
    std::vector<std::unique_ptr<CGLVertex>> own_points;
    // The point ids after "$POINTS", one a line, up to a line holding '#' or
    // '$' (a "$POINT_VECTOR" line is read too); returns where the block ends.
    KeywordFile::Position ReadPointList(KeywordFile& file);
};
