// The "#KINREACTIONDATA" block of the kinetic reaction file (read as every
// block of the file is, kinetic_block.h) and the kinetic step.
#include "chemistry/kinetic_settings.h"

#include <algorithm>
#include <iostream>

#include "chemistry/kinetic_block.h"
#include "chemistry/kinetic_geometry.h"
#include "control/base/messages.h"

std::vector<std::unique_ptr<CKinReactData>> kinetic_reaction_data;

// Each surface starts at -1.0 and keeps it unless a $SURFACES line sets it. The vector has its
// full length from here on, and ReadSurfaces takes its range check from that length.
CKinReactData::CKinReactData() : ex_surface(kMaxSurfaces, -1.0) {}

namespace
{
using SettingsBlock = KineticBlock<CKinReactData>;

// Surface index (0 to 2) and capacity per line.
void ReadSurfaces(SettingsBlock& b, BlockScan& scan)
{
    std::string line;
    while (scan.CommentFreeDataLine(line))
    {
        // A line whose first value cannot be read as an index is skipped without a message. When
        // two lines name the same surface, the later capacity replaces the earlier one.
        LineValues values = scan.Values(line);
        long surface = -1;
        if (!values.Read(surface))
            continue;
        // The check comes before the cast, because a negative index would turn into a huge
        // subscript. The store below relies on Fail not returning.
        if (surface < 0 || surface >= static_cast<long>(b.object.ex_surface.size()))
            scan.Fail("surface " + std::to_string(surface) + " does not exist; the surfaces are 0 to " +
                      std::to_string(b.object.ex_surface.size() - 1));
        values.Read(b.object.ex_surface[static_cast<std::size_t>(surface)]);
    }
}

// Geometry type and name per line; a point or polyline must exist.
void ReadNoReactions(SettingsBlock& b, BlockScan& scan)
{
    CKinReactData& d = b.object;
    // The two callbacks only build the messages for a missing point and a missing polyline. Type,
    // name and index go to three parallel lists, so entry i of each describes the same geometry.
    ReadKineticGeometryList(
        scan, b.geo, b.geo_name,
        [](const std::string& type, const std::string& name) {
            return "error in CKinReactData::Read: (type=" + type + "): " + name +
                   " point name not found!";
        },
        [](const std::string&, const std::string& name) {
            return "error in CKinReactData::Read: polyline name " + name + " not found!";
        },
        d.no_reaction_geo_type, d.no_reaction_geo_name, d.no_reaction_geo_index);
}

void ReadDeactivation(SettingsBlock& b, BlockScan& scan)
{
    // The values are taken in this order: mode, threshold, write flag.
    ReadKineticValues(scan, b.object.deactivation_mode, b.object.deactivation_threshold,
                      b.object.write_deactivated_nodes);
}

void ReadDebugOutput(SettingsBlock& b, BlockScan&)
{
    // The keyword alone is the switch, so the scan is not used and no data line is consumed.
    b.object.debug_output = true;
}

// Tested in this order. Every list of the block is read, also one after
// another list.
const KeywordTable<SettingsBlock> kSettingsTable{{
    {"$SOLVER_TYPE", ReadKineticMember<CKinReactData, &CKinReactData::solver_type>},
    {"$RELATIVE_ERROR", ReadKineticMember<CKinReactData, &CKinReactData::relative_error>},
    {"$MIN_TIMESTEP", ReadKineticMember<CKinReactData, &CKinReactData::min_timestep>},
    {"$INITIAL_TIMESTEP", ReadKineticMember<CKinReactData, &CKinReactData::initial_timestep>},
    {"$BACTERIACAPACITY", ReadKineticMember<CKinReactData, &CKinReactData::bacteria_capacity>},
    {"$SURFACES", ReadSurfaces},
    {"$NO_REACTIONS", ReadNoReactions},
    {"$REACTION_DEACTIVATION", ReadDeactivation},
    {"$DEBUG_OUTPUT", ReadDebugOutput},
}};
}  // namespace

KeywordFile::Position CKinReactData::Read(KeywordFile& file, const GEOLIB::GEOObjects& geo,
                                          const std::string& geo_name)
{
    const KeywordFile::Position end = ScanKineticBlock(*this, file, geo, geo_name, kSettingsTable);
    // Derived only after the whole block is read, so both values count whatever the order of their
    // keywords. An initial step of 1e-12 with a minimum of 1e-10 gives 1e-10.
    usedt = std::max(initial_timestep, min_timestep);
    return end;
}
