// The model input: every model file of a base path, read in one fixed order
// so that later readers find what earlier ones made (process types before
// the conditions and outputs that name them, geometry before everything that
// names geometry, the mesh list emptied just before the mesh file is read).
#pragma once

#include <string>

namespace GEOLIB
{
class GEOObjects;
}

// Reads the model of the base path. geo_name becomes base_path + ".gli", the
// name under which the geometry is stored in geo_objects and looked up by
// the readers of conditions, outputs, kinetics and meshes. While the files
// are read, the utility layer writes to base_path + ".msg" when that file
// exists (it is never created).
void ReadModelData(const std::string& base_path, GEOLIB::GEOObjects& geo_objects,
                   std::string& geo_name);
