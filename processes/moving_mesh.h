// Moving meshes: the mobile nodes of an unconfined aquifer and the update
// that lets the top of every mobile node column follow the water table.
//
// A node's mobility_flag is -1 when it is fixed, 4 when it is mobile, 1 for
// the top node of a mobile column and 2 for the column's lowest mobile node.
//
// Column arithmetic of layered meshes: a mesh with L layers ("$LAYER") and N
// nodes holds L + 1 node layers of n = N / (L + 1) nodes each, numbered layer
// by layer from the top, so the column below top node j is j, j + n, j + 2n,
// ..., j + L n. A mesh whose node count is not a multiple of L + 1 has no
// such columns; the operations that need them refuse it.
#pragma once

#include <vector>

class CFEMesh;
class CNQProcess;

// Marks the mobile nodes of the process's mesh when a medium makes it an
// unconfined aquifer: a medium with "$UNCONFINED" on a three-dimensional
// mesh, or any medium on a cross-section mesh, whose geometry type is
// "DOMAIN". Every node then becomes mobile, the process's moving_nodes
// becomes 1 and the column ends are marked.
void MSHMarkUnconfinedMobileNodes(CNQProcess* process);

// Per mobile top node j (flag 4): with i the number of mobile nodes below it
// in its column, j gets flag 1 and node j + i n flag 2 (so a top node with
// no mobile node below ends with 2).
void MSHMarkMobileColumnEnds(CFEMesh* mesh);

// The top position and the positions 1, 2, ..., count node layers below it.
std::vector<long> MSHColumnNodeIndices(long top, int count, const CFEMesh& mesh);

// Moves every mobile column of the process's mesh: the top node to the new
// HEAD at the top (capped by the ground surface of an OVERLAND_FLOW mesh,
// and at least 0.1 above the column's lowest mobile node), the nodes between
// evenly spaced. Only z changes.
void MSHMoveFreeSurfaceNodes(CNQProcess* process);
