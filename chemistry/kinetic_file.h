// The kinetic reaction file (base path + ".krc") and the reaction database
// "reactions.dbf".
//
// The file holds "#REACTION" blocks (kinetic_reactions.h), at most one
// "#KINREACTIONDATA" block of solver settings (kinetic_settings.h) and
// "#BLOB_PROPERTIES" blocks (kinetic_blobs.h); a line holding one of the
// marks begins that block, wherever the mark stands, and a line holding
// "#STOP" ends the file. Lines outside blocks are passed over.
//
// A reaction of type "NULL" is a placeholder: the first "#REACTION" block of
// its name in the database takes its place. The database is looked for in
// the model directory, then in the working directory.
#pragma once

#include <string>

namespace GEOLIB
{
class GEOObjects;
}

// Reads the file into kinetic_reactions, kinetic_reaction_data and
// kinetic_blobs (emptied first), with the defaults of the settings when the
// file gives none; replaces the "NULL" reactions from the database and
// removes the reactions that the database lacks or that fail their
// consistency check, each with its messages. False, changing nothing, when
// the file cannot be opened. Points and polylines are looked up among the
// geometry stored under geo_name.
bool KRCRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
             const std::string& geo_name);
