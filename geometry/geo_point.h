// Points of the GEOLIB geometry store and the 3-vector built on them.
//
// A point is three coordinates x, y, z (coordinate 0, 1, 2). Points are
// written with the stream's default formatting (six significant digits),
// separated by single blanks.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/geo_object.h"

namespace GEOLIB
{
template <typename T>
class TemplatePoint : public GeoObject
{
public:
    TemplatePoint(T x = 0, T y = 0, T z = 0) : x_{x, y, z} {}
    ~TemplatePoint() override = default;

    T& operator[](std::size_t i) { return x_[i]; }
    const T& operator[](std::size_t i) const { return x_[i]; }
    const T* getData() const { return x_.data(); }

    // "x y z"
    virtual std::string formatText() const
    {
        std::ostringstream os;
        os << x_[0] << " " << x_[1] << " " << x_[2];
        return os.str();
    }
    // Writes formatText to the stream and flushes it.
    virtual void writeTo(std::ostream& os) const { os << formatText() << std::flush; }
    // Reads x, y, z from the stream.
    virtual void readFrom(std::istream& is) { is >> x_[0] >> x_[1] >> x_[2]; }

protected:
    std::array<T, 3> x_;
};

using Point = TemplatePoint<double>;

// The points of one geometry file; a polyline or surface refers to its points
// by their positions in such a vector. The vector owns its points.
using PointVector = std::vector<std::unique_ptr<Point>>;

// The tolerance of the GEOLIB point comparisons and predicates: sqrt(DBL_MIN).
constexpr double kPointTolerance = 1.4916681462400413e-154;

// Points equal within kPointTolerance in each coordinate (absolute).
bool pointsEqual(const Point& a, const Point& b);
// True when a lies before b: x decides unless the two x differ by at most
// |a.x| kPointTolerance, then y likewise, then z.
bool pointLexLess(const Point& a, const Point& b);

// A point with a colour (red, green, blue); stored by the container only.
class ColouredPoint : public Point
{
public:
    ColouredPoint(double x, double y, double z) : Point(x, y, z) {}
    std::array<std::uint8_t, 3> colour{{0, 0, 0}};
};
}  // namespace GEOLIB

namespace MATHLIB
{
// A point used as a 3-vector (plane normals).
template <typename T>
class TemplateVector : public GEOLIB::TemplatePoint<T>
{
public:
    TemplateVector(T x = 0, T y = 0, T z = 0) : GEOLIB::TemplatePoint<T>(x, y, z) {}
};

using Vector = TemplateVector<double>;
}  // namespace MATHLIB
