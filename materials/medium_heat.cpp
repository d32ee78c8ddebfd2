// Heat capacity and heat conductivity of the porous medium at a Gauss point
// (solid and pore fluid together), and heat conduction plus thermal
// dispersion.
#include <cfloat>
#include <cmath>
#include <string>

#include "control/base/messages.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "materials/solid_properties.h"
#include "materials/vapour.h"
#include "mesh/element.h"
#include "mesh/mesh.h"
#include "processes/process.h"

namespace
{
// Whether any process of the run is a flow process.
bool FlowPresent()
{
    // The whole run is searched, not the coupling of one element, so true does not mean that a
    // coupled process is bound; the callers test that pointer separately.
    for (const auto& p : process_list)
        if (ProcessTypeIsFlow(p->GetPcsType())) return true;
    return false;
}

// The saturated flow codes (liquid and groundwater flow).
bool SaturatedFlow(const CNQProcess* coupled)
{
    return coupled && coupled->type_code == TYPE_CODE_FLOW;
}
}  // namespace

CMediumProperties* MediumOfGroup(long group)
{
    // The range test lets the -1 of ElementMaterialGroup pass through as "no medium", so the two
    // functions can be chained without a check in between.
    if (group < 0 || group >= static_cast<long>(medium_properties.size())) return nullptr;
    return medium_properties[static_cast<std::size_t>(group)].get();
}

long ElementMaterialGroup(const CNQProcess* process, long element)
{
    if (!process || !process->mesh || element < 0 ||
        element >= static_cast<long>(process->mesh->element_list.size()))
        return -1;
    return process->mesh->element_list[static_cast<std::size_t>(element)]->material_group;
}

ElementBinding CMediumProperties::BoundElement(const char* function) const
{
    // The tensor functions take their state from element_object, so an element has to be bound to
    // the medium before they are called. HeatCapacity gets its point as an argument instead.
    if (!element_object)
        ExitWithError(std::string("Error in CMediumProperties::") + function + ": medium " + name +
                      " is evaluated at a Gauss point, but no element is bound to it");
    return element_object->Binding();
}

int CMediumProperties::ProblemDimension(const char* function) const
{
    if (!process || !process->mesh)
        ExitWithError(std::string("Error in CMediumProperties::") + function + ": medium " + name +
                      " has no process with a mesh");
    // The tens digit of the code is the dimension: 32 gives 3 and 21 gives 2. A code below 10
    // gives 0 and is refused.
    const int d = process->mesh->coordinate_code / 10;
    if (d < 1 || d > 3)
        ExitWithError(std::string("Error in CMediumProperties::") + function + ": the mesh of " +
                      process->TypeName() + " has the coordinate code " +
                      std::to_string(process->mesh->coordinate_code));
    return d;
}

// The solid of the element's material group; none ends the run naming both.
static CSolidProperties& SolidOfElement(const CNQProcess* process, long element,
                                        const char* function)
{
    const long group = ElementMaterialGroup(process, element);
    CSolidProperties* solid = SolidOfGroup(group);
    if (!solid)
        ExitWithError(std::string("Error in CMediumProperties::") + function +
                      ": the heat properties of element " + std::to_string(element) +
                      " need the solid of material group " + std::to_string(group) +
                      ", which the solid file (.msp) does not give");
    return *solid;
}

