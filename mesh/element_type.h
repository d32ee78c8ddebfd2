// Element types of the finite-element mesh and their per-type figures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The element types; the numbers are those of the mesh files and of every
// table indexed by type (one byte, as every element holds one).
enum class MshElemType : int8_t
{
    INVALID = -1,
    LINE = 1,
    QUAD = 2,
    HEX = 3,
    TRI = 4,
    TET = 5,
    PRIS = 6,
    PYRA = 7
};

// Figures of one element type. The "faces" of a line are its two end points;
// the faces of a quadrilateral or triangle are its edges.
struct ElementTypeFigures
{
    int corner_nodes;
    int quadratic_nodes;  // a quadrilateral that serves as a face has 8
    int edges;
    int faces;
    int dimension;
};

// The figures of a type 1 to 7; null for any other type.
const ElementTypeFigures* ElementTypeTable(MshElemType type);

// The type of a mesh-file keyword: "line", "quad", "hex", "tri", "tet",
// "pris", "pyra" (exact, lower case); any other text gives INVALID.
MshElemType MshElemTypeFromName(std::string_view name);
// The keyword of a type; empty for INVALID.
std::string MshElemTypeName(MshElemType type);

// Largest number of nodes on one element face (a quadratic quadrilateral face).
constexpr int kMaxFaceNodes = 8;
// Largest number of nodes of one element (a quadratic hexahedron).
constexpr int kMaxElementNodes = 20;
