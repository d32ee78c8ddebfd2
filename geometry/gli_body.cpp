#include "geometry/gli_body.h"

#include <sstream>

#include "geometry/gli_file_support.h"
#include "geometry/gli_store.h"

namespace
{
// Each read function puts the value line it read in the line's place; the
// later keywords are looked for in it.
void ReadName(CGLBody& body, BlockScan& scan)
{
    scan.line = NextGliLineWithoutBlanks(scan.file);
    body.name = scan.line;
}

void ReadType(CGLBody& body, BlockScan& scan)
{
    scan.line = NextGliLineWithoutBlanks(scan.file);
    body.type_name = scan.line;
    long value = 0;
    if (ParseCInteger(scan.line, value)) body.type = static_cast<int>(value);
}

// Surface names, the first word of each line, up to a line holding '$'
// (the later keywords are looked for in it) or '#' (the block ends).
void ReadSurfaces(CGLBody& body, BlockScan& scan)
{
    for (;;)
    {
        const KeywordFile::Position at = scan.file.Tell();
        const std::string line = ReadCommentedLine(scan.file);
        if (line.empty() || Holds(line, "#"))
        {
            scan.EndBlock(at);
            return;
        }
        if (Holds(line, "$"))
        {
            scan.line = line;
            return;
        }
        std::istringstream words(line);
        std::string surface_name;
        words >> surface_name;
        if (Surface* surface = GEOSurfaceByName(surface_name)) body.surfaces.push_back(surface);
    }
}

void ReadMaterialGroup(CGLBody& body, BlockScan& scan)
{
    scan.line = NextGliLineWithoutBlanks(scan.file);
    body.material_group_name = scan.line;
}

void ReadLayer(CGLBody& body, BlockScan& scan)
{
    scan.line = NextGliLine(scan.file);
    ReadGliInteger(scan.file, scan.line, "$LAYER", body.layer);
    if (body.layer > 0) body.type_name = "LAYER";
}

// Raw lines, each tested for every keyword in this order.
const KeywordTable<CGLBody> kBodyTable{
    {
        {"$NAME", ReadName},
        {"$TYPE", ReadType},
        {"$SURFACES", ReadSurfaces},
        {"$MAT_GROUP", ReadMaterialGroup},
        {"$LAYER", ReadLayer},
    },
    BlockEnd::Mark,
    KeywordText::Raw,
    KeywordTests::EveryMatch,
};
}  // namespace

KeywordFile::Position CGLBody::ReadSection(KeywordFile& file)
{
    return ScanBlock(*this, file, kBodyTable);
}
