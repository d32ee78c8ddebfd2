// The inner flux of a node for the output value "FLUX" of polyline profiles
// and point time curves: the node's right-hand-side entry of the process's
// parabolic equation, assembled from the elements next to the node on one
// side of the flow.
//
// The right-hand sides the fluxes are assembled in are kept when the first
// flux of a writer call is asked for and given back when the call ends, so
// writing output never changes a process's equation system.
#pragma once

#include <memory>
#include <vector>

class CNQProcess;
struct NodeValueColumn;

class InnerFluxes
{
public:
    // at_start: the output of the initial state, whose fluxes are 0 (there
    // is no step length yet). on_polyline: flags per mesh node of the nodes
    // on the polyline whose edges select the side; null for a point.
    InnerFluxes(bool at_start, const std::vector<char>* on_polyline);
    ~InnerFluxes();
    InnerFluxes(const InnerFluxes&) = delete;
    InnerFluxes& operator=(const InnerFluxes&) = delete;

    // The inner flux of the column's process at the node.
    double At(const NodeValueColumn& column, long node);

private:
    struct Kept
    {
        CNQProcess* process;
        std::vector<double> rhs;
    };
    bool at_start_;
    const std::vector<char>* on_polyline_;
    std::vector<Kept> kept_;
};
