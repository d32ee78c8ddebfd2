// What the fluxes a process gives to the output share: the element edges
// that lie on a polyline, and the velocity process of a process.
#pragma once

#include <array>
#include <vector>

class CFEMesh;
class CNQProcess;
namespace GEOLIB
{
class Polyline;
}

// An edge of a mesh element whose two end nodes lie on a polyline.
struct PolylineEdge
{
    long element;
    long nodes[2];  // the end nodes, in the element's edge order
};

// The element edges on the polyline in element order, each mesh edge once
// (with the first element that has it), so that an edge inside the domain
// counts from one side only. The nodes are searched with the tolerance of
// the polyline of the same name in the global geometry store, when there
// is one. Elements of other than two dimensions are left out.
std::vector<PolylineEdge> ElementEdgesOnPolyline(CFEMesh& mesh, const GEOLIB::Polyline& polyline);

// The process whose element velocities a process's fluxes use: the process
// itself when it is a flow process, else the first GROUNDWATER_FLOW
// process; null when there is none.
CNQProcess* FluxVelocityProcess(CNQProcess& process);

// The old-level columns of the element velocities VELOCITY1_X, _Y, _Z of
// the process's velocity process into columns; answers the component of
// the first one missing, -1 when all are there.
int FluxVelocityColumns(CNQProcess& process, int columns[3]);

// The unit normal of a planar element's plane, unit((p1 - p0) x (p2 - p0));
// zeros for an element of fewer than three nodes or a degenerate one.
std::array<double, 3> ElementPlaneNormal(const CFEMesh& mesh, long element);
