// Heat capacity and conductivity of the medium, heat and mass dispersion
// tensors, tortuosity and the fluid heat capacity of an element.
#include <cmath>

#include "materials_test_support.h"
#include "mesh_support.h"

using materials_test::AddProcess;
using materials_test::FakeElementPoint;
using materials_test::MaterialsTest;

namespace
{
using Tensor = std::array<double, 9>;

// Element 0 of the two-quadrilateral mesh (coordinate code 21) of a
// HEAT_TRANSPORT or MASS_TRANSPORT process, with a medium of porosity 0.2,
// a solid (density 2000, heat capacity 800, conductivity 2) and a liquid
// (density 1000, heat capacity 4000, conductivity 0.5).
class MediumHeat : public MaterialsTest
{
protected:
    void SetUp() override
    {
        MaterialsTest::SetUp();
        all_meshes.push_back(materials_test::TwoQuadMesh());
        all_meshes.back()->coordinate_code = 21;
        Fluid("$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$SPECIFIC_HEAT_CAPACITY\n1 4000\n"
              "$HEAT_CONDUCTIVITY\n1 0.5\n");
        medium = &Medium("$POROSITY\n1 0.2\n$HEAT_DISPERSION\n1 2.0 0.5\n"
                         "$MASS_DISPERSION\n1 1.0 0.1\n$TORTUOSITY\n1 0.5\n");
        solid = &Solid("$DENSITY\n1 2000\nCAPACITY\n1 800\nCONDUCTIVITY\n1 2.0\n");
        point = FakeElementPoint::Centre();
        point.binding.solid = solid;
        point.binding.fluid = fluid_properties.front().get();
        point.binding.medium = medium;
        medium->element_object = &point;
        solid->current_element = &point;
    }
    // The element's own process, bound to the medium.
    CNQProcess& Own(ProcessTypeId type, const std::vector<std::string>& names)
    {
        CNQProcess& p = AddProcess(type, names, {}, 6);
        p.mesh = all_meshes.back().get();
        medium->process = &p;
        point.binding.process = &p;
        return p;
    }
    // A coupled flow process of the type code.
    CNQProcess& Flow(ProcessTypeId type, int code)
    {
        CNQProcess& p = AddProcess(type, {"PRESSURE1"}, {"SATURATION1"}, 6);
        p.type_code = code;
        point.binding.coupled_process = &p;
        return p;
    }

