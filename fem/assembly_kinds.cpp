// The assembly-kind table and its lookups.
#include "fem/assembly_kinds.h"

#include <cstring>
#include <string>

#include "fem/scalar_element.h"

namespace FiniteElement
{
namespace
{
using K = CFiniteElementStd;
using Row = AssemblyKindRow;

// Stands where a kind lacks a term, because a null mass, storage, content or advection entry ends
// the run when it is asked for. Kinds 11 to 13 do hold null in those four and name block mass
// functions of their own instead of kScalarMasses, so nothing run for them may ask for these
// coefficients.
constexpr Row::Coefficient kZero = &K::ZeroCoefficient;
// In the strain coupling column only kind 0 has this; kind 8 names its own function there and the
// other rows have kZero.
constexpr Row::Coefficient kUnit = &K::UnitCoefficient;
// The pieces that the single-unknown kinds share.
constexpr Row::Matrices kScalarMasses = {&K::BuildMassMatrix, &K::BuildLumpedMassMatrix, nullptr,
                                         nullptr, 0};
// The two -1 differ in meaning: the first is the sign, giving v = -mat G / u, the second says that
// there is no conductance block for a second phase. Kind 13 shares this set although it has two
// unknowns, since its second one is a temperature and it has a single fluid phase.
constexpr Row::Velocities kSinglePhase = {&K::SinglePhaseVelocityValues,
                                          &K::SinglePhaseVelocityGravity, -1, -1};

// Rows in the order of their numbers:
//   number, name, letters, unknowns per node, phases, facts,
//   set-up       {columns, coupled process, further node values},
//   coefficients {mass, storage, content, advection, conductance tensor,
//                 strain coupling},
//   matrices     {mass, lumped mass, theta-scheme advection,
//                 second unknown's old column, gravity block offset},
//   velocities   {node values, gravity, sign, second-phase block},
//   assembly steps.
// clang-format off
const Row kRows[kAssemblyKindCount] = {
    {0, "LIQUID_FLOW", "L", 1, 1, 0,
     {&K::BindLiquidFlowColumns, &K::CoupleToHeatTransport, nullptr},
     {&K::LiquidFlowMass, kZero, kZero, kZero, &K::LiquidFlowTensor, kUnit},
     kScalarMasses, kSinglePhase,
     {&K::AssembleThetaScheme, &K::AssembleGravityRHS, &K::AssembleStrainCoupling}},

    {1, "letter U", "U", 1, 1, 0,
     {nullptr, nullptr, nullptr},
     {kZero, kZero, kZero, kZero, nullptr, kZero},
     kScalarMasses, kSinglePhase,
     {&K::AssembleUnknownKind}},

    {2, "GROUNDWATER_FLOW", "G", 1, 1, Row::SATURATED_THICKNESS | Row::POINT_FREE_CONDUCTANCE,
     {&K::BindGroundwaterFlowColumns, &K::CoupleToHeatTransport, nullptr},
     {&K::GroundwaterFlowMass, kZero, kZero, kZero, &K::GroundwaterFlowTensor, kZero},
     kScalarMasses, kSinglePhase,
     {&K::AssembleThetaScheme, &K::AssembleStrainCoupling}},

    {3, "TWO_PHASE_FLOW", "T", 1, 1, Row::UPWIND_MASS,
     {nullptr, &K::CoupleTwoPhasePartner, nullptr},
     {&K::TwoPhaseFlowMass, kZero, kZero, kZero, &K::TwoPhaseFlowTensor, kZero},
     kScalarMasses,
     {&K::TwoPhaseVelocityValues, &K::TwoPhaseVelocityGravity, -1, -1},
     {&K::AssembleTwoPhaseFlow}},

    {4, "letter C", "C", 1, 1, 0,
     {nullptr, nullptr, nullptr},
     {kZero, kZero, kZero, kZero, nullptr, kZero},
     kScalarMasses, kSinglePhase,
     {&K::CopySaturationValues}},

    {5, "HEAT_TRANSPORT", "H", 1, 1, Row::TRANSPORT_MATRICES | Row::SUPG_CONDUCTION,
     {&K::BindHeatTransportColumns, &K::CoupleToFlow, nullptr},
     {&K::HeatTransportMass, kZero, kZero, &K::HeatTransportAdvection, &K::HeatTransportTensor,
      kZero},
     kScalarMasses, kSinglePhase,
     {&K::AssembleAdvectiveThetaScheme, &K::AssemblePressureWorkRHS, &K::AssembleEvaporationRHS}},

    {6, "MASS_TRANSPORT", "M", 1, 1, Row::TRANSPORT_MATRICES | Row::SUPG_DISPERSION,
     {&K::BindMassTransportColumns, &K::CoupleMassTransport, nullptr},
     {&K::MassTransportMass, &K::MassTransportStorage, &K::MassTransportContent,
      &K::MassTransportAdvection, &K::MassTransportTensor, kZero},
     kScalarMasses, kSinglePhase,
     {&K::AssembleAdvectiveThetaScheme}},

    {7, "OVERLAND_FLOW", "O", 1, 1, 0,
     {&K::BindOverlandFlowBuffers, nullptr, nullptr},
     {kUnit, kZero, kZero, kUnit, &K::OverlandFlowTensor, kZero},
     kScalarMasses, kSinglePhase,
     {&K::AssembleOverlandFlow}},

    {8, "RICHARDS_FLOW", "RF", 1, 1, 0,
     {&K::BindRichardsFlowColumns, &K::CoupleToHeatTransport, nullptr},
     {&K::RichardsFlowMass, kZero, kZero, kZero, &K::RichardsFlowTensor,
      &K::RichardsFlowStrainCoupling},
     kScalarMasses, kSinglePhase,
     {&K::AssembleRichardsVapourTerms, &K::AssembleThetaScheme, &K::AssembleGravityRHS,
      &K::AssembleStrainCoupling}},

    // No letter selects kind 9; it assembles nothing.
    {9, "no letter", "", 1, 1, 0,
     {nullptr, nullptr, nullptr},
     {kUnit, kZero, kZero, kZero, nullptr, kZero},
     kScalarMasses, kSinglePhase,
     {}},

    {10, "AIR_FLOW", "A", 1, 1, Row::TRANSPORT_MATRICES,
     {&K::BindAirFlowColumns, &K::CoupleToHeatTransport, nullptr},
     {&K::AirFlowMass, kZero, kZero, &K::AirFlowAdvection, &K::AirFlowTensor, kZero},
     kScalarMasses, kSinglePhase,
     {&K::AssembleAdvectiveThetaScheme, &K::AssembleThermalAirFlowRHS}},

    {11, "MULTI_PHASE_FLOW", "V", 2, 2, 0,
     {&K::BindMultiPhaseFlowColumns, &K::CoupleToHeatTransport, &K::GatherSecondPressure},
     {nullptr, nullptr, nullptr, nullptr, &K::CalCoefLaplaceMultiPhase, kZero},
     {&K::AssembleBlockMassMultiPhase, &K::AssembleLumpedBlockMassMultiPhase, nullptr,
      &K::pressure2_index_old, 1},
     {&K::MultiPhaseVelocityValues, &K::MultiPhaseVelocityGravity, 1, 4},
     {&K::AssembleThetaScheme, &K::AssembleGravityRHS, &K::AssembleThermalMultiPhaseRHS,
      &K::AssembleMultiPhaseStrainCoupling}},

    {12, "PS_GLOBAL", "P", 2, 2, 0,
     {&K::BindPSGlobalColumns, &K::CoupleToHeatTransport, &K::GatherSecondSaturation},
     {nullptr, nullptr, nullptr, nullptr, &K::CalCoefLaplacePSGlobal, kZero},
     {&K::AssembleBlockMassPSGlobal, &K::AssembleLumpedBlockMassPSGlobal, nullptr,
      &K::saturation2_index_old, 0},
     {&K::PSGlobalVelocityValues, &K::PSGlobalVelocityGravity, -1, 4},
     {&K::AssemblePSGlobalThetaScheme, &K::AssembleCapillaryPressureTerms, &K::AssembleGravityRHS,
      &K::AssembleMultiPhaseStrainCoupling, &K::AssemblePSGlobalRHS}},

    // The temperature is the second unknown, on the right-hand side at its
    // old level like the pressure. The block mass is never lumped.
    {13, "PTC_FLOW", "S", 2, 1, Row::TRANSPORT_MATRICES | Row::OWN_TEMPERATURE,
     {&K::BindPTCFlowColumns, &K::CoupleToMassTransport, &K::GatherTemperatures},
     {nullptr, nullptr, nullptr, nullptr, &K::CalCoefLaplacePTC, kZero},
     {&K::AssembleBlockMassPTC, &K::AssembleBlockMassPTC, &K::AssembleAdvectionPTC,
      &K::temperature_index_old, 0},
     kSinglePhase,
     {&K::AssembleThetaScheme, &K::AssembleGravityRHS}},
};
// clang-format on
}  // namespace

// Returns a pointer into the constant table, valid for the whole run and not to be freed. Callers
// must be ready for null.
const AssemblyKindRow* FindAssemblyKind(int number)
{
    // With 14 rows, -1 and 14 give null, while 13 gives the PTC_FLOW row.
    if (number < 0 || number >= kAssemblyKindCount) return nullptr;
    // The number is used directly as the position and is not compared with the row's own number
    // field, so a row put in out of order would hand out another kind's functions.
    return &kRows[number];
}

// Tries the rows in order and takes the first that lists the letter, so a letter added to two rows
// would go to the lower number. 'F' reaches kind 8 through "RF". Each row needs a non-null letters
// string, even if empty as in kind 9: raising kAssemblyKindCount without adding a row would leave
// a zero-filled one, whose null pointer strchr must not be given.
const AssemblyKindRow& AssemblyKindOfLetter(char letter)
{
    // strchr counts the terminating zero as part of the string, so '\0' would match the first row
    // tried, and would match the empty letters of kind 9 as well. The test sends it straight to
    // the fallback.
    if (letter != '\0')
        for (const Row& row : kRows)
            if (std::strchr(row.letters, letter)) return row;
    // Reached for '\0' and for letters that no row lists, such as 'D' or the ' ' of a type without
    // a keyword. The result is therefore a valid row for whatever letter comes in, and a mistyped
    // letter shows up as liquid flow, not as an error.
    return kRows[0];
}

// The result is meant for AssemblyKindOfLetter. The switch handles the types whose letter is fixed
// here; the others fall through to the keyword. Different types may share a letter, so the type
// cannot be recovered from it.
char ProcessLetterOf(ProcessTypeId type, bool h2_is_multiphase)
{
    switch (type)
    {
        case AIR_FLOW:
            return 'A';
        // The keyword's own 'P' would select kind 12, PS_GLOBAL, instead of kind 13.
        case PTC_FLOW:
            return 'S';
        // The keyword's own 'M' would select kind 6, MASS_TRANSPORT, instead of kind 11.
        case MULTI_PHASE_FLOW:
            return 'V';
        case DEFORMATION_H2:
            // With the flag set, 'V' leads to kind 11 and its two unknowns per node. Without it
            // the break leads to the keyword's 'D', which no row lists, so a lookup by that letter
            // ends at kind 0.
            if (h2_is_multiphase) return 'V';
            break;
        default:
            break;
    }
    const std::string name = ProcessTypeName(type);
    // The blank keeps an empty name from yielding '\0'; no row lists it, so it selects kind 0.
    return name.empty() ? ' ' : name[0];
}
}  // namespace FiniteElement
