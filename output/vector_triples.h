// Vector triples among node value names: three component names written as
// one 3-component array by the VTK writers.
//
// A triple is a name of the velocity table below, or a name that ends in
// "_X" with an optional digit (DISPLACEMENT_X1) whose "_Y" and "_Z"
// partners are listed as well. Every other name, whatever letters it holds
// ("FLUX"), stays a scalar.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// The velocity triples and the name of the array each becomes.
struct VelocityNames
{
    const char* x;
    const char* y;
    const char* z;
    const char* array_name;
};
extern const VelocityNames vtk_velocity_names[3];

struct NodeValueVector
{
    // Position of the x name in the list.
    std::size_t position = 0;
    std::array<std::string, 3> components;
    // Row of vtk_velocity_names; -1 for a triple found by its name ending.
    int velocity_row = -1;
    // The array name of a triple outside the table: the name without its
    // axis part, the digit kept (DISPLACEMENT_X1 gives DISPLACEMENT1).
    std::string stem_name;
};

struct NodeValueLayout
{
    // In list order of their x names.
    std::vector<NodeValueVector> vectors;
    // Per listed name: it is a component of one of the vectors.
    std::vector<bool> in_vector;
};

// The vectors among the names. A row of the velocity table is a vector
// when its x name is listed (the other components need not be); a listed y
// or z name of it belongs to it.
NodeValueLayout FindNodeValueVectors(const std::vector<std::string>& names);
