// The secondary values of a TWO_PHASE_FLOW pair and of NAPL dissolution.
//
// A two-phase model runs as two TWO_PHASE_FLOW processes next to each other
// in process_list: phase 0 (list position 0) solves the pressure, phase 1
// the nonwetting saturation; each completes the other's node values after a
// solution. NAPL components are the MASS_TRANSPORT components of transport
// phase 3; their mass sets the nonwetting saturation and its density when a
// kinetic reaction dissolves the NAPL.
#pragma once

class CNQProcess;

// Phase 0: the capillary pressure and the second pressure from the
// partner's saturation; phase 1: the wetting saturation and the partner's
// capillary pressure. Then the phase's density and viscosity at every node
// (the NAPL density for phase 1 when napl_dissolution is set).
void UpdateTwoPhaseSecondaryVariables(CNQProcess& process, bool napl_dissolution);
// The nonwetting saturation and density of the saturation process of the
// pair from the NAPL components' mass, after an accepted step.
void CalcNewNAPLSat(CNQProcess& process);
// The NAPL density at node j from the old concentrations of the NAPL
// components; the fluid's density when there is no NAPL mass.
double ComputeNAPLDensity(CNQProcess& process, long node);
