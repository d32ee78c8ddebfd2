// A volume of the global geometry store: a set of its surfaces.
#pragma once

#include <string>
#include <vector>

#include "control/base/keyword_file.h"

class Surface;

class CGLBody
{
public:
    // Reads the lines of one "#VOLUME" block (its keyword line read
    // already); returns the position of the line at which it stopped.
    KeywordFile::Position ReadSection(KeywordFile& file);

    std::string name = "VOLUME";
    // The number on the "$TYPE" line; -1 without one (or for a type name
    // that is no number).
    int type = -1;
    std::string type_name;           // the "$TYPE" line; "LAYER" for a positive layer
    std::vector<Surface*> surfaces;  // not owned
    int layer = 0;
    std::string material_group_name;
};
