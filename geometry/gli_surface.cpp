/*
 * Reads a surface block through a keyword table and later turns the polylines of the surface into
 * one polygon. During reading, names and ids are resolved against the global store at once, so
 * points and polylines must already be there. The polygon is built in three steps that depend on
 * each other: OrderPolylines sorts the polylines into a chain, ComputePolylineOrientations finds
 * the running direction of each, and BuildPolygonPointList collects the points along it. The first
 * two work on segments, which must have been built before.
 */
#include "geometry/gli_surface.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "control/base/messages.h"
#include "geometry/gli_file_support.h"
#include "geometry/gli_store.h"

// A later "$ID" line overwrites this id without moving the counter.
Surface::Surface() : id(surface_counter++) {}

void Surface::SetRandomColour()
{
    // The sum RAND_MAX + 1.0 is formed in double, so it cannot overflow and the quotient stays
    // below 1; the largest result is 255.
    for (int& c : colour) c = static_cast<int>(std::rand() / (RAND_MAX + 1.0) * 256.0);
}

namespace
{
// Reads the four values of a type-100 line: the two axis point ids, the
// radius and the epsilon; the rest of the line is skipped.
void ReadCylinder(KeywordFile& file, Surface& surface)
{
    // A repeated type line starts again, so that the list holds exactly the two axis points.
    surface.polygon_points.clear();
    std::string word;
    for (int k = 0; k < 2; ++k)
    {
        long point_id = -1;
        // The word is kept for the message below; a missing or unreadable id is handled like an id
        // that no point has.
        const bool read = file.NextWord(word) && ParseLong(word, point_id);
        CGLVertex* point = read ? GEOVertexById(point_id) : nullptr;
        if (!point)
        {
            std::cout << "Error in Surface::Read: " << file.Path() << ":" << file.LineNumber()
                      << ": the cylinder axis point \"" << word << "\" of surface \""
                      << surface.name << "\" names no point" << std::endl;
            ExitFatal();
        }
        surface.polygon_points.push_back(point);
    }
    // Radius and epsilon keep their earlier values when no further word follows: 0 and 1e-5 unless
    // set before.
    if (file.NextWord(word)) ReadGliDouble(file, word, "$TYPE 100 radius", surface.cylinder_radius);
    if (file.NextWord(word)) ReadGliDouble(file, word, "$TYPE 100 epsilon", surface.epsilon);
    NextGliLine(file);
}
}  // namespace

