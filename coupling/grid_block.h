// One active cell of the ECLIPSE grid. Block b is element b of the first
// mesh, with the same corners.
//
// Corner order (ECLIPSE's): corner c = i-bit + 2 j-bit + 4 k-bit, so 0 (i,j,k),
// 1 (i+1,j,k), 2 (i,j+1,k), 3 (i+1,j+1,k), and 4 to 7 the same one layer
// deeper. The element's nodes 0 to 7 are the corners 0, 1, 3, 2, 4, 5, 7, 6.
#pragma once

#include <array>
#include <vector>

// The ECLIPSE corner of each node of the matching hexahedron.
constexpr std::array<int, 8> kCornerOfElementNode = {0, 1, 3, 2, 4, 5, 7, 6};

// Positions in GridBlock::neighbours.
enum BlockSide : int
{
    SIDE_I_MINUS = 0,
    SIDE_I_PLUS = 1,
    SIDE_J_MINUS = 2,
    SIDE_J_PLUS = 3,
    SIDE_K_MINUS = 4,
    SIDE_K_PLUS = 5,
};

struct GridBlock
{
    long index = 0;  // position among the active blocks: the element's index
    long i = 0;      // ECLIPSE cell indices of the COORDS record
    long j = 0;
    long k = 0;
    // Corner coordinates in ECLIPSE order; z is the depth (positive
    // downwards).
    std::array<double, 8> corner_x{};
    std::array<double, 8> corner_y{};
    std::array<double, 8> corner_z{};
    std::array<double, 3> centroid{};  // of the matching element
    int active = 0;                    // active flag of the COORDS record
    double volume = 0.0;               // of the matching element
    // Indices into EclipseCoupling::faces; after ConnectFacesToElements
    // six, in the order I+, I-, J+, J-, K+, K-.
    std::vector<int> face_indices;
    // Block indices across the sides I-, I+, J-, J+, K-, K+; -1 where there
    // is none.
    std::array<int, 6> neighbours{-1, -1, -1, -1, -1, -1};
};
