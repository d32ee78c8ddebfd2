// The fluid file: blocks, keywords, variable lists, phases and input errors.
#include "materials_test_support.h"

using materials_test::MaterialsTest;

namespace
{
using Names = std::vector<std::string>;

class FluidFile : public MaterialsTest
{
};

// One read fills two fluids. The first block gives values for most properties; the second leaves
// density, viscosity and the heat values out, so the same test also shows which defaults survive a
// read.
TEST_F(FluidFile, EveryKeywordSetsItsFields)
{
    // Comment lines, trailing comments, indented keywords and indented value lines are mixed in on
    // purpose, so the reader has to cope with them while it fills the fields.
    std::string out = ReadFluids(
        "; two phases\n"
        "#FLUID_PROPERTIES\n"
        " $FLUID_TYPE\n  LIQUID\n"
        " $DENSITY\n  6 998.2 1e5 4.5e-10 283.15 -2e-4 ; linear in p and T\n"
        " $VISCOSITY\n  2 1.3e-3 2e5 1e-9\n"
        " $SPECIFIC_HEAT_CAPACITY\n  1 4190\n"
        " $HEAT_CONDUCTIVITY\n  1 0.58\n"
        " $PHASE_DIFFUSION\n  1 1.5e-9\n"
        " $COMPRESSIBILITY\n  3 1000 1 2\n"
        " $GRAVITY\n  9.80665\n"
        "#FLUID_PROPERTIES\n"
        " $DAT_TYPE\n  GAS\n"
        " $NON_GRAVITY\n"
        " $FLUID_NAME\n  CO2\n"
        " $SUPER_COMPRESSIBILITY\n  1e-3 7.38e6 304.1 0.225 44.01\n"
        " $TEMPERATURE\n  280 290\n"
        "#STOP\n");
    // The captured output is compared as a whole, so an extra warning from any keyword in the two
    // blocks would fail here.
    EXPECT_EQ(out, "MFPRead\n");
    // This has to be an ASSERT: the references below index the list and would read past its end if
    // a block were lost.
    ASSERT_EQ(fluid_properties.size(), 2u);
    const CFluidProperties& w = *fluid_properties[0];
    EXPECT_EQ(w.fluid_type, "LIQUID");
    EXPECT_EQ(w.phase, 0);
    EXPECT_EQ(w.file_base_path, dir_ / "m");
    EXPECT_EQ(w.density_model, 6);
    EXPECT_DOUBLE_EQ(w.density, 998.2);
    // Density and viscosity share this one field. Density model 6 stores 1e5 in it, then viscosity
    // model 2 overwrites it with 2e5, so the order of the keywords in a block affects the result.
    EXPECT_DOUBLE_EQ(w.reference_pressure, 2e5);  // the viscosity line came last
    EXPECT_DOUBLE_EQ(w.density_pressure_coefficient, 4.5e-10);
    EXPECT_DOUBLE_EQ(w.reference_temperature, 283.15);
    EXPECT_DOUBLE_EQ(w.density_temperature_coefficient, -2e-4);
    EXPECT_EQ(w.density_variables, (Names{"PRESSURE1", "TEMPERATURE1"}));
    EXPECT_EQ(w.viscosity_model, 2);
    EXPECT_DOUBLE_EQ(w.viscosity, 1.3e-3);
    EXPECT_DOUBLE_EQ(w.viscosity_pressure_coefficient, 1e-9);
    EXPECT_EQ(w.viscosity_variables, (Names{"PRESSURE1"}));
    EXPECT_EQ(w.heat_capacity_model, 1);
    EXPECT_DOUBLE_EQ(w.specific_heat_capacity, 4190.0);
    // The names are registered even though model 1 is given nothing but the constant 4190.
    EXPECT_EQ(w.heat_capacity_variables, (Names{"PRESSURE1", "TEMPERATURE1"}));
    EXPECT_DOUBLE_EQ(w.heat_conductivity, 0.58);
    EXPECT_DOUBLE_EQ(w.diffusion_coefficient, 1.5e-9);
    // The four numbers are two pairs of model and step, pressure first: "3 1000" is model 3 with
    // step 1000, and "1 2" is temperature model 1 with step 2.
    EXPECT_EQ(w.compressibility_pressure_model, 3);
    EXPECT_EQ(w.compressibility_pressure_step, 1000);
    EXPECT_EQ(w.compressibility_temperature_model, 1);
    EXPECT_EQ(w.compressibility_temperature_step, 2);
    EXPECT_TRUE(w.gravity_on);
    // -1 marks a fluid without a $FLUID_NAME. Zero could not serve for that, because it is the id
    // of CO2.
    EXPECT_EQ(w.fluid_id, -1);
    EXPECT_DOUBLE_EQ(gravity_constant, 9.80665);

    const CFluidProperties& g = *fluid_properties[1];
    // $DAT_TYPE fills the same field as $FLUID_TYPE in the first block.
    EXPECT_EQ(g.fluid_type, "GAS");
    EXPECT_EQ(g.phase, 1);
    EXPECT_FALSE(g.gravity_on);
    EXPECT_EQ(g.fluid_name, "CO2");
    EXPECT_EQ(g.fluid_id, 0);
    // The name CO2 supplies these constants. The rounded 44.01, 304.1 and 7.38e6 on the
    // $SUPER_COMPRESSIBILITY line do not replace them, although that line comes later; they stay
    // in super_compressibility.
    EXPECT_DOUBLE_EQ(g.molar_mass, 44.0099);
    EXPECT_DOUBLE_EQ(g.critical_temperature, 304.1282);
    EXPECT_DOUBLE_EQ(g.critical_pressure, 7377300.0);
    EXPECT_DOUBLE_EQ(g.universal_gas_constant, 8.314472);
    // The ends are running totals: groups of 7, 27, 5 and 3 terms, 42 in all.
    EXPECT_EQ(g.eos_term_ends, (std::array<int, 4>{7, 34, 39, 42}));
    EXPECT_DOUBLE_EQ(g.super_compressibility[4], 44.01);
    EXPECT_DOUBLE_EQ(g.reference_temperature, 290.0);  // the last of the two numbers
    // Untouched defaults.
    EXPECT_EQ(g.density_model, 1);
    EXPECT_DOUBLE_EQ(g.density, 1000.0);
    EXPECT_DOUBLE_EQ(g.viscosity, 0.001);
    EXPECT_DOUBLE_EQ(g.specific_heat_capacity, 4680.0);
    EXPECT_DOUBLE_EQ(g.heat_conductivity, 0.6);
    EXPECT_DOUBLE_EQ(g.reference_pressure, 101325.0);
    EXPECT_DOUBLE_EQ(g.diffusion_coefficient, 2.13e-6);

    EXPECT_EQ(MFPGetByFluidType("LIQUID"), fluid_properties[0].get());
    EXPECT_EQ(MFPGetByFluidType("GAS"), fluid_properties[1].get());
    EXPECT_EQ(MFPGetByFluidType("WATER"), nullptr);
    EXPECT_EQ(MFPGetByFluidId(0), fluid_properties[1].get());
    // Id 1 belongs to WATER, which neither block names; the unnamed liquid keeps -1 and is not
    // found by id either.
    EXPECT_EQ(MFPGetByFluidId(1), nullptr);
    // The references w and g point into the list, so they must not be used after this call.
    MFPClear();
    EXPECT_TRUE(fluid_properties.empty());
}

TEST_F(FluidFile, PhasesFollowTheFileOrderWithAndWithoutStop)
{
    const std::string blocks =
        "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n"
        "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n";
    // Without #STOP the end of the file has to close the last block. Both endings must give the
    // same two fluids with phases 0 and 1.
    for (const std::string& end : {std::string(), std::string("#STOP\n")})
    {
        // Each pass starts from an empty list, so the size of 2 counts the blocks of this pass
        // alone.
        MFPClear();
        ReadFluids(blocks + end);
        ASSERT_EQ(fluid_properties.size(), 2u) << end;
        EXPECT_EQ(fluid_properties[0]->fluid_type, "LIQUID");
        EXPECT_EQ(fluid_properties[0]->phase, 0) << end;
        EXPECT_EQ(fluid_properties[1]->phase, 1) << end;
    }
}

TEST_F(FluidFile, StopAloneAndMissingFile)
{
    // #STOP ends the reading, so the GAS block behind it is ignored. A file with #STOP and no
    // block before it is valid and gives no fluids, whereas a file with neither is a fatal error,
    // as InputErrorsEndTheRun checks.
    EXPECT_EQ(ReadFluids("; nothing\n#STOP\n#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n"), "MFPRead\n");
    EXPECT_TRUE(fluid_properties.empty());

    testing::internal::CaptureStdout();
    // A missing file is not fatal: the call returns false and does not even print its "MFPRead"
    // line.
    EXPECT_FALSE(MFPRead(dir_ / "absent"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(FluidFile, ExactTypeMatch)
{
    // LIQUID_1 comes first so that a search by prefix would stop at index 0 and fail the test.
    ReadFluids(
        "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID_1\n#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n");
    EXPECT_EQ(MFPGetByFluidType("LIQUID"), fluid_properties[1].get());
}

TEST_F(FluidFile, EquationOfStateDataByFirstLetter)
{
    struct Case
    {
        const char* name;
        int id;
        double molar_mass;
    };
    for (const Case& c :
         {Case{"WATER", 1, 18.01528}, Case{"METHANE", 2, 16.04}, Case{"N2", 3, 28.013}})
    {
        // The molar mass is read from index 0, so the fluid of the previous name has to be gone
        // first.
        MFPClear();
        EXPECT_EQ(Fluid(std::string("$FLUID_NAME\n") + c.name + "\n").fluid_id, c.id) << c.name;
        EXPECT_DOUBLE_EQ(fluid_properties[0]->molar_mass, c.molar_mass) << c.name;
    }
    MFPClear();
    // The match is case-sensitive. A lower-case "co2" prints an error but the run goes on, and the
    // fluid keeps id -1 and the default molar mass 28.96.
    std::string out = ReadFluids("#FLUID_PROPERTIES\n$FLUID_NAME\nco2\n#STOP\n");
    EXPECT_EQ(out, "MFPRead\nError in eos: no fluid name specified!\n");
    EXPECT_EQ(fluid_properties[0]->fluid_id, -1);
    EXPECT_DOUBLE_EQ(fluid_properties[0]->molar_mass, 28.96);
}

// The variable names each model's value line registers.
TEST_F(FluidFile, VariableListsOfTheModels)
{
    struct Case
    {
        std::string block;
        // Becomes heat_transport_present for the row. Some models add the temperature to their
        // list only when it is set, which is why density model 7 appears with both values.
        bool heat;
        Names density, viscosity, heat_capacity, conductivity, enthalpy;
    };
    // Names on a value line replace the default ones: model 10 with PRESSURE2 lists PRESSURE2
    // instead of PRESSURE1. Heat capacity model 3 is the row that fills two lists, its own and the
    // one for enthalpy.
    const Case cases[] = {
        {"$DENSITY\n0 x\n", false, {}, {}, {}, {}, {}},
        {"$DENSITY\n2 1000 1e5 1e-9\n", false, {"PRESSURE1"}, {}, {}, {}, {}},
        {"$DENSITY\n3 1000 0 0.7\n", false, {"Isochlor"}, {}, {}, {}, {}},
        {"$DENSITY\n4 1000 293 -2e-4\n", false, {"TEMPERATURE1"}, {}, {}, {}, {}},
        {"$DENSITY\n5 1000 0 0.7 293 -2e-4\n",
         false,
         {"CONCENTRATION1", "TEMPERATURE1"},
         {},
         {},
         {},
         {}},
        {"$DENSITY\n7\n", false, {"PRESSURE1"}, {}, {}, {}, {}},
        {"$DENSITY\n7\n", true, {"PRESSURE1", "TEMPERATURE1"}, {}, {}, {}, {}},
        {"$DENSITY\n8 0\n", false, {"PRESSURE1", "TEMPERATURE1"}, {}, {}, {}, {}},
        {"$DENSITY\n10 300 PRESSURE2\n", true, {"PRESSURE2", "TEMPERATURE1"}, {}, {}, {}, {}},
        {"$DENSITY\n10 300 PRESSURE2\n", false, {"PRESSURE2"}, {}, {}, {}, {}},
        {"$FLUID_NAME\nCO2\n$DENSITY\n12\n", true, {"PRESSURE1", "TEMPERATURE1"}, {}, {}, {}, {}},
        {"$FLUID_NAME\nCO2\n$DENSITY\n11 P T2\n", true, {"P", "T2"}, {}, {}, {}, {}},
        // Peng-Robinson and the mixtures: the pressure, and the temperature
        // with heat transport.
        {"$DENSITY\n15\n$SUPER_COMPRESSIBILITY\n0 7.3e6 304 0.2 44\n",
         true,
         {"PRESSURE1", "TEMPERATURE1"},
         {},
         {},
         {},
         {}},
        {"$VISCOSITY\n10\n", false, {}, {"PRESSURE1"}, {}, {}, {}},
        {"$SPECIFIC_HEAT_CAPACITY\n10\n", true, {}, {}, {"PRESSURE1", "TEMPERATURE1"}, {}, {}},
        {"$HEAT_CONDUCTIVITY\n10\n", false, {}, {}, {}, {"PRESSURE1"}, {}},
        {"$VISCOSITY\n3\n", false, {}, {"TEMPERATURE1"}, {}, {}, {}},
        {"$VISCOSITY\n4\n", false, {}, {"PRESSURE1"}, {}, {}, {}},
        {"$VISCOSITY\n5\n", true, {}, {"PRESSURE1", "TEMPERATURE1"}, {}, {}, {}},
        {"$VISCOSITY\n6\n", false, {}, {"CONCENTRATION1"}, {}, {}, {}},
        {"$VISCOSITY\n7 35\n", false, {}, {"PRESSURE1", "TEMPERATURE1"}, {}, {}, {}},
        {"$FLUID_NAME\nCO2\n$VISCOSITY\n9 PRESSURE2\n",
         true,
         {},
         {"PRESSURE2", "TEMPERATURE1"},
         {},
         {},
         {}},
        {"$FLUID_NAME\nCO2\n$VISCOSITY\n9\n", false, {}, {"PRESSURE1"}, {}, {}, {}},
        {"$SPECIFIC_HEAT_CAPACITY\n2 0\n", false, {}, {}, {"PRESSURE1", "TEMPERATURE1"}, {}, {}},
        {"$SPECIFIC_HEAT_CAPACITY\n3 270 273 2\n",
         false,
         {},
         {},
         {"PRESSURE1", "TEMPERATURE1", "SATURATION1"},
         {},
         {"TEMPERATURE1"}},
        {"$HEAT_CONDUCTIVITY\n2 0\n", false, {}, {}, {}, {"PRESSURE1", "TEMPERATURE1"}, {}},
        {"$FLUID_NAME\nCO2\n$HEAT_CONDUCTIVITY\n3 PRESSURE2\n",
         false,
         {},
         {},
         {},
         {"PRESSURE2", "TEMPERATURE1"},
         {}},
        // A repeated keyword replaces the list of the earlier model.
        {"$DENSITY\n2 1000 1e5 1e-9\n$DENSITY\n4 1000 293 -2e-4\n",
         false,
         {"TEMPERATURE1"},
         {},
         {},
         {},
         {}},
    };
    for (const Case& c : cases)
    {
        MFPClear();
        // The flag must be set before the block is read, because the lists are built during the
        // read.
        heat_transport_present = c.heat;
        const CFluidProperties& f = Fluid(c.block);
        // All five lists are compared for each row, so a keyword that wrote into the list of
        // another property would show up.
        EXPECT_EQ(f.density_variables, c.density) << c.block;
        EXPECT_EQ(f.viscosity_variables, c.viscosity) << c.block;
        EXPECT_EQ(f.heat_capacity_variables, c.heat_capacity) << c.block;
        EXPECT_EQ(f.heat_conductivity_variables, c.conductivity) << c.block;
        EXPECT_EQ(f.enthalpy_variables, c.enthalpy) << c.block;
    }
    MFPClear();
    // The last row left heat transport off. The number before the pressure name is then kept as
    // the fixed temperature.
    EXPECT_DOUBLE_EQ(Fluid("$DENSITY\n10 300 PRESSURE2\n").reference_temperature, 300.0);
    MFPClear();
    // Model 4 takes the lower and upper temperature of the interval, then the heat capacity, then
    // the latent heat.
    const CFluidProperties& latent = Fluid("$SPECIFIC_HEAT_CAPACITY\n4 270 273 2100 334000\n");
    EXPECT_DOUBLE_EQ(latent.latent_heat_lower_temperature, 270.0);
    EXPECT_DOUBLE_EQ(latent.latent_heat_upper_temperature, 273.0);
    EXPECT_DOUBLE_EQ(latent.specific_heat_capacity, 2100.0);
    EXPECT_DOUBLE_EQ(latent.latent_heat, 334000.0);
}

TEST_F(FluidFile, KeywordAtTheEndOfTheFile)
{
    // A keyword as the last line of a block leaves "#STOP" to the file reader
    // once it has its value.
    EXPECT_EQ(ReadFluids("#FLUID_PROPERTIES\n$DENSITY\n1 998\n#STOP\n#FLUID_PROPERTIES\n"),
              "MFPRead\n");
    // If $DENSITY had swallowed "#STOP" as a further value, reading would have gone on to the
    // second header and produced two fluids.
    EXPECT_EQ(fluid_properties.size(), 1u);
}

TEST_F(FluidFile, InputErrorsEndTheRun)
{
    // MFPRead takes the path without its extension, but its messages name the full file, so the
    // expected texts are built from this string.
    const std::string file = dir_ / "m.mfp";
    dir_.Write("m.mfp", "; no blocks\n");
    PMX_EXPECT_FATAL(MFPRead(dir_ / "m"), "Error in MFPRead: no MFP data");

    std::string four;
    for (const char* type : {"A", "B", "C", "D"})
        four += std::string("#FLUID_PROPERTIES\n$FLUID_TYPE\n") + type + "\n";
    dir_.Write("m.mfp", four);
    PMX_EXPECT_FATAL(MFPRead(dir_ / "m"), "Error in MFPRead: " + file +
                                              ":10: #FLUID_PROPERTIES: more than 3 fluid phases");

    struct Case
    {
        const char* block;
        std::string message;
    };
    const Case cases[] = {
        {"$DENSITY\n9 28.96\n", ":3: $DENSITY: no valid density model 9"},
        {"$DENSITY\n16\n", ":3: $DENSITY: no valid density model 16"},
        {"$DENSITY\n-1\n", ":3: $DENSITY: no valid density model -1"},
        {"$VISCOSITY\n8\n", ":3: $VISCOSITY: no valid viscosity model 8"},
        {"$VISCOSITY\n19\n", ":3: $VISCOSITY: no valid viscosity model 19"},
        {"$COMPRESSIBILITY\n3 0 0 0\n",
         ":3: $COMPRESSIBILITY: the finite-difference step of model 3 must be positive"},
        // A keyword without its values, or with values that do not read.
        {"$DENSITY\n$VISCOSITY\n1 1e-3\n", ":2: $DENSITY: no value line"},
        {"$VISCOSITY\n1 abc\n", ":3: $VISCOSITY: \"abc\" is not a number"},
        {"$VISCOSITY\n1 inf\n", ":3: $VISCOSITY: \"inf\" is not a finite number"},
        // What the conductivity and the heads divide by.
        {"$VISCOSITY\n1 0\n", ":3: $VISCOSITY: the viscosity 0 is not greater than 0"},
        {"$VISCOSITY\n2 -1e-3 1e5 0\n", ":3: $VISCOSITY: the viscosity -0.001 is not greater than 0"},
        {"$DENSITY\n1 0\n", ":3: $DENSITY: the density 0 is not greater than 0"},
        {"$DENSITY\n4 -1000 20 1e-4\n", ":3: $DENSITY: the density -1000 is not greater than 0"},
    };
    for (const Case& c : cases)
    {
        dir_.Write("m.mfp", std::string("#FLUID_PROPERTIES\n") + c.block);
        PMX_EXPECT_FATAL(MFPRead(dir_ / "m"), "Error in MFPRead: " + file + c.message);
    }
}
}  // namespace
