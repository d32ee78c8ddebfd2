// The assembly kinds of the scalar element object: one row per kind, in the
// order of their numbers, saying which process letters select it, how many
// unknowns a node carries and which pieces of the element object build its
// coefficients, its element matrices, its velocities and its contribution to
// the equation system.
//
//   kind  letters  unknowns  process types
//    0    L        1         LIQUID_FLOW, and every letter no row lists
//    1    U        1         none
//    2    G        1         GROUNDWATER_FLOW
//    3    T        1         TWO_PHASE_FLOW (one process per phase)
//    4    C        1         none
//    5    H        1         HEAT_TRANSPORT
//    6    M        1         MASS_TRANSPORT
//    7    O        1         OVERLAND_FLOW
//    8    R, F     1         RICHARDS_FLOW, RANDOM_WALK; FLUID_FLOW,
//                            FLUID_MOMENTUM, FLUX
//    9    -        1         none
//   10    A        1         AIR_FLOW
//   11    V        2         MULTI_PHASE_FLOW, DEFORMATION_H2
//   12    P        2         PS_GLOBAL
//   13    S        2         PTC_FLOW
//
// The letter of a process is the first letter of its type keyword, except
// AIR_FLOW 'A', PTC_FLOW 'S', MULTI_PHASE_FLOW 'V' and DEFORMATION_H2 'V'
// (the last one only for the element object's own kind; its coupling is that
// of the letter 'D').
//
// A kind with two unknowns per node has element matrices of 2n rows, block
// (a, b) coupling unknown a with unknown b; its conductance tensor is asked
// for block by block (block 2a + b).
//
// Adding a kind: a row in assembly_kinds.cpp and the member functions of the
// element object that the row names (its column binding, its coefficients,
// its conductance tensor and its assembly steps). Nothing outside the table
// tests a kind's number; letters that share a row (R and F, and the letters
// that fall back to liquid flow) are told apart only in that row's column
// binding.
#pragma once

#include <array>

#include "control/base/names.h"

class CNQProcess;
class ElementGPVelocity;

namespace FiniteElement
{
class CFiniteElementStd;

struct AssemblyKindRow
{
    using Bind = void (CFiniteElementStd::*)(CNQProcess&);
    using Step = void (CFiniteElementStd::*)();
    using Coefficient = double (CFiniteElementStd::*)();
    using Tensor = void (CFiniteElementStd::*)(int phase, int block);
    using VelocityValues = ElementGPVelocity& (CFiniteElementStd::*)(ElementGPVelocity&);
    using VelocityGravity = void (CFiniteElementStd::*)(double rho, double rho_g, double* G1,
                                                        double* G2);

    struct SetUp
    {
        // The node-value columns and buffers of the kind, at construction;
        // null reads none.
        Bind bind_columns;
        // The coupled process (SetCouplingProcesses); null couples none.
        Step couple;
        // Node values beyond the primary ones, gathered for each element
        // (PrepareElement); null gathers none.
        Step gather_values;
    };
    struct Coefficients
    {
        // Time derivative, decay, saturation change and advection at the
        // Gauss point; null ends the run ("No valid PCS type").
        Coefficient mass;
        Coefficient storage;
        Coefficient content;
        Coefficient advection;
        // The conductance tensor into mat: phase 0 for the Laplace matrix,
        // 1 for velocities and gravity; block 2a + b of the two-unknown
        // kinds (0 for one unknown). Null leaves mat unchanged.
        Tensor conductance;
        // The factor of the volumetric strain rate of a coupled deformation
        // in the single-phase flow equation (the strain coupling matrix).
        Coefficient strain_coupling;
    };
    // Facts of a kind, or-ed together.
    enum Fact : unsigned
    {
        // The element object owns advection, storage and content matrices
        // (and takes those of a store that keeps them).
        TRANSPORT_MATRICES = 1,
        // The consistent mass matrix takes upwind weights: (N_i + W_i) c N_j.
        UPWIND_MASS = 2,
        // The conductance of a two-dimensional unconfined aquifer is weighted
        // by the saturated thickness sum_i N_i (h_i - z_i).
        SATURATED_THICKNESS = 4,
        // The second unknown is the temperature: the densities of the gravity
        // terms are taken at the element's own temperature.
        OWN_TEMPERATURE = 8,
        // SUPG ($ELE_SUPG) weights the mass and advection matrices, with the
        // diffusivity of the medium's heat conduction over the fluid's
        // c rho, or of the mass dispersion. Other kinds ignore $ELE_SUPG.
        SUPG_CONDUCTION = 16,
        SUPG_DISPERSION = 32,
        // The conductance tensor reads neither the Gauss point nor the shape
        // functions there (nor changes them): the Laplace matrix asks for it
        // without evaluating the shape functions again.
        POINT_FREE_CONDUCTANCE = 64,
    };
    struct Matrices
    {
        // Consistent and lumped mass matrix (into mass, or into mass2 for
        // two unknowns).
        Step mass;
        Step lumped_mass;
        // A block matrix of the theta scheme added to the Laplace matrix on
        // both sides (the advection of the two-unknown kinds); null: none.
        Step theta_advection;
        // The column of the second unknown's old values on the right-hand
        // side of the theta scheme (entries n + i); null for one unknown.
        int CFiniteElementStd::*second_unknown_column;
        // The tensor block of unknown h in the gravity term: 2h + this.
        int gravity_block_offset;
    };
    struct Velocities
    {
        // The node values whose gradient drives the flow (into rhs_buffer; a
        // second phase's into second_phase_buffer); returns the element's
        // velocity record.
        VelocityValues values;
        // Adds rho g along the vertical to the gradients of the phases.
        VelocityGravity gravity;
        // v = sign mat G / u for the first phase.
        int sign;
        // The conductance block of the second phase's velocity; -1: none.
        int second_phase_block;
    };
    // Most steps of an element assembly.
    static constexpr int kMaxSteps = 6;

    int number;           // the AssemblyKind of the element object
    const char* name;     // what it assembles
    const char* letters;  // the process letters that select it
    int unknowns;         // per node: 1, or 2 (blocks of n rows)
    // Fluid phases with a Darcy velocity and a gravity term each: 2 for the
    // multiphase kinds, whose velocity records keep a second phase.
    int phases;
    unsigned facts;
    SetUp set_up;
    Coefficients coefficients;
    Matrices matrices;
    Velocities velocities;
    // The steps of AssembleElement after the preparation, in order; a null
    // step ends the list.
    std::array<Step, kMaxSteps> assembly;

    bool Has(Fact fact) const { return (facts & fact) != 0; }
};

constexpr int kAssemblyKindCount = 14;

// The row of kind number; null outside 0 to 13.
const AssemblyKindRow* FindAssemblyKind(int number);
// The row that a process letter selects (kind 0 for a letter no row lists).
const AssemblyKindRow& AssemblyKindOfLetter(char letter);
// The letter of a process type: the first letter of its keyword, AIR_FLOW 'A',
// PTC_FLOW 'S', MULTI_PHASE_FLOW 'V' and, when h2_is_multiphase,
// DEFORMATION_H2 'V'; ' ' for a type without a keyword.
char ProcessLetterOf(ProcessTypeId type, bool h2_is_multiphase);
}  // namespace FiniteElement
