// Element terms of the scalar element object whose material models this
// build does not have yet: the multiphase, PS_GLOBAL and PTC_FLOW blocks, the
// exchange between two continua, the overland Newton form, the vapour,
// evaporation and pressure work terms and the couplings to a deformation
// process. Each ends the run with a message naming what is missing.
#include <string>

#include "control/base/messages.h"
#include "fem/scalar_element.h"

namespace FiniteElement
{
namespace
{
[[noreturn]] void Later(const char* routine, const CNQProcess* p, const std::string& what)
{
    ExitNotBuilt(std::string("CFiniteElementStd::") + routine,
                 what + " of " + (p ? p->TypeName() : std::string("the process")));
}
}  // namespace

void CFiniteElementStd::CalCoefLaplaceMultiPhase(int, int)
{
    Later("CalCoefLaplaceMultiPhase", process, "compute the conductance tensors");
}

void CFiniteElementStd::CalCoefLaplacePSGlobal(int, int)
{
    Later("CalCoefLaplacePSGlobal", process, "compute the conductance tensors");
}

void CFiniteElementStd::CalCoefLaplacePTC(int)
{
    Later("CalCoefLaplacePTC", process, "compute the conductance tensors");
}

void CFiniteElementStd::CalCoefLaplaceTwoPhase(int)
{
    Later("CalCoefLaplaceTwoPhase", process, "compute the conductance tensor of one phase");
}

void CFiniteElementStd::AssembleBlockMassMultiPhase()
{
    Later("AssembleBlockMassMultiPhase", process, "assemble the block mass matrix");
}

void CFiniteElementStd::AssembleLumpedBlockMassMultiPhase()
{
    Later("AssembleLumpedBlockMassMultiPhase", process, "assemble the block mass matrix");
}

void CFiniteElementStd::AssembleBlockMassPSGlobal()
{
    Later("AssembleBlockMassPSGlobal", process, "assemble the block mass matrix");
}

void CFiniteElementStd::AssembleLumpedBlockMassPSGlobal()
{
    Later("AssembleLumpedBlockMassPSGlobal", process, "assemble the block mass matrix");
}

void CFiniteElementStd::AssembleBlockMassPTC()
{
    Later("AssembleBlockMassPTC", process, "assemble the block mass matrix");
}

void CFiniteElementStd::AssembleAdvectionPTC()
{
    Later("AssembleAdvectionPTC", process, "assemble the advection blocks");
}

void CFiniteElementStd::AssembleContinuumExchange()
{
    Later("AssembleContinuumExchange", process, "assemble the exchange between two continua");
}

void CFiniteElementStd::AssembleOverlandNewton()
{
    Later("AssembleOverlandNewton", process, "assemble the Newton form");
}

void CFiniteElementStd::AssembleRichardsVapourTerms()
{
    Later("AssembleRichardsVapourTerms", process, "assemble the vapour diffusion terms");
}

void CFiniteElementStd::AssemblePressureWorkRHS()
{
    Later("AssemblePressureWorkRHS", process, "assemble the pressure work");
}

void CFiniteElementStd::AssembleEvaporationRHS()
{
    Later("AssembleEvaporationRHS", process, "assemble the evaporation");
}

void CFiniteElementStd::AssembleThermalAirFlowRHS()
{
    Later("AssembleThermalAirFlowRHS", process, "assemble the thermal terms");
}

void CFiniteElementStd::AssembleThermalMultiPhaseRHS()
{
    Later("AssembleThermalMultiPhaseRHS", process, "assemble the thermal terms");
}

void CFiniteElementStd::AssembleCapillaryPressureRHS()
{
    Later("AssembleCapillaryPressureRHS", process, "assemble the capillary pressure terms");
}

void CFiniteElementStd::AssemblePSGlobalRHS()
{
    Later("AssemblePSGlobalRHS", process, "assemble the right-hand side");
}

void CFiniteElementStd::AssembleStrainCoupling()
{
    Later("AssembleStrainCoupling", process, "assemble the coupling to the deformation");
}

void CFiniteElementStd::AssembleMultiPhaseStrainCoupling()
{
    Later("AssembleMultiPhaseStrainCoupling", process, "assemble the coupling to the deformation");
}
}  // namespace FiniteElement
