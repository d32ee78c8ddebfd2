// The reaction system of one mesh node: dc/dt = f(c) for the concentrations
// of all components, and its Jacobian, as the stiff integrator calls them.
//
// Every concentration is an amount per unit volume of the component's own
// transport phase; a rate computed in one phase enters another through the
// ratio of the phase volume fractions (and, for sorbed species, the density
// of the sorbed phase). Three reaction types contribute:
//   monod     G = k c_b [C / (B + C)] prod_j (x_j / (K_j + x_j))^m_j
//                 prod_i K_i / (K_i + x_i)
//             (bacteria capacity C over the biomass sum B, Monod and
//             threshold terms, inhibition terms); dc_b/dt += G when the
//             bacteria grow, dc_i/dt += Y_i G theta_b / theta_i for the
//             production stoichiometry Y;
//   exchange  linear r = k (Kd' c_D - c_S) (Kd = 0: k (c_D - c_S) over each
//             phase volume), Freundlich r = k (Kf c_D^p - c_S), Langmuir
//             r = (Q - O_s) k c_D - k_d c_S on surface s with the occupation
//             O_s; dc_S/dt += r, dc_D/dt -= r theta_S rho_S / theta_D;
//   NAPL      r = k A (Csat - c_D) from the NAPL species N into water:
//             dc_N/dt -= r, dc_D/dt += r / theta_D.
// A sorption or dissolution rate that would remove more than is there within
// the kinetic step is cut to remove exactly that.
//
// Vectors and the matrix are one-based (entry i + 1 is component i). The
// phase volumes and densities of a node are gathered once per node
// integration (PrepareKineticNode); the functions allocate nothing.
#pragma once

#include <vector>

#include "solvers/index_range.h"

// The values the rates of one node take from the model besides the
// concentrations, and the work vector of the Jacobian. Held by the
// settings object (kinetic_settings.h).
struct KineticNodeState
{
    long node = -1;  // the node of the values; -1: none gathered yet
    // Per component: the volume fraction and the density of its transport
    // phase at the node, for the components whose rates use them (0
    // otherwise).
    std::vector<double> phase_volume;
    std::vector<double> density;
    // Per component, fixed for the run: its rates use its phase volume, its
    // density (filled on the first preparation).
    std::vector<char> uses_volume;
    std::vector<char> uses_density;
    // The porosity at the node (time weight 1) for the "Fe3" inhibition
    // terms; negative until one asks for it.
    double porosity = -1.0;
    // d G / d c of the Monod rate in hand (1..n).
    OdeVector gradient;
};

// Gathers the phase volumes and densities of the node into the settings
// object's node state. The rates gather them themselves for a node other
// than the last one; the node integration calls this before every
// integration so that the values are those of the current step.
void PrepareKineticNode(long node);

// dcdt[1..n] at the node; t takes no part.
void KineticDerivatives(double t, const OdeVector& c, OdeVector& dcdt, int n, long node);

// dfdc(i, j) = d dcdt_i / d c_j and dfdt = 0 at the node: the derivative of
// KineticDerivatives wherever that is smooth (the removal limits take no
// part; at |x| <= 1e-20 a Monod term takes the rate of the other factors
// over its half-saturation concentration).
void KineticJacobian(double t, const OdeVector& c, OdeVector& dfdt, OdeMatrix& dfdc, int n,
                     long node);
