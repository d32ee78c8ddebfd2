// The intrinsic permeability tensor, its porosity-dependent laws and the
// stress factors.
#include <algorithm>
#include <cmath>

#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "materials/medium_properties.h"
#include "processes/deformation_process.h"
#include "processes/process.h"

namespace
{
// Both ends are excluded because the two laws below divide by nref and Kozeny-Carman also divides
// by 1 - n. A NaN fails both comparisons, so callers take their fallback for it.
bool InOpenUnitInterval(double x)
{
    return x > 0.0 && x < 1.0;
}

double Cube(double x)
{
    return x * x * x;
}
}  // namespace

// Scales the reference permeability with the cube of the porosity ratio. A kref outside (0, 1] or
// a porosity outside (0, 1) returns kref unchanged, without a message. Example: kref = 1e-12, nref
// = 0.2 and n = 0.1 give 1e-12 * 0.5^3 = 1.25e-13.
double PermeabilityPorosityCubicLaw(double kref, double nref, double n)
{
    if (kref <= 0.0 || kref > 1.0 || !InOpenUnitInterval(nref) || !InOpenUnitInterval(n))
        return kref;
    // kref (n / nref)^3
    return kref * Cube(n / nref);
}

// Guards as in the cubic law, with a second factor for the solid fraction. For kref = 1e-12, nref
// = 0.2 and n = 0.1 that factor is (0.8 / 0.9)^2 = 0.790, which lowers 1.25e-13 to about 9.88e-14.
double PermeabilityKozenyCarman(double kref, double nref, double n)
{
    if (kref <= 0.0 || kref > 1.0 || !InOpenUnitInterval(nref) || !InOpenUnitInterval(n))
        return kref;
    // kref (n / nref)^3 ((1 - nref) / (1 - n))^2
    const double r = (1.0 - nref) / (1.0 - n);
    return kref * Cube(n / nref) * r * r;
}

// Turns a value name into a column of the process's element values. The code after each check
// counts on ExitWithError not returning: owner is dereferenced and column is handed back as valid.
// Callers add 1 to the result to reach the second column of a value.
int CMediumProperties::ProcessElementColumn(const CNQProcess* owner, const char* value_name,
                                            const char* who) const
{
    if (!owner)
        ExitWithError(std::string("Error in CMediumProperties::") + who + ": medium " + name +
                      " is bound to no process");
    int column = owner->FindElementValueIndex(value_name);
    if (column < 0)
        ExitWithError(std::string("Error in CMediumProperties::") + who + ": medium " + name +
                      " needs the element value " + value_name + " of the " +
                      ProcessTypeName(owner->GetPcsType()) + " process, which it does not have");
    return column;
}

