// Source values that depend on the state of the processes, evaluated anew in
// every assembly (EvaluateSourceTermNodeValue in source_term.h is the entry):
// the coupled exchange between overland flow and a subsurface process, the
// semi-analytical diffusion term with its concentration history, the outflow
// over a critical or a normal depth and the Green-Ampt infiltration. The
// evaluations may add to the diagonal of the current matrix (a linearised
// outflow or exchange) and write the process's COUPLING and FLUX node
// values.
//
// Every node argument is the record's msh_node_number: a node of the mesh of
// the term's process and a row of its node value table.
#pragma once

#include <vector>

class CNQProcess;
class CSourceTerm;
struct CNodalSourceValue;

// The concentration history of the analytical terms at one node of the
// process that owns them.
struct SourceTermPastValues
{
    // Per analytical term v: its concentration at time step 1; -1.0 until
    // then.
    std::vector<double> initial_values;
    // Per analytical term v: the value of the last recomputation; empty
    // until the first.
    std::vector<double> last_values;
    // Row 2v: the times, row 2v + 1: the concentrations of term v, newest
    // first; analytical_max_history entries each, zero at creation.
    std::vector<std::vector<double>> history;
};

// One entry per node of the process, in node order; made by the first
// SetNodePastValue, emptied by CSourceTerm::DeletePastValueArrays.
extern std::vector<SourceTermPastValues> source_term_past_values;

// --- Coupled (conditional) terms ---
// The coupled value of the record: ComputeCouplingNODValue.
void GetCouplingNODValue(double& value, const CSourceTerm& term, const CNodalSourceValue& record);
// value: the record's weight in, the exchange out. Adds the exchange
// coefficient to the diagonal and writes the node's head into COUPLING (new
// level) of the term's process.
void ComputeCouplingNODValue(double& value, const CSourceTerm& term,
                             const CNodalSourceValue& record);
// The heads of both sides (the term's process at msh_node_number, the
// coupled process at msh_node_number_conditional): h_this, the coupled head
// h_cond, the reference head h_ref and the coupled node's elevation z_cond.
void GetCouplingHeads(const CSourceTerm& term, const CNodalSourceValue& record, double& h_this,
                      double& h_cond, double& h_ref, double& z_cond);
// The coupling coefficient, upwinded by the water depth of an OVERLAND_FLOW
// node: factor 1 above the storage height, 0 below the ground,
// r^(2 (1 - r)) in between (r the depth over the storage height).
double CouplingUpwindCoefficient(const CNQProcess& process, double head, const CSourceTerm& term,
                                 long node);
// The exchange of the term's process for the coefficient C.
double CouplingExchangeValue(double C, double h_this, double h_ref, double z_cond,
                             const CSourceTerm& term);

// --- Analytical terms ---
// Enters the value as the newest of history row `row` at the node (rows 2v
// times, 2v + 1 concentrations of analytical term v); the oldest entries are
// averaged into the last once the history is full.
void SetNodePastValue(const CSourceTerm& term, long node, int row, double value);

// --- Depth-dependent and infiltration terms ---
// value in: the term's width (CRITICALDEPTH), the infiltration area factor
// (GREEN_AMPT); out: the source value. The outflow terms add their
// derivative to the diagonal and write FLUX; GREEN_AMPT writes the
// cumulative infiltration into COUPLING (new level).
void CriticalDepthSourceValue(double& value, const CSourceTerm& term, long node);
void NormalDepthSourceValue(double& value, const CSourceTerm& term, long node);
void GreenAmptSourceValue(double& value, const CSourceTerm& term, long node);

// The formulas of those terms on plain values.
// The outflow over a critical depth d >= 0: w sqrt(9.81 d^3).
double CriticalDepthOutflow(double width, double depth);
// The outflow at the normal depth x >= 0 with K = c1 w S^c2: in a channel
// K x (w x / (w + 2 x))^c3, else K x^(c3 + 1).
double NormalDepthOutflow(double K, double width, double c3, bool channel, double depth);
// The cumulative infiltration F at the end of a step that starts at F0:
// the root of F - F0 - M ln((F + M) / (F0 + M)) - K dt = 0 by Newton's
// method from F0 (M the suction head plus ponding depth times the moisture
// deficit). A non-converging iteration ends the run after the caller's
// name.
double GreenAmptInfiltration(double F0, double M, double K_dt, const char* caller);

// The specific weight of the first fluid, density times 9.81; ends the run
// after the caller's name without fluid properties.
double SpecificWeight(const char* caller);
