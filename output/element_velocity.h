// The velocity of an element as the output writes it: the Darcy velocity at
// the element's first Gauss point (its record in gp_velocity_store), in x, y,
// z.
//
// The record holds the velocity in the axes the element code works in: a
// line along y or z, and an x-z plane, have their axes first. The mesh's
// coordinate code turns them back: 11 (along y) rows 1, 0, 2; 12 (along z)
// rows 2, 1, 0; 21 (x-y plane) rows 0, 1 and a zero z; 22 (x-z plane) rows
// 0, 2, 1; any other code rows 0, 1, 2.
#pragma once

#include <array>

class CFEMesh;

// The velocity of element e of the mesh; a missing record ends the run with
// a message naming the writer.
std::array<double, 3> ElementVelocity(const CFEMesh& mesh, long e, const char* writer);