// The permeability model acts only on an isotropic medium (type 0); the other types copy entries
// of permeability_tensor. The call is not a pure query: models 2 to 7 can write element values of
// a process, models 3 and 4 can reset reference_permeability, and models 5 to 7 set the member
// flow_process.
std::array<double, 9> CMediumProperties::PermeabilityTensor(long element)
{
    // This value survives when the model is not one of 2 to 7, and for models 5 to 7 up to step 1.
    double k = permeability_tensor[0];
    if (permeability_tensor_type == 0)
    {
        const std::array<double, 4>& q = permeability_porosity_values;
        switch (permeability_model)
        {
            case 2:
            {
                // The element's distributed value, kept as the process's
                // element value where it has one.
                k = DistributedValue("PERMEABILITY", element, "PermeabilityTensor");
                // Without a process the column is -1, so the value enters the tensor but is not
                // stored.
                const int column = process ? process->FindElementValueIndex("PERMEABILITY") : -1;
                if (column >= 0)
                    process->StoreElementValue(element, column, k);
                break;
            }
            case 3:
            case 4:
            {
                CNQProcess* owner = process;
                const int iK = ProcessElementColumn(owner, "PERMEABILITY", "PermeabilityTensor");
                const int iN = ProcessElementColumn(owner, "POROSITY", "PermeabilityTensor");
                // Must be read before k is stored below, which overwrites this column; the old
                // value moves to column iK. The porosity also comes from its second column, so it
                // has to be stored for this element before the tensor is computed.
                const double k_previous = owner->FetchElementValue(element, iK + 1);
                const double n = owner->FetchElementValue(element, iN + 1);
                const int reference_step = permeability_model == 3 ? 1 : 0;
                // Model 3 takes its reference in step 1, model 4 in step 0, and a negative
                // reference_permeability forces it in other steps too. The reference is one member
                // of the medium, not a value per element.
                if (time_step_number == reference_step || reference_permeability < 0.0)
                {
                    reference_permeability = permeability_tensor[0];
                    owner->StoreElementValue(element, iK, reference_permeability);
                }
                else
                    owner->StoreElementValue(element, iK, k_previous);
                // The law starts from the reference and not from k_previous, so changes do not
                // accumulate over the steps.
                k = permeability_model == 3
                        ? PermeabilityPorosityCubicLaw(reference_permeability, reference_porosity,
                                                       n)
                        : PermeabilityKozenyCarman(reference_permeability, reference_porosity, n);
                owner->StoreElementValue(element, iK + 1, k);
                break;
            }
            case 5:
            case 6:
            case 7:
            {
                // Up to step 1 nothing is looked up or stored, and k stays permeability_tensor[0].
                if (time_step_number <= 1) break;
                // The first flow process that holds both element values.
                flow_process = nullptr;
                for (const std::unique_ptr<CNQProcess>& p : process_list)
                    if (ProcessTypeIsFlow(p->GetPcsType()) &&
                        p->FindElementValueIndex("PERMEABILITY") >= 0 &&
                        p->FindElementValueIndex("POROSITY") >= 0)
                    {
                        flow_process = p.get();
                        break;
                    }
                if (!flow_process)
                    ExitWithError(
                        "Error in CMediumProperties::PermeabilityTensor: permeability "
                        "model " +
                        std::to_string(permeability_model) + " of medium " + name +
                        " needs a flow process with the element values "
                        "PERMEABILITY and POROSITY");
                const int iN = flow_process->FindElementValueIndex("POROSITY");
                const double n = flow_process->FetchElementValue(element, iN + 1);
                // At n = q[0] the base is 1 and k = q[1]. Doubling n multiplies k by 2^(19/6),
                // about 8.98.
                if (permeability_model == 5)
                    // k = q1 (n / q0)^(19/6)
                    k = q[1] * std::pow(n / q[0], 3.1666666666666665);
                else
                {
                    // x = (n / q0 - q0) / (1 - q0)
                    const double x = (n / q[0] - q[0]) / (1.0 - q[0]);
                    // At n = q[0], x is 1 and both formulas reduce to k = q[1]; at n = q[0]^2, x
                    // is 0. With q[0] = 0.2 these points are n = 0.2 and n = 0.04.
                    k = permeability_model == 6
                            // k = q1 (q2 x^3 + (1 - q2) x^2)
                            ? q[1] * (q[2] * x * x * x + (1.0 - q[2]) * x * x)
                            // k = q1 (x^q2 + q3) / (q3 + 1)
                            : q[1] * (std::pow(x, q[2]) + q[3]) / (q[3] + 1.0);
                }
                // The new permeability goes to the medium's own process.
                if (process)
                {
                    const int iK = process->FindElementValueIndex("PERMEABILITY");
                    // The porosity came from flow_process, which may be another process than this
                    // one, so a missing column here is skipped and not treated as an error.
                    if (iK >= 0) process->StoreElementValue(element, iK + 1, k);
                }
                break;
            }
            default:
                break;
        }
    }
    std::array<double, 9> K{};
    const std::array<double, 9>& t = permeability_tensor;
    // The position of an entry depends on the dimension: the second diagonal term is K[3] in 2D
    // but K[4] in 3D. Entries that are not set stay zero.
    if (geo_dimension == 2)
    {
        if (permeability_tensor_type == 0)
            K = {k, 0.0, 0.0, k};
        else if (permeability_tensor_type == 1)
            K = {t[0], 0.0, 0.0, t[1]};
        else
            K = {t[0], t[1], t[2], t[3]};
    }
    else if (geo_dimension == 3)
    {
        if (permeability_tensor_type == 0)
            K = {k, 0.0, 0.0, 0.0, k, 0.0, 0.0, 0.0, k};
        else if (permeability_tensor_type == 1)
            K = {t[0], 0.0, 0.0, 0.0, t[1], 0.0, 0.0, 0.0, t[2]};
        else
            K = t;
    }
    else if (permeability_tensor_type == 0)
        K[0] = k;
    return K;
}

