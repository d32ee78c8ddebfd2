// The solid file and the solid's density and thermal functions.
#include <cmath>

#include "materials_test_support.h"

using materials_test::AddProcess;
using materials_test::FakeElementPoint;
using materials_test::MaterialsTest;
using materials_test::SetAllNodes;

namespace
{
// Adds nothing to MaterialsTest; the derived type gives the file-reading tests a suite name of
// their own, apart from the tests of the computed values.
class SolidFile : public MaterialsTest
{
};

TEST_F(SolidFile, ReadsEveryKeywordOfTheTable)
{
    AddProcess(RICHARDS_FLOW, {"PRESSURE1"});
    ReadSolids(
        "#SOLID_PROPERTIES\n"
        " $NAME\n  ROCK\n"
        " $SWELLING_PRESSURE_TYPE\n  1 2.5e6\n"
        " $DENSITY\n  0 3\n  0 2000 ; comment\n  10 2100\n  20 2300\n"
        " $THERMAL\n  EXPANSION: 1.5e-5\n"
        "  CAPACITY:\n  2 800 1000 -1 2 3.3e5\n"
        "  CONDUCTIVITY:\n  2 1.0 2.0 10.0 5.0\n"
        "  CONDUCTIVITY_TENSOR\n  ORTHOTROPIC 3 1 2 3\n"
        " $ELASTICITY\n  POISSION 0.3\n"
        "  YOUNGS_MODULUS:\n  2 1e9 0.5 0.25\n"
        " $EXCAVATION\n  4\n"
        " $CREEP NORTON\n  2e-6 3.5\n"
        " $BIOT_CONSTANT\n  0.8\n"
        " $STRESS_INTEGRATION_TOLERANCE\n  1e-6 1e-7\n"
        " $STRESS_UNIT\n  MegaPascal\n"
        " $PLASTICITY\n  DRUCKER-PRAGER:NORETURNMAPPING\n  1\n  2\n  30\n  -0.1\n  5\n"
        "#SOLID_PROPERTIES\n"
        " $NAME\n  SECOND\n"
        " $STRESS_UNIT\n  KiloPascal_per_m\n");
    // Two block headers must give two entries. The check is an ASSERT because the indexing below
    // would run past the end if a block were lost.
    ASSERT_EQ(solid_properties.size(), 2u);
    const CSolidProperties& s = *solid_properties[0];
    EXPECT_EQ(s.name, "ROCK");
    EXPECT_EQ(s.swelling_pressure_type, 1);
    EXPECT_DOUBLE_EQ(s.swelling_pressure, 2.5e6);
    // The ASSERTs on a model number or a row count stop the test before a data matrix is read that
    // may not have been allocated or may be too small.
    ASSERT_EQ(s.density_model, 0);
    // In "0 3" the first number is the model and the second the count of rows that follow. The row
    // with the trailing "; comment" still counts as one row, so At(2, 1) is the value 2300 of the
    // line "20 2300".
    ASSERT_EQ(s.density_data->Rows(), 3);
    EXPECT_DOUBLE_EQ(s.density_data->At(2, 1), 2300.0);
    EXPECT_DOUBLE_EQ(s.thermal_expansion, 1.5e-5);
    // The model number is not stored with the data: the five numbers after the 2 take indices 0 to
    // 4, which puts 3.3e5 last.
    ASSERT_EQ(s.capacity_model, 2);
    EXPECT_DOUBLE_EQ(s.capacity_data->At(4), 3.3e5);
    // "CONDUCTIVITY:" is the keyword once its colon is trimmed; the tensor
    // line does not take it.
    ASSERT_EQ(s.conductivity_model, 2);
    EXPECT_DOUBLE_EQ(s.conductivity_data->At(3), 5.0);
    EXPECT_EQ(s.conductivity_variable_names,
              (std::vector<std::string>{"TEMPERATURE1", "SATURATION1"}));
    // The tensor line gives the type, the dimension and then the values; ORTHOTROPIC is type 1 and
    // takes one value per axis, here 1, 2 and 3.
    EXPECT_EQ(s.conductivity_tensor_type, 1);
    EXPECT_EQ(s.conductivity_tensor_dimension, 3);
    EXPECT_DOUBLE_EQ(s.conductivity_tensor[2], 3.0);
    EXPECT_DOUBLE_EQ(s.poisson_ratio, 0.3);
    ASSERT_EQ(s.youngs_modulus_model, 2);
    EXPECT_DOUBLE_EQ(s.youngs_modulus_data->At(2), 0.25);
    EXPECT_EQ(s.excavation_curve, 4);
    // The creep law is named on the keyword line itself and its two parameters follow on the next
    // line.
    ASSERT_EQ(s.creep_model, 1);
    EXPECT_DOUBLE_EQ(s.creep_data->At(0), 2e-6);
    EXPECT_DOUBLE_EQ(s.creep_data->At(1), 3.5);
    EXPECT_DOUBLE_EQ(s.biot_constant, 0.8);
    EXPECT_DOUBLE_EQ(s.stress_tolerance_1, 1e-6);
    EXPECT_DOUBLE_EQ(s.stress_tolerance_2, 1e-7);
    // The unit scales 9.81: by 1e-6 for MegaPascal here, and by 1e-3 for KiloPascal_per_m in the
    // second block.
    EXPECT_DOUBLE_EQ(s.stress_unit_gravity, 9.81e-6);
    // The name with the suffix NORETURNMAPPING selects model 10, whose five parameters stand one
    // to a line and are stored in file order, so index 3 is -0.1.
    EXPECT_EQ(s.plasticity_model, 10);
    ASSERT_EQ(s.plasticity_data->Rows(), 5);
    EXPECT_DOUBLE_EQ(s.plasticity_data->At(3), -0.1);
    // The block without "#STOP" after it is read to the end of the file.
    const CSolidProperties& t = *solid_properties[1];
    // The second block sets only a name and a stress unit. Its density model of -1 shows that
    // nothing is carried over from ROCK.
    EXPECT_EQ(t.name, "SECOND");
    EXPECT_DOUBLE_EQ(t.stress_unit_gravity, 0.00981);
    EXPECT_EQ(t.density_model, -1);
}

TEST_F(SolidFile, DefaultsAndSharedMembers)
{
    // No $DENSITY: model -1 and density 0; an unknown stress unit keeps 9.81;
    // the isotropic tensor copies its value.
    CSolidProperties& s = Solid("$STRESS_UNIT\nPascal\nCONDUCTIVITY_TENSOR\nISOTROPIC 4\n");
    EXPECT_EQ(s.density_model, -1);
    EXPECT_EQ(s.Density(0.0), 0.0);
    EXPECT_DOUBLE_EQ(s.stress_unit_gravity, 9.81);
    EXPECT_EQ(s.conductivity_model, -1);
    EXPECT_EQ(s.conductivity_tensor_type, 0);
    EXPECT_EQ(s.conductivity_tensor[2], 4.0);
    // Clears the solids read so far, so the reference s must not be used past this point.
    MSPClear();
    // Swelling type 3 and a later Young's modulus share one member: the
    // later keyword wins.
    AddProcess(MULTI_PHASE_FLOW, {"PRESSURE1", "PRESSURE2"});
    // MULTI_PHASE_FLOW has to be registered before this read, since swelling type 3 ends the run
    // without it. The single row checked below can only come from "1 7e9", not from the six
    // swelling values.
    CSolidProperties& u =
        Solid("$SWELLING_PRESSURE_TYPE\n3 1 2 3 4 5 6\nYOUNGS_MODULUS\n1 7e9\n");
    EXPECT_EQ(u.swelling_pressure_type, 3);
    ASSERT_EQ(u.youngs_modulus_data->Rows(), 1);
    EXPECT_DOUBLE_EQ(u.youngs_modulus_data->At(0), 7e9);
    MSPClear();
    // Type 4 fills only the start of a nine-row matrix with its three numbers. The seven LUBBY2
    // numbers go down the first of two columns, so the last one, 7, is at (6, 0).
    CSolidProperties& w = Solid("$SWELLING_PRESSURE_TYPE\n4 1 2 3\n$CREEP LUBBY2\n1 2 3 4 5 6 7\n");
    ASSERT_EQ(w.youngs_modulus_data->Rows(), 9);
    EXPECT_DOUBLE_EQ(w.youngs_modulus_data->At(2), 3.0);
    EXPECT_EQ(w.creep_model, 1000);
    EXPECT_EQ(w.creep_data->Cols(), 2);
    EXPECT_DOUBLE_EQ(w.creep_data->At(6, 0), 7.0);
}

TEST_F(SolidFile, BadInputEndsTheRun)
{
    // One faulty input: the text placed after the block header, and the message with which the
    // reader must end the run.
    struct Case
    {
        const char* block;
        const char* message;
    };
    const Case cases[] = {
        {"$PLASTICITY\nMOHR-COULOMB\n1\n",
         "$PLASTICITY: unknown plasticity model \"MOHR-COULOMB\""},
        {"$PLASTICITY\nCAM-CLAY\n1\n2\n$DENSITY\n1 2000\n", "$PLASTICITY: line 3 of 10 is missing"},
        {"$DENSITY\n0 0\n", "$DENSITY: the table needs at least one row, the count is 0"},
        {"$DENSITY\n0 3\n0 1\n10 2\n5 3\n",
         "$DENSITY: the abscissae of the table must increase; row 3 gives 5 after 10"},
        {"CAPACITY\n0 2\n0 1\n#SOLID_PROPERTIES\n", "CAPACITY: line 2 of 2 is missing"},
        {"YOUNGS_MODULUS\n0 2\n0 1\n", "YOUNGS_MODULUS: line 2 of 2 is missing (end of file)"},
        {"CONDUCTIVITY_TENSOR\nQUADRATIC 3\n",
         "Error in CSolidProperties::Read: no valid thermal conductivity tensor type"},
        {"CONDUCTIVITY_TENSOR\nANISOTROPIC 0\n",
         "Error in CSolidProperties::Read: no tensor dimension (0)"},
        {"$SWELLING_PRESSURE_TYPE\n3 1 2 3 4 5 6\n",
         "No multi-phase flow coupled. The thermal elatic model can only be used in H2 coupled "
         "proccess.\nQuit the simulation now!"},
    };
    for (const Case& c : cases)
    {
        // Each case overwrites the same m.msp, while MSPRead is given the path without the
        // extension.
        dir_.Write("m.msp", std::string("#SOLID_PROPERTIES\n") + c.block);
        PMX_EXPECT_FATAL(MSPRead(dir_ / "m"), c.message);
    }
}

// These tests mostly set the members of a CSolidProperties by hand instead of reading a file. The
// helpers build the two matrix shapes the laws expect and hand over ownership, so a result can be
// assigned straight to a data member.
class SolidThermal : public MaterialsTest
{
protected:
    // Each pair becomes one row, abscissa in column 0 and value in column 1. The caller must list
    // the abscissae in increasing order, as nothing here checks it.
    static std::unique_ptr<Math_Group::Matrix> Table(
        std::initializer_list<std::array<double, 2>> rows)
    {
        auto m = std::make_unique<Math_Group::Matrix>(static_cast<int>(rows.size()), 2);
        int i = 0;
        for (const auto& r : rows)
        {
            m->At(i, 0) = r[0];
            // The index advances only here, after both columns of the row are written.
            m->At(i++, 1) = r[1];
        }
        return m;
    }
    // Builds the one-column form used for the parameters of a law, addressed by a single index.
    static std::unique_ptr<Math_Group::Matrix> Values(std::initializer_list<double> values)
    {
        auto m = std::make_unique<Math_Group::Matrix>(static_cast<int>(values.size()), 1);
        int i = 0;
        for (double v : values) m->At(i++) = v;
        return m;
    }
};

TEST_F(SolidThermal, TablesAndLaws)
{
    auto table = Table({{0, 1}, {10, 2}, {20, 4}});
    // Between rows the value is linear: 15 lies halfway from (10, 2) to (20, 4) and gives 3.
    // Outside the table the end values hold, so -5 gives 1 and 99 gives 4.
    const std::pair<double, double> points[] = {{-5, 1}, {0, 1}, {5, 1.5}, {15, 3}, {20, 4}, {99, 4}};
    for (const auto& [x, y] : points) EXPECT_DOUBLE_EQ(InterpolateTwoColumnTable(table.get(), x), y) << x;
    EXPECT_EQ(InterpolateTwoColumnTable(nullptr, 3.0), 0.0);

    CSolidProperties s;
    // Model 2 goes from the first value to the second over an interval given by its start and
    // width, here 10 to 15. At 12.5 half the width is passed: 1 + (2 - 1) * 2.5 / 5 = 1.5.
    s.conductivity_model = 2;
    s.conductivity_data = Values({1.0, 2.0, 10.0, 5.0});
    EXPECT_DOUBLE_EQ(s.HeatConductivity(9.0), 1.0);
    EXPECT_DOUBLE_EQ(s.HeatConductivity(12.5), 1.5);
    EXPECT_DOUBLE_EQ(s.HeatConductivity(15.0), 2.0);
    s.conductivity_model = 3;
    EXPECT_DOUBLE_EQ(s.HeatConductivity(0.65), 0.925);
    s.conductivity_model = 4;
    s.conductivity_data = Table({{0, 1}, {1, 3}});
    EXPECT_DOUBLE_EQ(s.HeatConductivity(0.25), 1.5);
    // Capacity model 3 is evaluated before any capacity data is assigned, so it must work without
    // them.
    s.capacity_model = 3;
    EXPECT_DOUBLE_EQ(s.HeatCapacity(300.0), 1146.5);
    s.capacity_model = 0;
    s.capacity_data = Table({{0, 800}, {100, 1000}});
    EXPECT_DOUBLE_EQ(s.HeatCapacity(50.0), 900.0);
    s.density_model = 1;
    s.density_data = Values({2650.0});
    EXPECT_DOUBLE_EQ(s.Density(7.0), 2650.0);
    // A density model without a law gives 0 even though data are present; it does not end the run.
    s.density_model = 5;
    EXPECT_EQ(s.Density(7.0), 0.0);
}

TEST_F(SolidThermal, PhaseChangeHeatCapacity)
{
    // The latent heat term multiplies by the density of the fluid, so a fluid must exist before
    // the calls below.
    Fluid("$DENSITY\n1 1000\n");
    CSolidProperties s;
    s.density_model = 1;
    s.density_data = Values({-2000.0});  // the magnitude counts
    s.capacity_model = 2;
    s.capacity_data = Values({800.0, 1000.0, 10.0, 5.0, 3.3e5});
    // The result is per volume, capacity times solid density. The interval runs from 10 to 15: 5
    // lies below it and takes 800, while 15, its upper end, already takes 1000 with no latent
    // heat.
    EXPECT_DOUBLE_EQ(s.HeatCapacityPhaseChange(5.0, 0.3, 0.5), 800.0 * 2000.0);
    EXPECT_DOUBLE_EQ(s.HeatCapacityPhaseChange(15.0, 0.3, 0.5), 1000.0 * 2000.0);
    // T = -12 works with 12, inside the interval, without latent heat.
    EXPECT_DOUBLE_EQ(s.HeatCapacityPhaseChange(-12.0, 0.3, 0.5), 2000.0 * (800.0 + 200.0 * 2.0 / 5.0));
    // T = 12 adds rho_f n S L / width.
    EXPECT_DOUBLE_EQ(s.HeatCapacityPhaseChange(12.0, 0.3, 0.5),
                     2000.0 * 880.0 + 1000.0 * 0.3 * 0.5 * 3.3e5 / 5.0);
}

TEST_F(SolidThermal, ConductivityTensor)
{
    CSolidProperties s;
    s.conductivity_model = 1;
    s.conductivity_data = Values({2.5});
    double k[9];
    // With the tensor type left at its default the conductivity goes on the diagonal and the other
    // entries are written as 0. The caller's array must hold dimension squared values.
    s.HeatConductivityTensor(3, k);
    const double expected[9] = {2.5, 0, 0, 0, 2.5, 0, 0, 0, 2.5};
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(k[i], expected[i]) << i;
    // Orthotropic and anisotropic forms times the conductivity.
    s.conductivity_tensor_type = 1;
    s.conductivity_tensor_dimension = 2;
    s.conductivity_tensor = {1.0, 3.0};
    // The result is packed by the dimension asked for, so in 2D the second diagonal entry is k[3],
    // not k[4]: 2.5 * 3 = 7.5.
    s.HeatConductivityTensor(2, k);
    EXPECT_DOUBLE_EQ(k[0], 2.5);
    EXPECT_DOUBLE_EQ(k[1], 0.0);
    EXPECT_DOUBLE_EQ(k[3], 7.5);
    s.conductivity_tensor_type = 2;
    s.conductivity_tensor = {1.0, 0.5, 0.5, 2.0};
    s.HeatConductivityTensor(2, k);
    EXPECT_DOUBLE_EQ(k[1], 1.25);
    EXPECT_DOUBLE_EQ(k[3], 5.0);
    PMX_EXPECT_FATAL(s.HeatConductivityTensor(3, k),
                     "***Error in CSolidProperties::HeatConductivityTensor(): problem dimension "
                     "and the given tensor dimension are not same.");
    // HeatConductivity accepts model 4, but the tensor form does not and ends the run.
    s.conductivity_model = 4;
    PMX_EXPECT_FATAL(s.HeatConductivityTensor(2, k),
                     "***Error in CSolidProperties::HeatConductivityTensor(): conductivity mode is "
                     "not supported ");
}

TEST_F(SolidThermal, ConductivityOfTheTemperatureAtTheGaussPoint)
{
    // Model 0 reads TEMPERATURE1 at the point, blended with the theta of the
    // element's process: 0.5 (10) + 0.5 (20) = 15 on the table 1 + x / 10.
    CNQProcess& heat = AddProcess(HEAT_TRANSPORT, {"TEMPERATURE1"});
    SetAllNodes(heat, "TEMPERATURE1", 10.0, 20.0);
    FakeElementPoint point = FakeElementPoint::Centre(0.5);
    CSolidProperties s;
    s.conductivity_model = 0;
    s.conductivity_data = Table({{0, 1}, {100, 11}});
    s.conductivity_variable_names = {"TEMPERATURE1"};
    // Only a pointer to the local point is kept, so the point must outlive the calls that evaluate
    // the tensor.
    s.current_element = &point;
    double k[9];
    s.HeatConductivityTensor(1, k);
    EXPECT_DOUBLE_EQ(k[0], 2.5);
    // The values at the point before blending stay in these members, old and new apart, indexed
    // like the variable names.
    EXPECT_DOUBLE_EQ(s.variable_values_old[0], 10.0);
    EXPECT_DOUBLE_EQ(s.variable_values_new[0], 20.0);
    // Model 3 reads SATURATION1, which no process holds.
    s.conductivity_model = 3;
    s.conductivity_variable_names = {"TEMPERATURE1", "SATURATION1"};
    PMX_EXPECT_FATAL(s.HeatConductivityTensor(1, k), "reads the node values of SATURATION1, which no process holds");
}

TEST_F(SolidThermal, PropertyWithoutDataEndsTheRun)
{
    CSolidProperties s;
    s.name = "GRANITE";
    // The default capacity model -1 has no value.
    PMX_EXPECT_FATAL(s.HeatCapacity(0.0), "Error in CSolidProperties: solid GRANITE has no heat capacity data");
    // The model has to be set first: with the default -1, Density returns 0 and does not end the
    // run.
    s.density_model = 1;
    PMX_EXPECT_FATAL(s.Density(0.0), "Error in CSolidProperties: solid GRANITE has no density data");
    PMX_EXPECT_FATAL(s.HeatConductivity(0.0), "solid GRANITE has no heat conductivity data");
}
}  // namespace
