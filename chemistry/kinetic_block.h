// What the three block readers of the kinetic reaction file share: the
// reading state of a block, the data line of a keyword and the block scan.
//
// In every block a line is tested for the keywords of the reader's table,
// each found anywhere in the line's text before its comment. A single-line
// keyword takes the next data line; a list keyword takes the data lines up
// to the next line whose text holds '$' or '#' (or the end of the file),
// which the block scan reads again: a '$' as the next keyword, a '#' as the
// end of the block. Marks inside comments count for nothing.
#pragma once

#include <string>

#include "control/base/keyword_file.h"

namespace GEOLIB
{
class GEOObjects;
}

// The object being read and the geometry in which its points and polylines
// are looked up.
template <typename Object>
struct KineticBlock
{
    Object& object;
    const GEOLIB::GEOObjects& geo;
    const std::string& geo_name;
};

// The values of the keyword's data line into the targets; false when the
// keyword has none (the targets keep their values).
template <typename... T>
bool ReadKineticValues(BlockScan& scan, T&... targets)
{
    std::string data;
    if (!scan.CommentFreeDataLine(data))
        return false;
    scan.Values(data).ReadAll(targets...);
    return true;
}

// The read function of a keyword with the value of one member.
template <typename Object, auto Member>
void ReadKineticMember(KineticBlock<Object>& block, BlockScan& scan)
{
    ReadKineticValues(scan, block.object.*Member);
}

// Reads one block into the object by the table and returns where the file
// loop goes on.
template <typename Object>
KeywordFile::Position ScanKineticBlock(Object& object, KeywordFile& file,
                                       const GEOLIB::GEOObjects& geo, const std::string& geo_name,
                                       const KeywordTable<KineticBlock<Object>>& table)
{
    KineticBlock<Object> block{object, geo, geo_name};
    return ScanBlock(block, file, table);
}