// For models other than 2 and 3 the factors are left as they came in, so the caller has to
// initialise them. T matters for model 2 only.
void CMediumProperties::PermeabilityFunctionStress(double* factors, double T)
{
    if (stress_permeability_model == 2)
        PermeabilityStressModel2(factors, T);
    else if (stress_permeability_model == 3)
        PermeabilityStressModel3(factors);
}

// Stress component i at the current Gauss point. Records of the deformation process take
// precedence when there are any; otherwise a linear field in the coordinates is evaluated, for
// which c must point to four coefficients.
double CMediumProperties::NormalStressAtPoint(int i, const double* c,
                                              const std::string& model) const
{
    if (!element_object)
        ExitWithError("Error in CMediumProperties::PermeabilityFunctionStress: " + model +
                      " of medium " + name + " is evaluated without an element object");
    if (!all_element_deformation_values.empty())
    {
        int g = 0;
        // g is an output of this call and afterwards selects the matrix column, so the order of
        // the two statements matters.
        const Math_Group::Matrix& sigma =
            GaussPointStresses(element_object, element_object->ElementIndex(), model, g);
        return sigma.At(i, g);
    }
    // c0 + c1 x + c2 y + c3 z at the Gauss point
    double x, y, z;
    element_object->GaussPointCoordinates(x, y, z);
    return c[0] + c[1] * x + c[2] * y + c[3] * z;
}

namespace
{
constexpr double kGasConstant = 8314.41;  // J/(kmol K)

// Has to run before the coefficients are indexed, because operator[] of a vector does not check
// its bounds.
void RequireCoefficients(const std::vector<double>& C, std::size_t count, int model,
                         const std::string& medium)
{
    if (C.size() < count)
        ExitWithError("Error in CMediumProperties::PermeabilityFunctionStress: stress model " +
                      std::to_string(model) + " of medium " + medium + " needs " +
                      std::to_string(count) + " coefficients ($PERMEABILITY_FUNCTION_STRESS)");
}
}  // namespace

// Factor j is built from the apertures of the two other directions. Three factors are written
// whatever the dimension, so the array needs room for three. The 18 coefficients are C0 to C5 plus
// four field coefficients for each of three directions. If the three apertures equal b0, the
// factors are 1.
void CMediumProperties::PermeabilityStressModel2(double* factors, double T) const
{
    const std::vector<double>& C = stress_permeability_coefficients;
    RequireCoefficients(C, 18, 2, name);
    // aperture b0 = (6 k / C5)^(1/3); b_i = C0 exp(C1 sigma_i / (R T)) + C_(2+i)
    const double b0 = std::cbrt(6.0 * permeability_tensor[0] / C[5]);
    double b[3];
    for (int i = 0; i < 3; ++i)
    {
        const double sigma = NormalStressAtPoint(i, &C[6 + 4 * i], "stress permeability model 2");
        b[i] = C[0] * std::exp(C[1] * sigma / (kGasConstant * T)) + C[2 + i];
    }
    // factor_j = (b_(j+1)^3 + b_(j+2)^3) / (2 b0^3)
    for (int j = 0; j < 3; ++j)
    {
        // The modulo wraps the index: j = 0 uses b[1] and b[2], j = 1 uses b[2] and b[0], j = 2
        // uses b[0] and b[1].
        const double b1 = b[(j + 1) % 3], b2 = b[(j + 2) % 3];
        factors[j] = (b1 * b1 * b1 + b2 * b2 * b2) / (2.0 * b0 * b0 * b0);
    }
}