double CMediumProperties::HeatCapacity(long element, double theta,
                                       MaterialEvaluationPoint* point)
{
    if (!point)
        ExitWithError("Error in CMediumProperties::HeatCapacity: medium " + name +
                      " is evaluated without an element");
    const ElementBinding b = point->Binding();
    if (!b.solid)
        ExitWithError("Error in CMediumProperties::HeatCapacity: element " +
                      std::to_string(element) + " of medium " + name +
                      " has no solid; the solid file (.msp) gives none for its material group");
    CSolidProperties& solid = *b.solid;
    // Porosity and saturation come from the medium bound to the point, with this medium as the
    // fallback; the result is still stored in this medium.
    CMediumProperties& medium = b.medium ? *b.medium : *this;
    const bool flow = FlowPresent();
    switch (solid.capacity_model)
    {
        case 1:
        {
            CSolidProperties& s = SolidOfElement(process, element, "HeatCapacity");
            const double cs = s.HeatCapacity(0.0);
            const double rho_s = std::fabs(s.Density(0.0));
            // (1 - n) rho_s c_s + n (rho c)_fluid
            double n = 0.0, F = 0.0;
            // Without a flow process n and F stay 0, and the formula below reduces to rho_s c_s of
            // the solid alone.
            if (flow)
            {
                n = medium.Porosity(element, theta);
                F = FluidHeatCapacityOfElement(*point);
            }
            // With n = 0.2, rho_s c_s = 2.0e6 and a fluid part of 4.2e6 this gives 1.6e6 + 0.84e6
            // = 2.44e6.
            last_heat_capacity = (1.0 - n) * rho_s * cs + n * F;
            break;
        }
        case 2:
        {
            const double T0 = point->InterpolateBuffer(ElementNodeBuffer::OwnOld);
            // The liquid saturation of the coupled flow; a saturated flow
            // without a capillary model is saturated.
            double S = 1.0;
            if (flow && b.coupled_process &&
                !(SaturatedFlow(b.coupled_process) && medium.capillary_pressure_model == -1))
            {
                double p = point->InterpolateBuffer(ElementNodeBuffer::CoupledNew);
                // The saturation function takes a capillary pressure. The coupled unknown of a
                // multi-phase flow is one already, so this sign change cancels the one in the
                // call; for other flows a pressure of -5000 is passed as 5000.
                if (b.coupled_process->type_code == TYPE_CODE_MULTI_PHASE_FLOW) p = -p;
                S = medium.SaturationCapillaryPressureFunction(-p, 0);
            }
            const double T1 = point->GaussPointTemperature();
            // The sign tells the phase change formula which way the temperature moves: from 5 to 7
            // it gets 7, from 5 to 3 it gets -3. An unchanged temperature counts as not rising and
            // is passed as negative too.
            const double T = T1 - T0 >= DBL_MIN ? T1 : -T1;
            const double n = medium.PorosityAtGaussPoint(point);
            last_heat_capacity = solid.HeatCapacityPhaseChange(T, n, S);
            break;
        }
        case 3:
        {
            const double T = point->GaussPointTemperature();
            const double rho_s = std::fabs(solid.Density(0.0));
            // The capacity follows the temperature at the point, while the density is taken at the
            // argument 0. Unlike in model 1, the fluid part is added whether or not a flow process
            // runs.
            const double cs = solid.HeatCapacity(T);
            const double n = medium.PorosityAtGaussPoint(point);
            // rho_s c_s(T) + n (rho c)_fluid, without the factor 1 - n
            last_heat_capacity = rho_s * cs + n * FluidHeatCapacityOfElement(*point);
            break;
        }
        default:
            ExitWithError("Error in CMediumProperties::HeatCapacity: no valid material model\n"
                          "medium " +
                          name + ", solid " + solid.name + ": heat capacity model " +
                          std::to_string(solid.capacity_model) + " has no formula");
    }
    return last_heat_capacity;
}