    CMediumProperties* medium = nullptr;
    CSolidProperties* solid = nullptr;
    FakeElementPoint point;
};

TEST_F(MediumHeat, HeatCapacityWithAndWithoutFlow)
{
    Own(HEAT_TRANSPORT, {"TEMPERATURE1"});
    // Without a flow process the pore fluid takes no part: rho_s c_s.
    EXPECT_DOUBLE_EQ(medium->HeatCapacity(0, 1.0, &point), 2000.0 * 800.0);
    Flow(LIQUID_FLOW, 1);
    EXPECT_DOUBLE_EQ(medium->HeatCapacity(0, 1.0, &point),
                     0.8 * 2000.0 * 800.0 + 0.2 * 1000.0 * 4000.0);
    // Model 3: rho_s c_s(T) + n (rho c)_fluid, c_s = 1.38 T + 732.5
    solid->capacity_model = 3;
    point.gp_temperature = 300.0;
    EXPECT_DOUBLE_EQ(medium->HeatCapacity(0, 1.0, &point),
                     2000.0 * 1146.5 + 0.2 * 1000.0 * 4000.0);
    solid->capacity_model = 0;
    PMX_EXPECT_FATAL(medium->HeatCapacity(0, 1.0, &point),
                     "Error in CMediumProperties::HeatCapacity: no valid material model");
    point.binding.solid = nullptr;
    PMX_EXPECT_FATAL(medium->HeatCapacity(0, 1.0, &point),
                     "Error in CMediumProperties::HeatCapacity: element 0 of medium DEFAULT has no "
                     "solid");
}

TEST_F(MediumHeat, PhaseChangeCapacityOfASaturatedFlow)
{
    Own(HEAT_TRANSPORT, {"TEMPERATURE1"});
    Flow(GROUNDWATER_FLOW, 1);
    solid->capacity_model = 2;
    solid->capacity_data = std::make_unique<Math_Group::Matrix>(5, 1);
    const double p[5] = {800.0, 1000.0, 10.0, 5.0, 3.3e5};
    for (int i = 0; i < 5; ++i) solid->capacity_data->At(i) = p[i];
    // Warming through the interval: the latent heat of the liquid-filled
    // pores (S = 1 without a capillary model).
    point.buffers[ElementNodeBuffer::OwnOld] = 11.0;
    point.gp_temperature = 12.0;
    EXPECT_DOUBLE_EQ(medium->HeatCapacity(0, 1.0, &point),
                     2000.0 * 880.0 + 1000.0 * 0.2 * 1.0 * 3.3e5 / 5.0);
    // Cooling: the negative branch, no latent heat.
    point.gp_temperature = 10.5;
    EXPECT_DOUBLE_EQ(medium->HeatCapacity(0, 1.0, &point), 2000.0 * 820.0);
}

TEST_F(MediumHeat, ConductivityOfSolidAndPoreFluid)
{
    Own(HEAT_TRANSPORT, {"TEMPERATURE1"});
    // No flow: the solid tensor alone.
    Tensor k = medium->HeatConductivityTensor(0);
    EXPECT_EQ(k, (Tensor{2.0, 0, 0, 2.0}));
    // A saturated flow: (1 - n) solid + n fluid.
    CNQProcess& flow = Flow(LIQUID_FLOW, 1);
    k = medium->HeatConductivityTensor(0);
    EXPECT_DOUBLE_EQ(k[0], 0.8 * 2.0 + 0.2 * 0.5);
    EXPECT_DOUBLE_EQ(k[1], 0.0);
    // An unsaturated flow at p < 0: S lambda_liquid + (1 - S) lambda_gas.
    Fluid("$FLUID_TYPE\nGAS\n$HEAT_CONDUCTIVITY\n1 0.025\n");
    point.binding.gas_fluid = fluid_properties.back().get();
    flow.type_code = 14;
    medium->capillary_pressure_model = 4;
    medium->capillary_pressure_parameter = 1.0;
    medium->saturation_exponent[0] = 0.5;
    point.buffers[ElementNodeBuffer::CoupledNew] = -9810.0;
    const double S = medium->SaturationCapillaryPressureFunction(9810.0, 0);
    EXPECT_NEAR(S, 1.0 / std::sqrt(2.0), 1e-12);
    k = medium->HeatConductivityTensor(0);
    EXPECT_DOUBLE_EQ(k[3], 0.8 * 2.0 + 0.2 * (S * 0.5 + (1.0 - S) * 0.025));
    // Without a coupled process: the liquid without saturation weighting.
    point.binding.coupled_process = nullptr;
    k = medium->HeatConductivityTensor(0);
    EXPECT_DOUBLE_EQ(k[0], 0.8 * 2.0 + 0.2 * 0.5);
}

TEST_F(MediumHeat, HeatDispersion)
{
    Own(HEAT_TRANSPORT, {"TEMPERATURE1"});
    // At rest: the conduction tensor.
    EXPECT_EQ(medium->HeatDispersionTensor(0), medium->HeatConductivityTensor(0));
    // v = (3, 4): lambda + rho c (aT |v| I + (aL - aT) v v^T / |v|)
    point.velocity = {3e-6, 4e-6, 0.0};
    const double rc = 1000.0 * 4000.0, v = 5e-6;
    const Tensor D = medium->HeatDispersionTensor(0);
    EXPECT_DOUBLE_EQ(D[0], 2.0 + rc * (0.5 * v + 1.5 * 9e-12 / v));
    EXPECT_DOUBLE_EQ(D[1], rc * 1.5 * 12e-12 / v);
    EXPECT_DOUBLE_EQ(D[3], 2.0 + rc * (0.5 * v + 1.5 * 16e-12 / v));
}

TEST_F(MediumHeat, MassDispersion)
{
    CNQProcess& p = Own(MASS_TRANSPORT, {"C"});
    p.component_index = 0;
    auto c = std::make_unique<CompProperties>();
    c->name = "C";
    c->index = 0;
    c->diffusion_model = 1;
    c->diffusion_value_count = 1;
    c->diffusion_values[0] = 1e-9;
    component_properties[0] = std::move(c);
    // At rest: D tau n (no flow process: S = 1).
    const double Dm = 1e-9 * 0.5 * 0.2;
    Tensor D = medium->MassDispersionTensorNew(0, 0);
    EXPECT_DOUBLE_EQ(D[0], Dm);
    EXPECT_DOUBLE_EQ(D[1], 0.0);
    EXPECT_DOUBLE_EQ(D[3], Dm);
    // Along x: aL |v| lengthwise, aT |v| across.
    point.velocity = {2e-5, 0.0, 0.0};
    D = medium->MassDispersionTensorNew(0, 0);
    EXPECT_DOUBLE_EQ(D[0], Dm + 1.0 * 2e-5);
    EXPECT_DOUBLE_EQ(D[3], Dm + 0.1 * 2e-5);
    // The gas phase of a saturated medium has no diffusion; its velocity is
    // the second phase's.
    point.gas_velocity = {0.0, 1e-5, 0.0};
    D = medium->MassDispersionTensorNew(0, 10);
    EXPECT_DOUBLE_EQ(D[0], 0.1 * 1e-5);
    EXPECT_DOUBLE_EQ(D[3], 1.0 * 1e-5);
    // A grid Peclet limit of 2 on a unit quadrilateral raises both
    // dispersivities to 0.5; on one of area 4 to 1.
    medium->grid_peclet_limit = 2.0;
    all_meshes.back()->element_list[0]->volume = 1.0;
    D = medium->MassDispersionTensorNew(0, 0);
    EXPECT_DOUBLE_EQ(D[0], Dm + 1.0 * 2e-5);
    EXPECT_DOUBLE_EQ(D[3], Dm + 0.5 * 2e-5);
    all_meshes.back()->element_list[0]->volume = 4.0;
    D = medium->MassDispersionTensorNew(0, 0);
    EXPECT_DOUBLE_EQ(D[0], Dm + 1.0 * 2e-5);
    EXPECT_DOUBLE_EQ(D[3], Dm + 1.0 * 2e-5);
    // Anisotropic tortuosity scales every entry of the molecular part (whose
    // scalar tortuosity is the first entry).
    medium->grid_peclet_limit = 0.0;
    point.velocity = {};
    medium->tortuosity_tensor_type_name = "ANISOTROPIC";
    medium->tortuosity_tensor = {0.5, 0.2, 0.2, 3.0};
    D = medium->MassDispersionTensorNew(0, 0);
    EXPECT_DOUBLE_EQ(D[0], 0.5 * Dm);
    EXPECT_DOUBLE_EQ(D[1], 0.2 * Dm);
    EXPECT_DOUBLE_EQ(D[3], 3.0 * Dm);
}

TEST_F(MediumHeat, TortuosityWithoutModelIsReportedOnce)
{
    medium->tortuosity_model = -1;
    medium->last_tortuosity = 0.0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(medium->Tortuosity(0, nullptr, 1.0, &point), 0.0);
    EXPECT_EQ(medium->Tortuosity(0, nullptr, 1.0, &point), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown tortuosisty model!\n            ");
    medium->tortuosity_model = 1;
    EXPECT_EQ(medium->Tortuosity(0, nullptr, 1.0, &point), 0.5);
    medium->tortuosity_model = 0;
    EXPECT_EQ(medium->Tortuosity(0, nullptr, 1.0, &point), 0.5);
}

TEST_F(MediumHeat, FluidHeatCapacityOfTheElement)
{
    Own(HEAT_TRANSPORT, {"TEMPERATURE1"});
    // Single-phase product without a coupled process and for saturated flow.
    EXPECT_DOUBLE_EQ(FluidHeatCapacityOfElement(point), 1000.0 * 4000.0);
    CNQProcess& flow = Flow(RICHARDS_FLOW, 14);
    point.buffers[ElementNodeBuffer::CoupledNew] = 5.0;
    EXPECT_DOUBLE_EQ(FluidHeatCapacityOfElement(point), 1000.0 * 4000.0);
    // Unsaturated: S (rho c)_liquid + (1 - S) (rho c)_gas.
    (void)flow;
    Fluid("$FLUID_TYPE\nGAS\n$DENSITY\n1 1.2\n$SPECIFIC_HEAT_CAPACITY\n1 1000\n");
    point.binding.gas_fluid = fluid_properties.back().get();
    medium->capillary_pressure_model = 4;
    medium->capillary_pressure_parameter = 1.0;
    medium->saturation_exponent[0] = 0.5;
    point.buffers[ElementNodeBuffer::CoupledNew] = -9810.0;
    const double S = 1.0 / std::sqrt(2.0);
    EXPECT_NEAR(FluidHeatCapacityOfElement(point),
                S * 1000.0 * 4000.0 + (1.0 - S) * 1.2 * 1000.0, 1e-6);
}
}  // namespace
