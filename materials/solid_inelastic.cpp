// The entries of the deformation element into the plasticity and creep
// models of a solid. This build does not compute them yet: each ends the
// run with a message naming the model and the solid's block.
#include <string>

#include "control/base/messages.h"
#include "materials/solid_properties.h"

namespace
{
[[noreturn]] void NotBuilt(const CSolidProperties& s, const char* operation, const char* what)
{
    ExitNotBuilt(std::string("CSolidProperties::") + operation,
                 std::string("integrate the stresses of ") + what + " of the " + s.BlockName());
}

constexpr const char* kDruckerPrager = "the Drucker-Prager plasticity";
constexpr const char* kSingleYieldSurface = "the single-yield-surface plasticity";
constexpr const char* kCamClay = "the Cam-clay plasticity";
constexpr const char* kCreep = "the creep models";
}  // namespace

void CSolidProperties::SetupDruckerPragerParameters()
{
    NotBuilt(*this, "SetupDruckerPragerParameters", kDruckerPrager);
}

bool CSolidProperties::DruckerPragerStressIntegration(int, ElementStressRecord&, double*, double&,
                                                      int)
{
    NotBuilt(*this, "DruckerPragerStressIntegration", kDruckerPrager);
}

void CSolidProperties::DruckerPragerConsistentTangent(Math_Group::Matrix&, double, int)
{
    NotBuilt(*this, "DruckerPragerConsistentTangent", kDruckerPrager);
}

bool CSolidProperties::DruckerPragerStressNoReturnMapping(int, ElementStressRecord&, double*, int)
{
    NotBuilt(*this, "DruckerPragerStressNoReturnMapping", kDruckerPrager);
}

void CSolidProperties::DruckerPragerTangent(Math_Group::Matrix&)
{
    NotBuilt(*this, "DruckerPragerTangent", kDruckerPrager);
}

int CSolidProperties::MatCalcStressKX(int, ElementStressRecord&, const Math_Group::Matrix&,
                                      Math_Group::Matrix&, double*, int)
{
    NotBuilt(*this, "MatCalcStressKX", kSingleYieldSurface);
}

void CSolidProperties::ResizeYieldSurfaceWorkMatrices(int)
{
    NotBuilt(*this, "ResizeYieldSurfaceWorkMatrices", kSingleYieldSurface);
}

void CSolidProperties::CamClayStressIntegration(int, ElementStressRecord&, double*,
                                                Math_Group::Matrix&, int)
{
    NotBuilt(*this, "CamClayStressIntegration", kCamClay);
}

void CSolidProperties::CamClayStressIntegrationSwelling(int, ElementStressRecord&, double*,
                                                        Math_Group::Matrix&, int)
{
    NotBuilt(*this, "CamClayStressIntegrationSwelling", kCamClay);
}

void CSolidProperties::CreepStrainIncrement(int, double*, double*, double)
{
    NotBuilt(*this, "CreepStrainIncrement", kCreep);
}

void CSolidProperties::Lubby2CreepStrainIncrement(ElementStressRecord&, double*, double*, double)
{
    NotBuilt(*this, "Lubby2CreepStrainIncrement", kCreep);
}

void CSolidProperties::ResetCreepState()
{
    NotBuilt(*this, "ResetCreepState", kCreep);
}

void CSolidProperties::AccumulateCreepState(ElementStressRecord&, int)
{
    NotBuilt(*this, "AccumulateCreepState", kCreep);
}