// The result is a reference to a member that the next call on this medium overwrites, so a caller
// that needs it longer has to copy it, as HeatDispersionTensor does.
const std::array<double, 9>& CMediumProperties::HeatConductivityTensor(long element)
{
    const ElementBinding b = BoundElement("HeatConductivityTensor");
    MaterialEvaluationPoint& point = *element_object;
    CMediumProperties& medium = b.medium ? *b.medium : *this;
    const double e = static_cast<double>(element);
    double n = porosity;
    // The conductivity of the pore fluid.
    double lambda_f = 0.0;
    if (b.process && b.process->GetPcsType() == PTC_FLOW)
    {
        if (fluid_properties.empty())
            ExitWithError("Error in CMediumProperties::HeatConductivityTensor: PTC_FLOW needs a "
                          "fluid");
        double values[3] = {point.InterpolateBuffer(ElementNodeBuffer::OwnOld),
                            point.InterpolateBuffer(ElementNodeBuffer::TemperatureOld), e};
        lambda_f = fluid_properties[0]->HeatConductivity(values);
    }
    else if (!FlowPresent())
        n = 0.0;
    else if (b.coupled_process && b.coupled_process->type_code == TYPE_CODE_MULTI_PHASE_FLOW)
    {
        if (fluid_properties.size() < 2)
            ExitWithError("Error in CMediumProperties::HeatConductivityTensor: the coupled "
                          "MULTI_PHASE_FLOW needs two fluids");
        // S lambda_0 + (1 - S) lambda_1
        const double pc = point.InterpolateBuffer(ElementNodeBuffer::CoupledNew);
        // The coupled unknown is passed without a sign change, as it is a capillary pressure here.
        // S = 0.25 weights the first fluid with 0.25 and the second with 0.75, so the order of the
        // fluids matters.
        const double S = medium.SaturationCapillaryPressureFunction(pc, 0);
        lambda_f = S * fluid_properties[0]->HeatConductivity() +
                   (1.0 - S) * fluid_properties[1]->HeatConductivity();
    }
    else
    {
        if (!b.fluid)
            ExitWithError("Error in CMediumProperties::HeatConductivityTensor: element " +
                          std::to_string(element) + " of medium " + name + " has no fluid");
        CFluidProperties& f = *b.fluid;
        if (f.density_model == DENSITY_MIXTURE && medium.diffusion_model == DIFFUSION_VAPOUR && b.coupled_process)
        {
            double values[3] = {point.InterpolateBuffer(ElementNodeBuffer::CoupledNew),
                                point.InterpolateBuffer(ElementNodeBuffer::OwnNew) + 273.15, e};
            lambda_f = f.HeatConductivity(values);
        }
        else
            lambda_f = f.HeatConductivity();
        // An unsaturated pore space conducts by its saturation, the gas in
        // the rest.
        if (b.coupled_process && !SaturatedFlow(b.coupled_process))
        {
            const double p = point.InterpolateBuffer(ElementNodeBuffer::CoupledNew);
            // A pressure of 0 or more means a full pore space, and lambda_f stays as it is. Below
            // 0 the suction -p gives the saturation; without a gas fluid the unsaturated part adds
            // nothing.
            if (p < 0.0)
            {
                const double S = medium.SaturationCapillaryPressureFunction(-p, 0);
                lambda_f = S * lambda_f;
                if (b.gas_fluid) lambda_f += (1.0 - S) * b.gas_fluid->HeatConductivity();
            }
        }
    }
    const int d = ProblemDimension("HeatConductivityTensor");
    double* tensor = heat_conductivity_tensor.data();
    for (int i = 0; i < d * d; ++i) tensor[i] = 0.0;
    // (1 - n) lambda_s + n lambda_f on the diagonal
    SolidOfElement(process, element, "HeatConductivityTensor").HeatConductivityTensor(d, tensor);
    // The solid part is scaled before the fluid part is added, or the fluid would be reduced by 1
    // - n as well. With n = 0.3, lambda_s = 2.5 and lambda_f = 0.6 a diagonal entry is 1.75 + 0.18
    // = 1.93.
    for (int i = 0; i < d * d; ++i) tensor[i] *= 1.0 - n;
    for (int i = 0; i < d; ++i) tensor[i * d + i] += n * lambda_f;
    if (evaporation_model == EVAPORATION_VAPOUR_TRANSPORT)
        VapourHeatTransportTensor(d, tensor);
    return heat_conductivity_tensor;
}

