// The node record of a source term (or of a Neumann-type value) in one
// process, with the one-row text form of the process's source-term file.
#pragma once

#include <istream>
#include <ostream>

struct CNodalSourceValue
{
    // Writes geo_node_number, msh_node_number, CurveIndex and node_value
    // (in the stream's current floating-point format), each followed by two
    // blanks, then the line end.
    void WriteLine(std::ostream& os) const;
    // Reads geo_node_number, msh_node_number, CurveIndex and node_value,
    // separated by any white space (line ends included), then skips white
    // space up to the next row. The other fields keep their values. False,
    // with the record unchanged, when the four numbers are not all there.
    bool ReadLine(std::istream& is);

    long geo_node_number = -1;  // the node in the process's mesh
    long msh_node_number = -1;  // its row in the process's equation system
    // The node's share of the source value (integrated over its length, area
    // or volume share where the distribution does so).
    double node_value = 0.0;
    // The integrated weight of a unit value for the distributions that need
    // it (1.0 for point sources of the depth-dependent kinds).
    double node_area = 0.0;
    int CurveIndex = -1;                    // time curve; -1: none
    long msh_node_number_conditional = -1;  // the paired node of a coupled term
    int distribution_type = 0;              // DistributionTypeId of the term
};
