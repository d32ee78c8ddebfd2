// The creep laws of a solid: the viscous strain increment of one time step
// from the stored stress, in the direction of its deviator s with the von
// Mises stress s_eq = sqrt(1.5 s:s). NORTON and PEXA keep no state; LUBBY2
// adds a Kelvin (transient) strain per element that saturates at
// t = s_eq exp(k1 s_eq) / G_K0 to a Maxwell (steady) strain.
//
// The creep strain vector receives the negative creep strain increment; the
// deformation element turns it into a stress correction D e.
#include <cfloat>
#include <cmath>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "fem/element_stress_record.h"
#include "materials/solid_properties.h"
#include "materials/stress_tensor.h"

namespace
{
constexpr double kGasConstant = 8.314472;

// The stress replaced by its deviator; answers s_eq.
double DeviatorAndEquivalentStress(double* stress, int n)
{
    RemoveMeanStress(stress);
    return std::sqrt(1.5 * TensorDoubleContraction(stress, stress, TensorDimensionCode(n)));
}

double CreepParameter(const CSolidProperties& s, int row, const char* operation)
{
    if (!s.creep_data || s.creep_data->Rows() <= row)
        ExitWithError(std::string("Error in CSolidProperties::") + operation + ": " +
                      s.BlockName() + ": the creep model " + std::to_string(s.creep_model) +
                      " has no parameter " + std::to_string(row + 1));
    return s.creep_data->At(row, 0);
}
}  // namespace

void CSolidProperties::CreepStrainIncrement(int n, double* stress, double* creep_strain, double T)
{
    // creep -= g s / s_eq, g = dt A s_eq^n (NORTON) or
    // dt 1.5 A exp(-Q / (R (T + 273.15))) s_eq^n (PEXA)
    const double s_eq = DeviatorAndEquivalentStress(stress, n);
    if (s_eq < DBL_MIN) return;
    double g = 0.0;
    if (creep_model == 1)
        g = time_step_size * CreepParameter(*this, 0, "CreepStrainIncrement") *
            std::pow(s_eq, CreepParameter(*this, 1, "CreepStrainIncrement"));
    else if (creep_model == 2)
        g = time_step_size * 1.5 * CreepParameter(*this, 0, "CreepStrainIncrement") *
            std::exp(-CreepParameter(*this, 2, "CreepStrainIncrement") /
                     (kGasConstant * (T + 273.15))) *
            std::pow(s_eq, CreepParameter(*this, 1, "CreepStrainIncrement"));
    for (int i = 0; i < n; ++i) creep_strain[i] -= g * stress[i] / s_eq;
}

void CSolidProperties::Lubby2CreepStrainIncrement(ElementStressRecord& record, double* stress,
                                                  double* creep_strain, double T)
{
    const char* who = "Lubby2CreepStrainIncrement";
    const Math_Group::Matrix& kelvin = *record.model_history;
    const int n = kelvin.Rows();
    const int dim = TensorDimensionCode(n);
    const double s_eq = DeviatorAndEquivalentStress(stress, n);
    // 1. The equivalent Kelvin strain.
    double e[6];
    for (int i = 0; i < n; ++i) e[i] = kelvin.At(i, 0);
    const double e_eq = std::sqrt(2.0 / 3.0 * TensorDoubleContraction(e, e, dim));
    // 2. The maximum Kelvin strain, the viscosities, the temperature factor.
    const double t = s_eq * std::exp(CreepParameter(*this, 4, who) * s_eq) /
                     CreepParameter(*this, 6, who);
    const double eta_K = CreepParameter(*this, 3, who) * std::exp(CreepParameter(*this, 5, who) * s_eq);
    const double eta_M = CreepParameter(*this, 0, who) * std::exp(CreepParameter(*this, 1, who) * s_eq);
    const double theta = std::exp(CreepParameter(*this, 2, who) * (T + 273.16));
    if (t < 2.220446e-16) return;
    // 3. The Kelvin part P / eta_K and the Maxwell part 1 / (Theta eta_M).
    const double P = 1.0 - e_eq / t;
    const double R = P / eta_K + 1.0 / (theta * eta_M);
    const double dt = time_step_size;
    for (int i = 0; i < n; ++i)
    {
        creep_data->At(i, 1) += 1.5 * dt * P * stress[i] / eta_K;
        creep_strain[i] -= 1.5 * dt * R * stress[i];
    }
}

void CSolidProperties::ResetCreepState()
{
    if (!creep_data || creep_data->Cols() < 2) return;
    for (int i = 0; i < creep_data->Rows() && i < 6; ++i) creep_data->At(i, 1) = 0.0;
}

void CSolidProperties::AccumulateCreepState(ElementStressRecord& record, int gauss_points)
{
    // The element's Kelvin strain grows by the mean of its points' increments.
    if (!record.model_history || !creep_data || creep_data->Cols() < 2 || gauss_points < 1)
        return;
    Math_Group::Matrix& kelvin = *record.model_history;
    for (int i = 0; i < kelvin.Rows() && i < creep_data->Rows(); ++i)
        kelvin.At(i, 0) += creep_data->At(i, 1) / gauss_points;
}
