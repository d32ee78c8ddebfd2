// File layout: everything up to the first "#POINTS" line is skipped; then
// one point a line ("id x y z", optionally "$MD" number, "$NAME" name); then
// "#POLYLINE" and "#SURFACE" blocks read word by word, keywords found
// anywhere inside a word.
#include "geometry/gli_reader.h"

#include <iostream>
#include <list>
#include <sstream>

#include "control/base/keyword_file.h"
#include "control/base/messages.h"
#include "geometry/ear_clipping.h"
#include "geometry/gli_file_support.h"
#include "geometry/polygon.h"

namespace GEOLIB
{
namespace
{
// What the polyline and surface blocks of one file share.
struct GliContext
{
    KeywordFile& file;
    PointVector& points;
    std::string prefix_file;  // the geometry file, for relative names
};

// Fatal: a point id of the file that names no point of its point section.
[[noreturn]] void UnknownPointId(const KeywordFile& file, const std::string& what)
{
    file.Fail("", what);
}

// An unsigned decimal id: digits only.
bool parseNumber(const std::string& text, std::size_t& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    std::istringstream in(text);
    in >> value;
    return !in.fail();
}

// The position in the point vector of the point written with the id.
bool TranslateId(std::size_t id, bool zero_based, const std::vector<std::size_t>& id_map,
                 std::size_t& index)
{
    if (!zero_based && id == 0) return false;
    const std::size_t position = zero_based ? id : id - 1;
    if (position >= id_map.size()) return false;
    index = id_map[position];
    return true;
}

std::string readPointSection(KeywordFile& file, PointVector& points, bool& zero_based,
                             NameIdMap& names)
{
    std::string line;
    while (file.GetLine(line))
    {
        if (Holds(line, "#")) return line;
        std::istringstream in(line);
        std::string id_text, x_text, y_text, z_text;
        long id = 0;
        double x = 0.0, y = 0.0, z = 0.0;
        in >> id_text >> x_text >> y_text >> z_text;
        if (!ParseLong(id_text, id) || !ParseDouble(x_text, x) || !ParseDouble(y_text, y) ||
            !ParseDouble(z_text, z))
        {
            const std::size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line[first] != ';')
                file.Fail("#POINTS", "the line is no point \"id x y z\" of finite numbers");
            continue;
        }
        if (points.empty()) zero_based = id == 0;
        points.push_back(std::make_unique<Point>(x, y, z));
        const std::size_t name_at = line.find("$NAME");
        if (name_at != std::string::npos && name_at + 6 <= line.size())
        {
            const std::size_t begin = name_at + 6;
            const std::size_t end = line.find_first_of(" \t", begin);
            const std::string name =
                line.substr(begin, end == std::string::npos ? end : end - begin);
            if (!name.empty())
            {
                if (id < 0)
                    UnknownPointId(file, "point name \"" + name + "\" has the negative id " +
                                             std::to_string(id));
                names[name] = static_cast<std::size_t>(id);
            }
        }
        if (Holds(line, "$ID"))
            std::cout << "WARNING / ERROR: found tag $ID - please use tag $NAME for reading point "
                         "names"
                      << points.size() - 1 << std::endl;
    }
    return std::string();
}

void readPolylinePointFile(const std::string& file_name, PointVector& points, Polyline& polyline)
{
    KeywordFile file(file_name);
    if (!file.IsOpen())
    {
        std::cerr << "error opening stream from " << file_name << std::endl;
        ExitWithError("Error in GEOLIB::readGLIFile: the point file " + file_name +
                      " of a polyline cannot be opened");
    }
    std::string word[3];
    double xyz[3];
    while (file.NextWord(word[0]) && file.NextWord(word[1]) && file.NextWord(word[2]))
    {
        for (int k = 0; k < 3; ++k)
            if (!ParseDouble(word[k], xyz[k]))
            {
                file.Fail("", NumberProblem(word[k], "a number") + "; a point needs three coordinates");
            }
        points.push_back(std::make_unique<Point>(xyz[0], xyz[1], xyz[2]));
        polyline.appendPoint(points.size() - 1);
    }
}

void readTINFile(const std::string& file_name, Surface& surface, PointVector& points)
{
    KeywordFile file(file_name);
    if (!file.IsOpen())
    {
        std::cerr << "readTINFile error opening stream from " << file_name << std::endl;
        ExitWithError("Error in GEOLIB::readGLIFile: the TIN file " + file_name +
                      " of a surface cannot be opened");
    }
    // Records: an unused number and the x, y, z of three corners.
    std::string word;
    while (file.NextWord(word))
    {
        double c[9];
        for (int k = 0; k < 9; ++k)
        {
            if (!file.NextWord(word)) file.Fail("", "the last triangle lacks coordinates");
            if (!ParseDouble(word, c[k]))
            {
                file.Fail("", NumberProblem(word, "a number") + "; a triangle needs nine coordinates");
            }
        }
        const std::size_t first = points.size();
        for (int k = 0; k < 3; ++k)
            points.push_back(std::make_unique<Point>(c[3 * k], c[3 * k + 1], c[3 * k + 2]));
        surface.appendTriangle(first, first + 1, first + 2);
    }
}

// What a "#POLYLINE" block's words are read into.
struct PolylineBlock
{
    GliContext& gli;
    Polyline& polyline;
    bool zero_based;
    const std::vector<std::size_t>& id_map;
    std::string name;
    long type = 2;
};

// What a "#SURFACE" block's words are read into: a TIN surface or the
// polyline that bounds it.
struct SurfaceBlock
{
    GliContext& gli;
    const PolylineVec::Objects& polylines;
    const NameIdMap& polyline_names;
    std::string name;
    long type = -1;
    std::unique_ptr<Surface> tin;
    const Polyline* boundary = nullptr;
};

// The keywords both blocks know: "$ID" and the others whose value is
// passed over, "$NAME", "$TYPE" (an integer in C notation).
template <typename Block>
void SkipValue(Block&, BlockScan& scan)
{
    std::string value;
    scan.file.NextWord(value);
}

template <typename Block>
void ReadNameWord(Block& block, BlockScan& scan)
{
    scan.file.NextWord(block.name);
}

template <typename Block>
void ReadTypeWord(Block& block, BlockScan& scan)
{
    std::string value;
    if (scan.file.NextWord(value)) ReadGliInteger(scan.file, value, "$TYPE", block.type);
}

// The words of a list, each handed to take, up to a word holding '#' (the
// block ends before it), a word holding '$' (returned, its start in
// scan.line_start) or the end of the file. Empty when the block ended.
template <typename Take>
std::string ReadWordList(BlockScan& scan, Take take)
{
    KeywordFile& file = scan.file;
    std::string word;
    for (;;)
    {
        const KeywordFile::Position before = file.Tell();
        if (!file.NextWord(word))
        {
            scan.EndBlock(file.Tell());
            return std::string();
        }
        if (Holds(word, "#"))
        {
            scan.EndBlock(before);
            return std::string();
        }
        if (Holds(word, "$"))
        {
            scan.line_start = before;
            return word;
        }
        take(word);
    }
}

// Point ids; the word after the list counts only as "$POINT_VECTOR", any
// other keyword there is lost.
void ReadPointIds(PolylineBlock& b, BlockScan& scan)
{
    if (b.type == 100)
    {
        std::cerr << "*** polyline is an arc *** reading not implemented" << std::endl;
        return;
    }
    const std::string next = ReadWordList(
        scan,
        [&](const std::string& word)
        {
            std::size_t id = 0, index = 0;
            if (!parseNumber(word, id))
                UnknownPointId(scan.file, "\"" + word + "\" in the $POINTS list of polyline \"" +
                                              b.name + "\" is no point id");
            if (!TranslateId(id, b.zero_based, b.id_map, index))
                UnknownPointId(scan.file, "point id " + word + " of polyline \"" + b.name +
                                              "\" names no point of the point section");
            const std::size_t n = b.polyline.pointCount();
            if (n == 0 || b.polyline.pointIdAt(n - 1) != index) b.polyline.appendPoint(index);
        });
    if (Holds(next, "$POINT_VECTOR")) scan.TestAgain(next, 0, scan.line_start);
}

void ReadPointVectorWord(PolylineBlock& b, BlockScan& scan)
{
    std::string value;
    if (scan.file.NextWord(value))
        readPolylinePointFile(ResolveGeometryFileName(b.gli.prefix_file, value), b.gli.points,
                              b.polyline);
}

// Words, each tested in this order; the first keyword a word holds is read,
// a word holding '#' ends the block.
const KeywordTable<PolylineBlock> kPolylineWords{
    {
        {"$ID", SkipValue<PolylineBlock>},
        {"$NAME", ReadNameWord<PolylineBlock>},
        {"$TYPE", ReadTypeWord<PolylineBlock>},
        {"$EPSILON", SkipValue<PolylineBlock>},
        {"$MAT_GROUP", SkipValue<PolylineBlock>},
        {"$POINTS", ReadPointIds},
        {"$POINT_VECTOR", ReadPointVectorWord},
    },
    BlockEnd::Mark,
    KeywordText::Words,
};

void ReadTinWord(SurfaceBlock& b, BlockScan& scan)
{
    std::string value;
    if (!scan.file.NextWord(value)) return;
    b.tin = std::make_unique<Surface>(b.gli.points);
    readTINFile(ResolveGeometryFileName(b.gli.prefix_file, value), *b.tin, b.gli.points);
}

// Polyline names (the keyword after the list is lost); the last name found
// bounds the surface.
void ReadBoundaryPolylines(SurfaceBlock& b, BlockScan& scan)
{
    ReadWordList(scan,
                 [&b, &scan](const std::string& word)
                 {
                     auto it = b.polyline_names.find(word);
                     if (it == b.polyline_names.end() || it->second >= b.polylines.size())
                     {
                         std::cerr << "polyline for surface not found!" << std::endl;
                         scan.Fail("surface \"" + b.name + "\": \"" + word +
                                   "\" names no polyline of the geometry file");
                     }
                     b.boundary = b.polylines[it->second].get();
                     if (b.type == 3)
                         std::cerr << "surface type 3: flat surface with any normal direction - - "
                                      "reading not implemented"
                                   << std::endl;
                     if (b.type == 2)
                         std::cerr << "vertical surface - reading not implemented" << std::endl;
                 });
}

// Words, as for a polyline.
const KeywordTable<SurfaceBlock> kSurfaceWords{
    {
        {"$ID", SkipValue<SurfaceBlock>},
        {"$NAME", ReadNameWord<SurfaceBlock>},
        {"$TYPE", ReadTypeWord<SurfaceBlock>},
        {"$EPSILON", SkipValue<SurfaceBlock>},
        {"$TIN", ReadTinWord},
        {"$MAT_GROUP", SkipValue<SurfaceBlock>},
        {"$POLYLINES", ReadBoundaryPolylines},
    },
    BlockEnd::Mark,
    KeywordText::Words,
};

// The word at which a block scan ended (it holds '#'), empty at the end of
// the file.
std::string WordAt(KeywordFile& file, const KeywordFile::Position& end)
{
    file.Seek(end);
    std::string word;
    file.NextWord(word);
    return word;
}

// Reads one "#POLYLINE" block (its keyword word already read); returns the
// word that ended it, empty at the end of the file.
std::string readPolylineBlock(GliContext& gli, PolylineVec::Objects& polylines,
                              NameIdMap& polyline_names, bool zero_based,
                              const std::vector<std::size_t>& id_map)
{
    auto polyline = std::make_unique<Polyline>(gli.points);
    PolylineBlock block{gli, *polyline, zero_based, id_map, std::string(), 2};
    const std::string word = WordAt(gli.file, ScanBlock(block, gli.file, kPolylineWords));
    if (block.type != 100)
    {
        polyline_names.emplace(block.name, polylines.size());
        polylines.push_back(std::move(polyline));
    }
    return word;
}

std::string readPolylines(GliContext& gli, PolylineVec::Objects& polylines,
                          NameIdMap& polyline_names, bool zero_based,
                          const std::vector<std::size_t>& id_map)
{
    std::string word = "#POLYLINE";
    while (Holds(word, "#POLYLINE") && !gli.file.AtEnd())
        word = readPolylineBlock(gli, polylines, polyline_names, zero_based, id_map);
    return word;
}

// Reads one "#SURFACE" block; a TIN surface goes to the surface vector, a
// closed boundary polyline to the polygon list. name receives the surface's
// name.
std::string readSurfaceBlock(GliContext& gli, std::list<std::unique_ptr<Polygon>>& polygons,
                             SurfaceVec::Objects& surfaces, NameIdMap& surface_names,
                             const PolylineVec::Objects& polylines, const NameIdMap& polyline_names,
                             std::string& name)
{
    SurfaceBlock block{gli, polylines, polyline_names, std::string(), -1, nullptr, nullptr};
    const std::string word = WordAt(gli.file, ScanBlock(block, gli.file, kSurfaceWords));
    name = block.name;
    if (!name.empty()) surface_names.emplace(name, surfaces.size());
    if (block.tin)
        surfaces.push_back(std::move(block.tin));
    else if (block.boundary && block.boundary->isLoop())
        polygons.push_back(std::make_unique<Polygon>(*block.boundary, true));
    return word;
}

std::string readSurfaces(GliContext& gli, SurfaceVec::Objects& surfaces, NameIdMap& surface_names,
                         const PolylineVec::Objects& polylines, const NameIdMap& polyline_names)
{
    if (gli.file.AtEnd())
    {
        std::cerr << "*** readSurfaces input stream error " << std::endl;
        return std::string();
    }
    std::list<std::unique_ptr<Polygon>> polygons;
    std::string word = "#SURFACE";
    std::string name;
    while (Holds(word, "#SURFACE") && !gli.file.AtEnd())
    {
        const std::size_t polygons_before = polygons.size();
        word = readSurfaceBlock(gli, polygons, surfaces, surface_names, polylines, polyline_names,
                                name);
        if (polygons.size() == polygons_before) continue;
        Polygon& polygon = *polygons.back();
        polygon.splitIntoSimplePolygons();
        for (Polygon* simple : polygon.simplePolygons())
        {
            std::cout << "triangulation of surface: ... " << std::flush;
            std::list<Triangle> triangles;
            MATHLIB::EarClippingTriangulation triangulation(*simple, triangles, true);
            if (!triangulation.succeeded())
            {
                std::cout << "failed" << std::endl;
                std::cerr << "Warning in GEOLIB::readGLIFile: " << gli.file.Path()
                          << ": a polygon of surface \"" << name << "\" cannot be triangulated ("
                          << triangulation.failure() << "); that surface is left out" << std::endl;
                continue;
            }
            std::cout << "done - " << triangles.size() << " triangles " << std::endl;
            auto surface = std::make_unique<Surface>(gli.points);
            for (const Triangle& t : triangles) surface->appendTriangle(t[0], t[1], t[2]);
            surfaces.push_back(std::move(surface));
        }
    }
    std::cout << "readSurfaces: number of read polygons  " << polygons.size() << std::endl;
    return word;
}
}  // namespace

