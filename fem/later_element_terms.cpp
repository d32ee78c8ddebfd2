// Element terms of the scalar element object whose material models this
// build does not have yet: the multiphase, PS_GLOBAL and PTC_FLOW blocks, the
// exchange between two continua, the overland Newton form, the vapour,
// evaporation and pressure work terms and the strain coupling coefficients
// of the multiphase equations. Each ends the run with a message naming what
// is missing; the terms that apply only under a condition test it first and
// return without it.
#include <string>

#include "control/base/messages.h"
#include "fem/scalar_element.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"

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

bool CFiniteElementStd::VapourDiffusion() const
{
    return medium && medium->diffusion_model == DIFFUSION_VAPOUR;
}

void CFiniteElementStd::CalCoefLaplaceMultiPhase(int, int)
{
    Later("CalCoefLaplaceMultiPhase", process, "compute the conductance tensors");
}

void CFiniteElementStd::CalCoefLaplacePSGlobal(int, int)
{
    Later("CalCoefLaplacePSGlobal", process, "compute the conductance tensors");
}

void CFiniteElementStd::CalCoefLaplacePTC(int, int)
{
    Later("CalCoefLaplacePTC", process, "compute the conductance tensors");
}

void CFiniteElementStd::CalCoefLaplaceTwoPhase(int)
{
    Later("CalCoefLaplaceTwoPhase", process, "compute the conductance tensor of one phase");
}

// mass2(a + i n, b + j n) += ∫ C_(2i+j) N_a N_b dΩ, C the block mass coefficients
void CFiniteElementStd::AssembleBlockMassMultiPhase()
{
    Later("AssembleBlockMassMultiPhase", process, "assemble the block mass matrix");
}

// mass2(a + i n, a + j n) = C_(2i+j) V / n, C at the element centre, V = ∫ dΩ
void CFiniteElementStd::AssembleLumpedBlockMassMultiPhase()
{
    Later("AssembleLumpedBlockMassMultiPhase", process, "assemble the block mass matrix");
}

// mass2(a + i n, b + j n) += ∫ C_(2i+j) N_a N_b dΩ, C the block mass coefficients
void CFiniteElementStd::AssembleBlockMassPSGlobal()
{
    Later("AssembleBlockMassPSGlobal", process, "assemble the block mass matrix");
}

// mass2(a + i n, a + j n) = C_(2i+j) V / n, C at the element centre, V = ∫ dΩ
void CFiniteElementStd::AssembleLumpedBlockMassPSGlobal()
{
    Later("AssembleLumpedBlockMassPSGlobal", process, "assemble the block mass matrix");
}

// mass2(a + i n, b + j n) += ∫ C_(2i+j) N_a N_b dΩ, C the block mass coefficients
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
    if (!VapourDiffusion()) return;
    Later("AssembleRichardsVapourTerms", process, "assemble the vapour diffusion terms");
}

void CFiniteElementStd::AssemblePressureWorkRHS()
{
    if (!(fluid && fluid->density_model == DENSITY_MIXTURE && VapourDiffusion() && coupled_process))
        return;
    Later("AssemblePressureWorkRHS", process, "assemble the pressure work");
}

void CFiniteElementStd::AssembleEvaporationRHS()
{
    if (!medium || medium->evaporation_model != EVAPORATION_VAPOUR_TRANSPORT) return;
    Later("AssembleEvaporationRHS", process, "assemble the evaporation");
}

void CFiniteElementStd::AssembleThermalAirFlowRHS()
{
    if (!(VapourDiffusion() && coupled_process)) return;
    Later("AssembleThermalAirFlowRHS", process, "assemble the thermal terms");
}

void CFiniteElementStd::AssembleThermalMultiPhaseRHS()
{
    if (!(coupled_process && VapourDiffusion())) return;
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

double CFiniteElementStd::CalCoefStrainCouplingMultiPhase(int)
{
    Later("CalCoefStrainCouplingMultiPhase", process,
          "compute the strain coupling coefficients of the phases");
}
}  // namespace FiniteElement