namespace
{
void ReadId(Surface& surface, BlockScan& scan)
{
    ReadGliInteger(scan.file, NextGliLineWithoutBlanks(scan.file), "$ID", surface.id);
}
void ReadName(Surface& surface, BlockScan& scan)
{
    surface.name = NextGliLineWithoutBlanks(scan.file);
}
void ReadEpsilon(Surface& surface, BlockScan& scan)
{
    ReadGliDouble(scan.file, NextGliLineWithoutBlanks(scan.file), "$EPSILON", surface.epsilon);
}

// The type line; the later keywords are looked for in it.
void ReadType(Surface& surface, BlockScan& scan)
{
    scan.line = NextGliLineWithoutBlanks(scan.file);
    ReadGliInteger(scan.file, scan.line, "$TYPE", surface.type);
    // The cylinder values are taken from the text after the type line, not from that line.
    if (surface.type == 100) ReadCylinder(scan.file, surface);
}

void ReadTin(Surface& surface, BlockScan& scan)
{
    std::string word;
    if (!scan.file.NextWord(word)) return;
    RemoveBlanks(word);
    // The object must exist before ReadTIN, which appends to its triangles. A second "$TIN"
    // replaces the first one.
    surface.tin = std::make_unique<SurfaceTIN>();
    surface.ReadTIN(ResolveGeometryFileName(scan.file.Path(), word));
    // "top.v1.tin" gives the name "top"; a word without a dot is taken whole.
    surface.tin->name = word.substr(0, word.find('.'));
    // Overrides a "$TYPE" read earlier in the block, while one that comes later replaces this
    // value.
    surface.type = 1;
    surface.type_name = "TIN";
    surface.data_name = word;
}

// The material group line; the later keywords are looked for in it.
void ReadMaterialGroup(Surface& surface, BlockScan& scan)
{
    scan.line = NextGliLine(scan.file);
    ReadGliInteger(scan.file, scan.line, "$MAT_GROUP", surface.material_group);
}

// One name a line; '#' ends the block, '$' the list (that line is the next
// keyword line).
void ReadPolylines(Surface& surface, BlockScan& scan)
{
    std::string line;
    for (;;)
    {
        // Taken before the line is read, so that the position handed on is that of the '#' or '$'
        // line itself and not of the line after it.
        const KeywordFile::Position at = scan.file.Tell();
        if (!scan.file.GetLine(line) || Holds(line, "#"))
        {
            scan.EndBlock(at);
            return;
        }
        if (Holds(line, "$"))
        {
            scan.TestAgain(line, 0, at);
            return;
        }
        RemoveBlanks(line);
        if (line.empty()) continue;
        CGLPolyline* polyline = GEOPolylineByName(line);
        if (!polyline)
        {
            // A surface without its boundary would leave its conditions
            // without nodes.
            std::cout << "Warning in Surface::Read, polyline not found: " << line << std::endl;
            scan.Fail("surface \"" + surface.name + "\": \"" + line +
                      "\" names no polyline of the geometry file");
        }
        // The chain and polygon steps follow each entry without a test, so no null pointer may get
        // into this list.
        surface.polylines.push_back(polyline);
    }
}

// Raw lines. A line holding "$ID", "$NAME" or "$EPSILON" is read by the
// first of them; any other is tested for each of the later keywords in turn,
// "$TYPE" and "$MAT_GROUP" putting the value line they read in its place.
const KeywordTable<Surface> kSurfaceTable{
    {
        {"$ID", ReadId, Match::Anywhere, nullptr, kLastRule},
        {"$NAME", ReadName, Match::Anywhere, nullptr, kLastRule},
        {"$EPSILON", ReadEpsilon, Match::Anywhere, nullptr, kLastRule},
        {"$TYPE", ReadType},
        {"$TIN", ReadTin},
        {"$MAT_GROUP", ReadMaterialGroup},
        {"$POLYLINES", ReadPolylines},
    },
    BlockEnd::Mark,
    KeywordText::Raw,
    KeywordTests::EveryMatch,
};
}  // namespace

KeywordFile::Position Surface::Read(KeywordFile& file)
{
    type_name = "POLYLINE";
    return ScanBlock(*this, file, kSurfaceTable);
}

// Needs tin to be set. Blank lines are skipped; any other line must be a complete triangle.
void Surface::ReadTIN(const std::string& file_name)
{
    KeywordFile file(file_name, "Surface::ReadTIN");
    // A surface without its triangles would give its conditions no nodes.
    if (!file.IsOpen())
        ExitWithError("Error in Surface::ReadTIN: the TIN file " + file_name + " of surface \"" +
                      name + "\" cannot be opened");
    std::string line;
    while (file.GetLine(line))
    {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        TINTriangle t;
        LineValues values(line, &file, "$TIN");
        // The values are stored by coordinate: corner k is (x[k], y[k], z[k]).
        const int read = values.ReadAll(t.id, t.x[0], t.y[0], t.z[0], t.x[1], t.y[1], t.z[1],
                                        t.x[2], t.y[2], t.z[2]);
        if (read < 10)
        file.Fail("$TIN", "a triangle needs an id and nine coordinates");
        tin->triangles.push_back(t);
    }
}