// Replaces the tensor instead of adding to it: the d * d entries the caller has mixed from solid
// and fluid are cleared before the vapour entries are written.
void CMediumProperties::VapourHeatTransportTensor(int d, double* tensor)
{
    const ElementBinding b = BoundElement("HeatConductivityTensor");
    MaterialEvaluationPoint& point = *element_object;
    CMediumProperties& medium = b.medium ? *b.medium : *this;
    if (fluid_properties.size() < 2)
        ExitWithError("Error in CMediumProperties::HeatConductivityTensor: the vapour heat "
                      "transport of medium " +
                      name + " ($EVAPORATION 647) needs a liquid and a gas fluid");
    constexpr double Mw = kWaterMolarMass, R = kGasConstant, hv = 2257000.0;
    const double E1 = evaporation_values[0];
    const double g = gravity_constant;
    // the gas and capillary pressures and the temperature at the point
    const double pg = point.InterpolateBuffer(ElementNodeBuffer::SecondPressure);
    const double pc = point.InterpolateBuffer(ElementNodeBuffer::CoupledNew);
    const double T = point.InterpolateBuffer(ElementNodeBuffer::OwnNew) + 273.15;
    const double S = medium.SaturationCapillaryPressureFunction(pc, 0);
    // The order in the fluid file is binding: the first fluid is taken as the liquid and the
    // second as the gas.
    CFluidProperties& liquid = *fluid_properties[0];
    CFluidProperties& gas = *fluid_properties[1];
    const double rho_w = liquid.Density();
    // rho_v = rho_vs(T) exp(-M_w p_c / (rho_w R T)), p_v = rho_v R T / M_w
    const double rho_v = VapourDensity(T, pc, rho_w);
    const double pv = rho_v * R * T / Mw;
    // The vapour share is taken off the gas pressure, so the gas fluid gives the density at the
    // remaining partial pressure, and the vapour density is then added. This is why rho_v and pv
    // have to be known first.
    double values[3] = {pg - pv, T, 0.0};
    const double rho_g = gas.Density(values) + rho_v;
    const double lambda_w = medium.PermeabilitySaturationFunction(S, 0) / liquid.Viscosity();
    const double lambda_g = medium.PermeabilitySaturationFunction(S, 1) / gas.Viscosity();
    const double B = 4975.9 + Mw * pc / (rho_w * R);
    const double L = 19.81 - std::log(pv / 30024.895431831395);
    const double Q = (1.0 / (rho_w * lambda_w) + 1.0 / (rho_g * lambda_g)) * E1 / 2.257e-07;
    const double C1 = Mw * Q / (rho_w * R);
    const double G = 1e-13 * lambda_g * rho_v * hv;
    const double C2 = -E1 / (G * pv);
    for (int i = 0; i < d * d; ++i) tensor[i] = 0.0;
    tensor[0] = 2.0 * E1 * L * L / (C1 * L - C2 * B);
    if (!point.GravityAxis()) return;
    // the vertical entry with the buoyancy of the phases
    const double Y = Mw * (Q - g * (rho_w - rho_g)) / (rho_w * R);
    // Y and Z are C1 and C2 with the weight of the phases included. For g = 0 they are equal to
    // them, and the vertical entry then equals tensor[0].
    const double Z = -(E1 / G - g * rho_g) / pv;
    // The last diagonal entry: index 3 for d = 2 and 8 for d = 3. For d = 1 it is index 0, so the
    // vertical value replaces the one written above.
    tensor[(d - 1) * d + d - 1] = 2.0 * E1 * L * L / (L * Y - Z * B);
}

std::array<double, 9> CMediumProperties::HeatDispersionTensor(int g)
{
    const ElementBinding b = BoundElement("HeatDispersionTensor");
    MaterialEvaluationPoint& point = *element_object;
    const long e = point.ElementIndex();
    // A copy, so that the dispersion added below does not get into the conductivity tensor the
    // medium keeps.
    std::array<double, 9> D = HeatConductivityTensor(e);
    const int d = ProblemDimension("HeatDispersionTensor");
    const double aL = heat_dispersion_longitudinal;
    const double aT = heat_dispersion_transverse;
    // Without a dispersion length the conduction alone is the answer, and neither the velocity nor
    // the fluid is needed.
    if (!(aL > DBL_EPSILON || aT > DBL_EPSILON)) return D;
    double v[3] = {0.0, 0.0, 0.0};
    point.GaussPointVelocity(g, 0, v);
    double speed = 0.0;
    for (int i = 0; i < d; ++i) speed += v[i] * v[i];
    speed = std::sqrt(speed);
    // The speed is a divisor below, so a fluid at rest has to leave here with pure conduction.
    if (!(speed > DBL_EPSILON)) return D;
    if (!b.fluid)
        ExitWithError("Error in CMediumProperties::HeatDispersionTensor: element " +
                      std::to_string(e) + " of medium " + name + " has no fluid");
    CFluidProperties& f = *b.fluid;
    double rho;
    if (f.density_model == DENSITY_MIXTURE)
    {
        double values[3] = {point.InterpolateBuffer(ElementNodeBuffer::CoupledNew),
                            point.InterpolateBuffer(ElementNodeBuffer::OwnNew) + 273.15,
                            static_cast<double>(e)};
        rho = f.Density(values);
    }
    else
        rho = f.Density();
    const double rc = rho * f.specific_heat_capacity;
    // lambda_ij + rho c (aT |v| delta_ij + (aL - aT) v_i v_j / |v|)
    if (d == 1)
    {
        // In one dimension v v / |v| is |v|, so aT |v| + (aL - aT) |v| leaves aL |v| and the
        // transverse length drops out.
        D[0] += rc * aL * speed;
        return D;
    }
    // With v = (2, 0), aL = 1 and aT = 0.1 the first diagonal entry gains rc * (0.2 + 0.9 * 4 / 2)
    // = 2 rc, which is aL |v| along the flow, and the second gains 0.2 rc, which is aT |v| across
    // it. The off-diagonal entries gain nothing, since the flow follows an axis.
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j)
            D[i * d + j] += rc * ((i == j ? aT * speed : 0.0) + (aL - aT) * v[i] * v[j] / speed);
    return D;
}
