/*
 * Builds a surface from triangles that share its point vector, which must outlive them.
 */
#include "geometry/geo_surface.h"

#include <cassert>

namespace GEOLIB
{
void Surface::appendTriangle(std::size_t a, std::size_t b, std::size_t c)
{
    assert(a < points_.size() && b < points_.size() && c < points_.size());
    triangles_.emplace_back(points_, a, b, c);
}
}  // namespace GEOLIB
