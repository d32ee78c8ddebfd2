// A point of the global geometry store.
#pragma once

#include <array>
#include <string>

class KeywordFile;

class CGLVertex
{
public:
    // Coordinates 0, id -1; the name "POINT" and the id of the last point of
    // gli_points plus one (0 for an empty list); mesh density 100.
    CGLVertex();

    std::array<double, 3> Coordinates() const { return {x, y, z}; }

    // In the x-y plane: with A the area of the triangle (xs[k], ys[k]) and
    // A1, A2, A3 the areas with the point in place of corner 0, 1, 2:
    // 1e-6 A > |A - A1 - A2 - A3|.
    bool IsInTrianglePlanar(const double* xs, const double* ys) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::string name;
    // The number read from the file; -1 for points of point-vector files.
    long id = -1;
    double mesh_density = 100.0;  // "$MD"
    // Written and read by the surface distributions of the conditions.
    double point_value = 0.0;
};

// Reads the lines of the "#POINTS" section that follows into gli_points.
void ReadGliPointSection(KeywordFile& file);

// The sum, in degrees, of the angles under which P sees the three sides of
// the triangle A, B, C: 360 for a point inside or on the triangle, and for
// a point nearer than eps to a corner.
double CalcTriangleAngleSum(const double* P, const double* A, const double* B, const double* C,
                            double eps);
