#include "coupling/block_face.h"

#include <cmath>

#include "control/base/messages.h"
#include "mesh/node.h"

namespace
{
Point3 Minus(const Point3& a, const Point3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point3 Cross(const Point3& a, const Point3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Length(const Point3& a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}
}  // namespace

double PointDistance(const Point3& a, const Point3& b)
{
    const double d = Length(Minus(a, b));
    return std::isnan(d) ? -1.0 : d;
}

void FacePlane::SetFromPoints(const Point3& p0, const Point3& p1, const Point3& p2)
{
    point = p0;
    edge1 = Minus(p1, p0);
    edge2 = Minus(p2, p0);
    const Point3 n = Cross(edge1, edge2);
    const double length = Length(n);
    for (int i = 0; i < 3; ++i) normal[i] = n[i] / length;
    distance = normal[0] * point[0] + normal[1] * point[1] + normal[2] * point[2];
}

bool BlockFace::SetCorners(Mesh_Group::CNode* c0, Mesh_Group::CNode* c1, Mesh_Group::CNode* c2,
                           Mesh_Group::CNode* c3)
{
    corners = {c0, c1, c2, c3};
    corner_count = 4;
    plane = std::make_unique<FacePlane>();
    plane->SetFromPoints(c0->Coordinates(), c1->Coordinates(), c2->Coordinates());
    // Three corners on one line leave the normal undefined (0 / 0).
    for (double n : plane->normal)
        if (!std::isfinite(n)) return false;
    return CalculateCentroidAndArea(c0->Coordinates(), c1->Coordinates(), c3->Coordinates(),
                                    c2->Coordinates());
}

bool BlockFace::CalculateCentroidAndArea(const Point3& p0, const Point3& p1, const Point3& p3,
                                         const Point3& p2)
{
    if (corner_count > 4) ExitWithError("Error: The face has more than 4 corner points!");
    // Each triangle: half the length of the cross product of its edges from
    // p0; its centroid the mean of its corners.
    const double area_a = 0.5 * Length(Cross(Minus(p1, p0), Minus(p3, p0)));
    const double area_b = 0.5 * Length(Cross(Minus(p2, p0), Minus(p3, p0)));
    const double total = area_a + area_b;
    if (!(total > 0.0)) return false;
    for (int i = 0; i < 3; ++i)
    {
        const double centroid_a = (p0[i] + p1[i] + p3[i]) / 3.0;
        const double centroid_b = (p0[i] + p2[i] + p3[i]) / 3.0;
        centroid[i] = (area_b * centroid_b + area_a * centroid_a) / total;
    }
    area = total;
    return true;
}

void BlockFace::SetPhaseFlow(int phase, bool radial)
{
    // The normal of an I face points along +x, of a J face along +y, of a K
    // face along +z (upwards: the mesh's z is the negative depth).
    const char axis = direction.empty() ? ' ' : direction[0];
    const double* n = plane->normal.data();
    if (!radial && axis == 'I' && n[0] < 0.0)
        ExitWithError("Error at the normal vector. The i-component is not positiv!");
    if (!radial && axis == 'J' && n[1] < 0.0)
        ExitWithError("Error at the normal vector. The j-component is not positiv!");
    if (axis == 'K' && n[2] < 0.0)
        ExitWithError("Error at the normal vector. The k-component is not positiv!");
    PhaseFaceFlow& flow = phase_flows[static_cast<std::size_t>(phase)];
    for (int i = 0; i < 3; ++i) flow.flow_vector[i] = flow.flux * n[i];
}
