/*
 * Reads polyline blocks and links consecutive points by segments that polylines share. ReadSection
 * lets ScanBlock match lines against the keyword table, whose functions fetch the value lines
 * themselves. Listed point ids are looked up in the global store at once, so those points must be
 * there before the block is read; points from a separate file belong to the polyline.
 * buildSegments is a later step that works on the finished point_vector and adds to the global
 * gli_segments.
 */
#include "geometry/gli_polyline.h"

#include <iostream>
#include <sstream>

#include "control/base/messages.h"
#include "geometry/gli_file_support.h"
#include "geometry/gli_store.h"

// A linear search by ids alone; coordinates are not compared. The store keeps ownership of the
// segment returned.
CGLSegment* CGLSegment::FindEqual() const
{
    for (const auto& segment : gli_segments)
        if (segment->start_id == start_id && segment->end_id == end_id) return segment.get();
    return nullptr;
}

// The counter is raised first, so a counter at 0 gives id 1. A "$ID" line later replaces the id
// without touching the counter.
CGLPolyline::CGLPolyline() : id(++polyline_counter) {}

namespace
{
void ReadId(CGLPolyline& p, BlockScan& scan)
{
    ReadGliInteger(scan.file, NextGliLineWithoutBlanks(scan.file), "$ID", p.id);
}
// Blanks inside the name go too: "north edge" is stored as "northedge".
void ReadName(CGLPolyline& p, BlockScan& scan) { p.name = NextGliLineWithoutBlanks(scan.file); }
void ReadType(CGLPolyline& p, BlockScan& scan)
{
    ReadGliInteger(scan.file, NextGliLine(scan.file), "$TYPE", p.type);
}
void ReadEpsilon(CGLPolyline& p, BlockScan& scan)
{
    ReadGliDouble(scan.file, NextGliLineWithoutBlanks(scan.file), "$EPSILON", p.epsilon);
}
void ReadMaterialGroup(CGLPolyline& p, BlockScan& scan)
{
    ReadGliInteger(scan.file, NextGliLine(scan.file), "$MAT_GROUP", p.material_group);
}
// The point list ends the block.
void ReadPoints(CGLPolyline& p, BlockScan& scan) { scan.EndBlock(p.ReadPointList(scan.file)); }
// Unlike the point list, this does not end the block, so keywords after the file name are still
// read.
void ReadPointVectorFile(CGLPolyline& p, BlockScan& scan)
{
    p.ReadPointVector(
        ResolveGeometryFileName(scan.file.Path(), NextGliLineWithoutBlanks(scan.file)));
    p.data_type = 1;
}

// Raw lines, tested in this order; the first keyword a line holds is read.
const KeywordTable<CGLPolyline> kPolylineTable{
    {
        {"$ID", ReadId},
        {"$NAME", ReadName},
        {"$TYPE", ReadType},
        {"$EPSILON", ReadEpsilon},
        {"$MAT_GROUP", ReadMaterialGroup},
        {"$POINTS", ReadPoints},
        {"$POINT_VECTOR", ReadPointVectorFile},
    },
    BlockEnd::Mark,
    KeywordText::Raw,
};
}  // namespace

KeywordFile::Position CGLPolyline::ReadSection(KeywordFile& file)
{
    return ScanBlock(*this, file, kPolylineTable);
}

// One point id a line, up to a line holding '#' or '$'; the block ends
// after the list.
KeywordFile::Position CGLPolyline::ReadPointList(KeywordFile& file)
{
    std::string line;
    for (;;)
    {
        // Taken before the line is read, so that returning it lets the caller read the terminating
        // line again.
        const KeywordFile::Position at = file.Tell();
        if (!file.GetLine(line)) break;
        if (Holds(line, "#") || Holds(line, "$"))
        {
            data_type = 0;
            // Any other keyword or a '#' line is left unread for the caller. For "$POINT_VECTOR"
            // the file name line is consumed here, so the position after it is returned; the
            // file's points follow the listed ones.
            if (!Holds(line, "$POINT_VECTOR")) return at;
            ReadPointVector(ResolveGeometryFileName(file.Path(), NextGliLineWithoutBlanks(file)));
            data_type = 1;
            return file.Tell();
        }
        // Only the first word of a line counts; whatever follows the id is ignored.
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;  // blank line
        long point_id = 0;
        if (!ParseLong(word, point_id))
        {
            file.Fail("$POINTS", "\"" + word + "\" is no point id");
        }
        CGLVertex* point = GEOVertexById(point_id);
        if (!point)
        {
            std::cout << "Error: point " << point_id << " not found" << std::endl;
            file.Fail("$POINTS", "point " + std::to_string(point_id) + " of polyline \"" + name +
                                     "\" names no point of the point section");
        }
        // Repeated ids are kept, so the list 1, 2, 3, 1 describes a closed line of four entries.
        point_vector.push_back(point);
    }
    data_type = 0;
    return file.Tell();
}

// Points are appended to those already in point_vector, and a line with fewer than three
// coordinates is an error.
void CGLPolyline::ReadPointVector(const std::string& file_name)
{
    KeywordFile file(file_name);
    if (!file.IsOpen())
    {
        std::cout << "*** Warning in CGLPolyline::ReadPointVector: File " << file_name
                  << " not found" << std::endl;
        ExitWithError("Error in CGLPolyline::ReadPointVector: the point file " + file_name +
                      " of polyline \"" + name + "\" cannot be opened");
    }
    std::string line;
    while (file.GetLine(line))
    {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        auto point = std::make_unique<CGLVertex>();
        LineValues values(line, &file, "$POINT_VECTOR");
        if (values.ReadAll(point->x, point->y, point->z) < 3)
            file.Fail("$POINT_VECTOR", "a point needs three coordinates");
        // The raw pointer must be taken before the move, which leaves point null. It stays valid
        // when own_points grows, because only the unique_ptrs are relocated, not the vertices.
        point_vector.push_back(point.get());
        own_points.push_back(std::move(point));
    }
}

void CGLPolyline::buildSegments()
{
    // Points added after the first call get no segments.
    if (segments_built) return;
    // Starting at 1 pairs each point with its predecessor: four points give three segments, and
    // none or one gives no segment, without computing size() - 1 on an empty vector.
    for (std::size_t i = 1; i < point_vector.size(); ++i)
    {
        auto segment = std::make_unique<CGLSegment>();
        segment->start = point_vector[i - 1];
        segment->end = point_vector[i];
        segment->start_id = segment->start->id;
        segment->end_id = segment->end->id;
        // FindEqual compares the ids, so both must be set before this call. A found segment keeps
        // the end points it was created with and is only marked and referenced.
        if (CGLSegment* found = segment->FindEqual())
        {
            found->mark = 1;
            segments.push_back(found);
            continue;  // the new segment is discarded
        }
        segment->mark = 1;
        gli_segments.push_back(std::move(segment));
        // The local pointer is empty after the move, so the stored segment is reached through
        // back(). Its index is the size after insertion, one more than its position in the vector.
        gli_segments.back()->index = static_cast<int>(gli_segments.size());
        segments.push_back(gli_segments.back().get());
    }
    segments_built = true;
}