void readGLIFile(const std::string& file_name, GEOObjects& geo)
{
    std::cout << "GEOLIB::readGLIFile open stream from file " << file_name << " ... " << std::flush;
    KeywordFile file(file_name, "GEOLIB::readGLIFile");
    if (!file.IsOpen()) std::cerr << "error opening stream from " << file_name << std::endl;
    std::cout << "done" << std::endl;

    std::string line;
    while (file.GetLine(line) && !Holds(line, "#POINTS"))
    {
    }

    auto points = std::make_unique<PointVector>();
    auto point_names = std::make_unique<NameIdMap>();
    bool zero_based = true;
    std::cout << "read points from stream ... " << std::flush;
    line = readPointSection(file, *points, zero_based, *point_names);
    const std::size_t point_count = points->size();
    std::cout << " ok, " << point_count << " points read" << std::endl;

    // The points are stored before the polylines and surfaces that refer to
    // them; without points, an empty vector still owns the points that
    // point-vector and TIN files add.
    const bool more_sections =
        Holds(line, "#POLYLINE") || Holds(line, "#SURFACE");
    std::string name = file_name;
    NamedPointVector* stored = nullptr;
    if (point_count >= 1 || more_sections)
    {
        geo.storePointVec(std::move(points), name, std::move(point_names));
        stored = geo.pointVectors().back().get();
        const std::vector<std::size_t>& id_map = stored->getIDMap();
        for (auto& [point_name, value] : *stored->nameMap())
        {
            std::size_t index = 0;
            if (!TranslateId(value, zero_based, id_map, index))
            {
                std::cerr << "Error in GEOLIB::readGLIFile: " << file_name << ": point \""
                          << point_name << "\" has the id " << value
                          << ", which names no point of the point section" << std::endl;
                ExitFatal();
            }
            value = index;
        }
    }
    static const std::vector<std::size_t> kNoIds;
    PointVector no_points;
    GliContext gli{file, stored ? stored->getVector() : no_points, file_name};
    const std::vector<std::size_t>& id_map = stored ? stored->getIDMap() : kNoIds;

    PolylineVec::Objects polylines;
    auto polyline_names = std::make_unique<NameIdMap>();
    if (Holds(line, "#POLYLINE"))
    {
        std::cout << "read polylines from stream ... " << std::flush;
        line = readPolylines(gli, polylines, *polyline_names, zero_based, id_map);
        std::cout << " ok, " << polylines.size() << " polylines read" << std::endl;
    }
    else
        std::cerr << "tag #POLYLINE not found or input stream error in GEOObjects" << std::endl;

    SurfaceVec::Objects surfaces;
    auto surface_names = std::make_unique<NameIdMap>();
    if (Holds(line, "#SURFACE"))
    {
        std::cout << "read surfaces from stream ... " << std::flush;
        readSurfaces(gli, surfaces, *surface_names, polylines, *polyline_names);
        std::cout << " ok, " << surfaces.size() << " surfaces read" << std::endl;
    }
    else
        std::cerr << "tag #SURFACE not found or input stream error in GEOObjects" << std::endl;

    if (!polylines.empty())
        geo.storePolylineVec(std::move(polylines), name, std::move(polyline_names));
    if (!surfaces.empty()) geo.storeSurfaceVec(std::move(surfaces), name, std::move(surface_names));
}
}  // namespace GEOLIB