// Builds the chain greedily from the first polyline, which keeps its place. At each step the
// earliest polyline in list order that touches the end of the chain is taken. With A from 1 to 2,
// B from 3 to 4 and C from 3 to 2, the result is A, C, B: C meets A at 2, then B meets the first
// point of C at 3.
void Surface::OrderPolylines()
{
    if (polylines.empty() || polylines.front()->data_type == 1) return;
    // -1 stands for a polyline without segments; the absolute value keeps real ids from colliding
    // with it.
    auto first_point = [](const CGLPolyline* p)
    { return p->segments.empty() ? -1 : std::labs(p->segments.front()->start_id); };
    auto last_point = [](const CGLPolyline* p)
    { return p->segments.empty() ? -1 : std::labs(p->segments.back()->end_id); };

    std::vector<CGLPolyline*> rest(polylines.begin() + 1, polylines.end());
    std::vector<CGLPolyline*> ordered{polylines.front()};
    bool first_scan = true;
    while (!rest.empty())
    {
        const CGLPolyline* L = ordered.back();
        const long L_last = last_point(L);
        const long L_first = first_point(L);
        auto joins = [&](const CGLPolyline* p)
        {
            // Nothing can be joined to or by a polyline without segments.
            if (L_last < 0 || p->segments.empty()) return false;
            const long a = first_point(p), b = last_point(p);
            if (a == L_last || b == L_last) return true;
            return !first_scan && (a == L_first || b == L_first);
        };
        std::size_t k = 0;
        while (k < rest.size() && !joins(rest[k])) ++k;
        if (k == rest.size() && first_scan)
        {
            // The first scan joins at L's last point only; the later ones
            // also at its first point.
            first_scan = false;
            // Tries the same polyline again with both of its ends. This happens at most once,
            // since first_scan stays false from here on.
            continue;
        }
        if (k == rest.size())
        {
            std::cout << "Warning in Surface::OrderPolylines: the polylines of surface \"" << name
                      << "\" do not join into one chain; left at its end:";
            for (const CGLPolyline* p : rest) std::cout << " " << p->name;
            std::cout << std::endl;
            ordered.insert(ordered.end(), rest.begin(), rest.end());
            break;
        }
        ordered.push_back(rest[k]);
        // Erasing keeps the order of the others, on which the choice between several candidates
        // depends.
        rest.erase(rest.begin() + static_cast<long>(k));
        first_scan = false;
    }
    polylines = ordered;
}

// Expects the order made by OrderPolylines and an empty orientations list, since entry i must
// belong to polyline i. The first polyline always counts as forwards, and one without segments
// gets 1 and leaves R as it is.
void Surface::ComputePolylineOrientations()
{
    if (polylines.empty() || polylines.front()->data_type == 1) return;
    // R: the segment at which the chain has arrived so far.
    const CGLSegment* R = nullptr;
    for (std::size_t i = 0; i < polylines.size(); ++i)
    {
        const CGLPolyline* p = polylines[i];
        int orientation = 1;
        if (i > 0 && R && !p->segments.empty())
        {
            const long start = p->segments.front()->start_id;
            // Both ends of R are compared because R may itself be run backwards. With A = 1 to 2,
            // C = 3 to 2 and B = 3 to 4, one segment each, C starts at 3, which is no end of A,
            // and gets -1; B starts at 3, the start of C, and gets 1.
            orientation = start == R->end_id || start == R->start_id ? 1 : -1;
        }
        orientations.push_back(orientation);
        // The segment at which the run leaves this polyline: its last one forwards, its first one
        // backwards.
        if (!p->segments.empty()) R = orientation == 1 ? p->segments.back() : p->segments.front();
    }
}

void Surface::BuildPolygonPointList()
{
    if (type == 100) return;
    polygon_points.clear();
    if (polylines.size() == 1)
    {
        const CGLPolyline* p = polylines.front();
        polygon_points = p->point_vector;
        // The first point is repeated to close the ring: points 1, 2, 3 give 1, 2, 3, 1.
        if (!p->point_vector.empty()) polygon_points.push_back(p->point_vector.front());
        return;
    }
    for (std::size_t i = 0; i < polylines.size(); ++i)
    {
        const CGLPolyline* p = polylines[i];
        // Without segments there is no direction to follow, so the points are taken as stored.
        if (p->segments.empty())
        {
            polygon_points.insert(polygon_points.end(), p->point_vector.begin(),
                                  p->point_vector.end());
            continue;
        }
        // Orientations are missing when the first polyline has data type 1; forwards is assumed
        // then.
        const int orientation = i < orientations.size() ? orientations[i] : 1;
        if (orientation == 1)
        {
            // Only the point reached by each segment is added, because the starting point is the
            // one at which the previous polyline ended. Polylines 1 to 2, 2 to 3 and 3 to 1 give
            // 2, 3, 1.
            for (const CGLSegment* s : p->segments)
                if (CGLVertex* v = GEOVertexById(s->end_id)) polygon_points.push_back(v);
        }
        else
        {
            // Run backwards, a segment is left at its start point: segments 3 to 5 and 5 to 2 add
            // 5, then 3.
            for (auto s = p->segments.rbegin(); s != p->segments.rend(); ++s)
                if (CGLVertex* v = GEOVertexById((*s)->start_id)) polygon_points.push_back(v);
        }
    }
}
