// The polymorphic base of every GEOLIB geometric object.
#pragma once

namespace GEOLIB
{
class GeoObject
{
public:
    virtual ~GeoObject() = default;
};
}  // namespace GEOLIB
