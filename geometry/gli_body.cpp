#include "geometry/gli_body.h"

#include <sstream>

#include "geometry/gli_file_support.h"
#include "geometry/gli_store.h"

KeywordFile::Position CGLBody::ReadSection(KeywordFile& file)
{
    std::string line;
    for (;;)
    {
        KeywordFile::Position at = file.Tell();
        if (!file.GetLine(line)) return at;
        // Each test runs on the last line read.
        if (ContainsKeyword(line, "#")) return at;
        if (ContainsKeyword(line, "$NAME"))
        {
            line = NextGliLineWithoutBlanks(file);
            name = line;
        }
        if (ContainsKeyword(line, "$TYPE"))
        {
            line = NextGliLineWithoutBlanks(file);
            type_name = line;
            long value = 0;
            if (ParseCInteger(line, value)) type = static_cast<int>(value);
        }
        if (ContainsKeyword(line, "$SURFACES"))
        {
            for (;;)
            {
                at = file.Tell();
                line = ReadCommentedLine(file);
                if (line.empty() || ContainsKeyword(line, "#")) return at;
                if (ContainsKeyword(line, "$")) break;
                std::istringstream words(line);
                std::string surface_name;
                words >> surface_name;
                if (Surface* surface = GEOSurfaceByName(surface_name)) surfaces.push_back(surface);
            }
        }
        if (ContainsKeyword(line, "$MAT_GROUP"))
        {
            line = NextGliLineWithoutBlanks(file);
            material_group_name = line;
        }
        if (ContainsKeyword(line, "$LAYER"))
        {
            line = NextGliLine(file);
            ReadGliInteger(file, line, "$LAYER", layer);
            if (layer > 0) type_name = "LAYER";
        }
    }
}
