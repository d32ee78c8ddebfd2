// Values given at points of a surface's polylines, interpolated onto the
// mesh nodes of the surface (LINEAR distributions of boundary conditions
// and source terms on surfaces).
#pragma once

#include <cmath>
#include <vector>

class CFEMesh;
class Surface;

// A supporting value smaller in magnitude than the machine epsilon is used
// as 1e-20, so that it still counts as given.
inline double SupportValue(double value)
{
    return std::fabs(value) < 2.220446049250313e-16 ? 1e-20 : value;
}

// The values at the nodes (positions in the mesh). point_values[j] belongs
// to the first point numbered point_ids[j] of each polyline of the surface;
// the other points keep their own point value. A node takes the linear
// interpolation in the first fan triangle (two consecutive polyline points
// and the mean of all the polyline's points) that holds it within epsilon
// (area sum against triangle area), or 0 when none does. Neither the
// surface nor the geometry store is changed.
void InterpolateSurfacePointValues(const Surface& surface, const std::vector<int>& point_ids,
                                   const std::vector<double>& point_values, double epsilon,
                                   const CFEMesh& mesh, const std::vector<long>& nodes,
                                   std::vector<double>& values);