// Expects coefficients already converted by SetupStressModel3Coefficients. It writes one factor in
// 1D, two in 2D and three in 3D.
void CMediumProperties::PermeabilityStressModel3(double* factors) const
{
    const std::vector<double>& C = stress_permeability_coefficients;
    RequireCoefficients(C, 24, 3, name);
    // the liquid pressure, not below 0
    double pw = element_object ? element_object->GaussPointPressure() : 0.0;
    if (pw < 0.0) pw = 0.0;
    // E(s) = s / (s / C3 - C2) + C4 + C5 + C6, v = C1 - E, w = min(v, v^2)
    auto w = [&C](double s)
    {
        const double v = C[1] - (s / (s / C[3] - C[2]) + C[4] + C[5] + C[6]);
        // Squares v only between 0 and 1: v = 0.5 gives 0.25, while v = 2 and v = -0.5 stay as
        // they are.
        return std::fmin(v, v * v);
    };
    double ws[3];
    for (int i = 0; i < 3; ++i)
    {
        const double sigma = NormalStressAtPoint(i, &C[9 + 4 * i], "stress permeability model 3");
        ws[i] = w((sigma - pw) * 1e-6);
    }
    // Reference values for the ratios below: when the first stress less pw, scaled by 1e-6, equals
    // C[7], factors[0] is 1.
    const double w7 = w(C[7]), w8 = w(C[8]);
    factors[0] = (ws[0] / w7) * (ws[0] / w7);
    if (geo_dimension == 2)
        factors[1] = 0.5 * (factors[0] + (ws[2] / w8) * (ws[2] / w8));
    else if (geo_dimension == 3)
    {
        factors[1] = (ws[1] / w8) * (ws[1] / w8);
        factors[2] = 0.5 * (factors[0] + factors[1]);
    }
}

// Converts the inputs in place, so it may run only once on a set of coefficients; a second run
// would take derived numbers for inputs. A vector shorter than 24 is left alone, and
// PermeabilityStressModel3 then ends the run.
void CMediumProperties::SetupStressModel3Coefficients()
{
    std::vector<double>& C = stress_permeability_coefficients;
    if (C.size() < 24) return;
    // Copied out first, because C[1] and C[2] are overwritten while P0 and P1 are still needed.
    const double P0 = C[0], P1 = C[1], P2 = C[2];
    struct Row
    {
        double A, B, Cc, D, E, F;
    };
    static constexpr Row kRows[4] = {{2.241, -0.245, -0.0056, -0.296, 84.77, 0.02},
                                     {1.0082, -0.23, -0.0073, -0.1005, 44.37, 0.01},
                                     {1.135, -0.251, -0.0074, -0.1031, 31.38, 0.01},
                                     {1.135, -0.251, -0.0074, -0.1031, 20.0, 0.01}};
    double X[5], Y[4], Delta[4];
    // X0 = 0.2 P0 (0.2 P2 / P1 - 0.1)
    X[0] = 0.2 * P0 * (0.2 * P2 / P1 - 0.1);
    // Each X is the previous one less its Delta. The fractional exponents need P1 / X to be
    // positive; for positive P0 and P1 the chain starts positive only if P2 > P1 / 2. Example: P0
    // = 10, P1 = 20, P2 = 50 give X0 = 2 * (0.5 - 0.1) = 0.8.
    for (int i = 0; i < 4; ++i)
    {
        const Row& r = kRows[i];
        // Y = A (P1 / X)^B + Cc P0 + D; Delta = 0.01 (E - F P1 / X) Y
        Y[i] = r.A * std::pow(P1 / X[i], r.B) + r.Cc * P0 + r.D;
        Delta[i] = 0.01 * (r.E - r.F * P1 / X[i]) * Y[i];
        X[i + 1] = X[i] - Delta[i];
    }
    // These slots match the lambda w of PermeabilityStressModel3: at s = 0 its fraction vanishes
    // and v = C1 - C4 - C5 - C6 = X0 - Delta0 - Delta1 - Delta2 = X3.
    C[1] = X[0];
    C[2] = 0.0178 * P1 / X[3] + 1.748 * P0 - 7.155;
    C[3] = Y[3];
    C[4] = Delta[0];
    C[5] = Delta[1];
    C[6] = Delta[2];
    // The same factor is applied to the stresses in model 3, so w gets its arguments in one unit.
    C[7] *= 1e-6;
    C[8] *= 1e-6;
}
