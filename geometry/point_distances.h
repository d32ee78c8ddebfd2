// Distances between points: GEOLIB points and points of three doubles.
#pragma once

#include "geometry/geo_point.h"

// Squared Euclidean distance of two GEOLIB points.
double squaredPointDistance(const GEOLIB::Point& a, const GEOLIB::Point& b);
// Squared Euclidean distance of two points of three doubles.
double squaredDistance(const double* a, const double* b);
// With v = b - a: lambda = v.(p - a) / v.v, the foot f = a + lambda v and
// d0 = |a - f|; returns |f - p|, the distance of p from the line through a
// and b. a and b must differ.
double projectionDistances(const double* p, const double* a, const double* b, double& lambda,
                           double& d0);
