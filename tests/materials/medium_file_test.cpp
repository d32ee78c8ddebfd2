// The medium file: blocks, keywords and their value layouts, printed lines
// and input errors.
#include <cmath>

#include "materials_test_support.h"

using materials_test::MaterialsTest;

namespace
{
using Names = std::vector<std::string>;

// Adds no state of its own. The base clears the global lists before and after a test, ReadMedia
// writes m.mmp into the temporary folder and returns what the reader printed, and Medium wraps a
// block in the header and "#STOP" and returns the last medium read.
class MediumFile : public MaterialsTest
{
};

// The first block gives most keywords with distinct values, so that a swapped index shows. The
// second uses the file and isotropic forms that would overwrite those fields, and leaves others
// out so that their defaults can be checked.
TEST_F(MediumFile, EveryKeywordSetsItsFields)
{
    // Both distribution files must exist before the read, because their keywords open them and a
    // missing one ends the run. The files area.dat and tort.dat are not created, since reading
    // keeps just their names.
    dir_.Write("perm.dat", "0 1e-12\n");
    dir_.Write("poro.dat", "0 0.3\n");
    std::string out = ReadMedia(
        "#MEDIUM_PROPERTIES\n"
        " $PCS_TYPE\n  LIQUID_FLOW\n"
        " $NAME\n  SAND\n"
        " $GEO_TYPE\n  DOMAIN ALL\n  LAYER top ; two geometries\n"
        " $GEOMETRY_DIMENSION\n  3\n"
        " $GEOMETRY_AREA\n  2.5\n"
        " $POROSITY\n  1 0.35\n"
        " $VOL_MAT\n  1 0.6\n"
        " $VOL_BIO\n  2 0.01\n"
        " $TORTUOSITY\n  ORTHOTROPIC 0.5 0.6 0.7\n"
        " $FLOWLINEARITY\n  2 1 2 3\n"
        " $ORGANIC_CARBON\n  0.002\n"
        " $STORAGE\n  1 1e-4\n"
        " $CONDUCTIVITY_MODEL\n  1 1e-5\n"
        " $UNCONFINED\n"
        " $PERMEABILITY_TENSOR\n  ANISOTROPIC 1 2 3 4 5 6 7 8 9\n"
        " $PERMEABILITY_FUNCTION_PRESSURE\n  9 1 2 3 4 5\n"
        " $CAPILLARY_PRESSURE\n  4 0.5\n"
        " $TRANSFER_COEFFICIENT\n  0.1\n"
        " $SPECIFIC_STORAGE\n  3e-5\n"
        " $MASS_DISPERSION\n  1 10 1 2.5\n"
        " $HEAT_DISPERSION\n  1 5 0.5\n"
        " $DIFFUSION\n  273\n"
        " $EVAPORATION\n  647 0.1 0.2\n"
        " $SURFACE_FRICTION\n  0.03 0.5 0.667\n"
        " $WIDTH\n  2\n"
        " $RILL\n  0.01 0.02\n"
        " $CHANNEL\n"
        "#MEDIUM_PROPERTIES\n"
        " $NAME\n  SAND\n"
        " $GEOMETRY_DIMENSION\n  2\n"
        " $GEOMETRY_AREA\n  FILE area.dat\n"
        " $PERMEABILITY_TENSOR\n  ISOTROPIC 4e-12\n"
        " $TORTUOSITY\n  FILE tort.dat\n"
        " $PERMEABILITY_DISTRIBUTION\n  perm.dat\n"
        " $POROSITY_DISTRIBUTION\n  poro.dat\n"
        " $PERMEABILITY_FUNCTION_VELOCITY\n  1 0.4\n"
        "#STOP\n");
    // The Peclet text comes from the fourth number of "$MASS_DISPERSION" and lands in the middle
    // of the opening line, which is why the first line break follows it. The closing count appears
    // when "#STOP" is met.
    EXPECT_EQ(out,
              "MMPRead ...       Limiting Grid Peclet Numbers to 2.5\n"
              "done, read 2 medium properties\n");
    ASSERT_EQ(medium_properties.size(), 2u);
    const CMediumProperties& m = *medium_properties[0];
    EXPECT_EQ(m.number, 0);
    EXPECT_EQ(m.pcs_type_name, "LIQUID_FLOW");
    EXPECT_EQ(m.name, "SAND");
    // The type and the name hold the last geometry line, while the list gathers the names of both
    // lines. The text after the semicolon is dropped.
    EXPECT_EQ(m.geo_type_name, "LAYER");
    EXPECT_EQ(m.geo_name, "top");
    EXPECT_EQ(m.geo_name_list, (Names{"ALL", "top"}));
    EXPECT_EQ(m.geo_dimension, 3);
    EXPECT_DOUBLE_EQ(m.geo_area, 2.5);
    EXPECT_EQ(m.porosity_model, 1);
    EXPECT_DOUBLE_EQ(m.porosity, 0.35);
    EXPECT_EQ(m.vol_mat_model, 1);
    EXPECT_DOUBLE_EQ(m.vol_mat, 0.6);
    EXPECT_EQ(m.vol_bio_model, 2);
    EXPECT_EQ(m.tortuosity_model, 1);
    EXPECT_EQ(m.tortuosity_tensor_type, 1);
    EXPECT_EQ(m.tortuosity_tensor_type_name, "ORTHOTROPIC");
    // The orthotropic values are stored one after another in entries 0 to 2, not at the diagonal
    // places 0, 4 and 8 of a full matrix.
    EXPECT_DOUBLE_EQ(m.tortuosity_tensor[2], 0.7);
    EXPECT_EQ(m.flowlinearity_model, 2);
    EXPECT_DOUBLE_EQ(m.flowlinearity_values[2], 3.0);
    EXPECT_DOUBLE_EQ(m.organic_carbon, 0.002);
    EXPECT_EQ(m.storage_model, 1);
    EXPECT_DOUBLE_EQ(m.storage_model_values[0], 1e-4);
    EXPECT_EQ(m.conductivity_model, 1);
    EXPECT_DOUBLE_EQ(m.conductivity, 1e-5);
    EXPECT_EQ(m.unconfined_flag, 1);
    EXPECT_EQ(m.permeability_tensor_type, 2);
    EXPECT_EQ(m.permeability_model, -1);  // the anisotropic tensor keeps the model
    EXPECT_DOUBLE_EQ(m.permeability_tensor[8], 9.0);
    EXPECT_EQ(m.permeability_pressure_model, 9);
    EXPECT_DOUBLE_EQ(m.permeability_pressure_values[4], 5.0);
    // Names are appended in order and duplicates are kept, so code that walks this list can meet
    // PRESSURE1 twice.
    EXPECT_EQ(m.flow_variable_names, (Names{"PRESSURE1", "PRESSURE1", "TEMPERATURE1"}));
    EXPECT_EQ(m.capillary_pressure_model, 4);
    EXPECT_DOUBLE_EQ(m.capillary_pressure_parameter, 0.5);
    EXPECT_DOUBLE_EQ(m.transfer_coefficient, 0.1);
    EXPECT_DOUBLE_EQ(m.specific_storage, 3e-5);
    EXPECT_EQ(m.storage_model, 1);  // "$SPECIFIC_STORAGE" is no "$STORAGE"
    EXPECT_EQ(m.mass_dispersion_model, 1);
    EXPECT_DOUBLE_EQ(m.mass_dispersion_longitudinal, 10.0);
    EXPECT_DOUBLE_EQ(m.mass_dispersion_transverse, 1.0);
    EXPECT_DOUBLE_EQ(m.grid_peclet_limit, 2.5);
    EXPECT_DOUBLE_EQ(m.heat_dispersion_transverse, 0.5);
    EXPECT_EQ(m.diffusion_model, 273);
    EXPECT_EQ(m.evaporation_model, 647);
    EXPECT_DOUBLE_EQ(m.evaporation_values[1], 0.2);
    EXPECT_DOUBLE_EQ(m.surface_friction[2], 0.667);
    EXPECT_DOUBLE_EQ(m.width, 2.0);
    EXPECT_DOUBLE_EQ(m.rill[1], 0.02);
    EXPECT_TRUE(m.channel);

    // Two media of one name are both kept; the position is the group.
    const CMediumProperties& s = *medium_properties[1];
    EXPECT_EQ(s.number, 1);
    EXPECT_EQ(s.name, "SAND");
    // This block has no "$GEO_TYPE", so DOMAIN is the default.
    EXPECT_EQ(s.geo_type_name, "DOMAIN");
    // The name is joined with the model folder although no such file exists there; a wrong name
    // therefore does not show while reading.
    EXPECT_EQ(s.geo_area_file, dir_ / "area.dat");
    EXPECT_EQ(s.permeability_tensor_type, 0);
    // ISOTROPIC fills the first three entries even in dimension 2, so entry 2 carries the value as
    // well.
    EXPECT_DOUBLE_EQ(s.permeability_tensor[2], 4e-12);
    EXPECT_EQ(s.tortuosity_model, 2);
    // The distribution files, resolved against the model directory; the
    // porosity distribution is not taken for "$POROSITY".
    EXPECT_EQ(s.permeability_file, dir_ / "perm.dat");
    EXPECT_EQ(s.porosity_file, dir_ / "poro.dat");
    // The distribution keyword sets model 11 by itself. The porosity stays at its default 0.1 and
    // is not replaced by the 0.3 in poro.dat.
    EXPECT_EQ(s.porosity_model, 11);
    EXPECT_DOUBLE_EQ(s.porosity, 0.1);
    // Several keywords write this one field, so the order of the keywords in a block decides which
    // model is left at the end.
    EXPECT_EQ(s.permeability_model, 1);  // the velocity function came last
    EXPECT_DOUBLE_EQ(s.permeability_model_value, 0.4);
    // Defaults.
    EXPECT_EQ(s.unconfined_flag, -1);
    EXPECT_EQ(s.storage_model, -1);
    EXPECT_EQ(s.capillary_pressure_model, -1);
    EXPECT_DOUBLE_EQ(s.minimum_relative_permeability, 1e-9);
    EXPECT_DOUBLE_EQ(s.maximum_saturation[1], 1.0);
    EXPECT_EQ(s.relative_permeability_model[0], -1);
    EXPECT_DOUBLE_EQ(s.last_porosity, 0.0);
    EXPECT_DOUBLE_EQ(s.surface_friction[0], -1.0);

    // Clearing destroys the media, so the references m and s must not be used from here on.
    MMPClear();
    EXPECT_TRUE(medium_properties.empty());
}

// A missing "#STOP" is tolerated: the block is kept and just the closing count is not printed. A
// missing file makes MMPRead return false without ending the run.
TEST_F(MediumFile, ReadingWithoutStopAndWithoutFile)
{
    // The last block ends in geometry lines at the end of the file.
    EXPECT_EQ(ReadMedia("#MEDIUM_PROPERTIES\n$GEO_TYPE\nPOLYLINE river\nSURFACE lake"),
              "MMPRead ... ");
    ASSERT_EQ(medium_properties.size(), 1u);
    // The text has no final line break, so this also checks that the loop over geometry lines
    // takes its last line before it stops at the end of the file.
    EXPECT_EQ(medium_properties[0]->geo_name_list, (Names{"river", "lake"}));

    MMPClear();
    // The reader is called directly because ReadMedia would create the file and drops the return
    // value.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(MMPRead(dir_ / "absent"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "MMPRead ... ! Error in MMPRead: No material data !\n");
}

// Runs in three parts: tensors that are accepted, blocks that must end the run, and the tortuosity
// line, which takes a plain model number as well as the tensor words.
TEST_F(MediumFile, TensorWords)
{
    // The array holds the first three stored entries, and the message is what follows "MMPRead ...
    // " in the output.
    struct Case
    {
        const char* block;
        int permeability_model, type;
        std::array<double, 3> first;
        const char* message;
    };
    // The dimension decides how many numbers are taken: ORTHOTROPIC 1 2 3 in dimension 2 stores 1
    // and 2 and passes over the 3. In dimension 1 it stores none, so the default 1e-13 stays
    // although the type becomes 1. ISOTROPIC sets model 1 and FILE sets model 2, while the other
    // two words leave it at -1. In the last case the porosity law also puts the type back to 0 but
    // keeps the values 1 and 2.
    const Case cases[] = {
        {"$GEOMETRY_DIMENSION\n2\n$PERMEABILITY_TENSOR\nORTHOTROPIC 1 2 3\n", -1, 1, {1, 2, 0}, ""},
        {"$GEOMETRY_DIMENSION\n2\n$PERMEABILITY_TENSOR\nANISOTROPIC 1 2 3 4 5\n",
         -1,
         2,
         {1, 2, 3},
         ""},
        {"$GEOMETRY_DIMENSION\n1\n$PERMEABILITY_TENSOR\nORTHOTROPIC 1 2 3\n",
         -1,
         1,
         {1e-13, 0, 0},
         ""},
        {"$PERMEABILITY_TENSOR\nISOTROPIC 3e-12\n", 1, 0, {3e-12, 3e-12, 3e-12}, ""},
        {"$PERMEABILITY_TENSOR\nFILE k.dat\n", 2, 0, {1e-13, 0, 0}, ""},
        // A porosity-dependent law sets the model again.
        {"$GEOMETRY_DIMENSION\n2\n$PERMEABILITY_TENSOR\nORTHOTROPIC 1 2\n"
         "$PERMEABILITY_FUNCTION_POROSITY\n3 0.3\n",
         3,
         0,
         {1, 2, 0},
         ""},
    };
    for (const Case& c : cases)
    {
        // Clearing first makes entry 0 of the list the medium of this case.
        MMPClear();
        std::string out = ReadMedia(std::string("#MEDIUM_PROPERTIES\n") + c.block);
        const CMediumProperties& m = *medium_properties[0];
        EXPECT_EQ(m.permeability_model, c.permeability_model) << c.block;
        EXPECT_EQ(m.permeability_tensor_type, c.type) << c.block;
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(m.permeability_tensor[i], c.first[i]) << c.block << " entry " << i;
        // The blocks have no "#STOP", so the output ends after the opening words.
        EXPECT_EQ(out, std::string("MMPRead ... ") + c.message) << c.block;
    }
    MMPClear();
    // Unlike the distribution keywords, FILE keeps the name as written, without the model folder,
    // and does not need the file to exist.
    EXPECT_EQ(Medium("$PERMEABILITY_TENSOR\nFILE k.dat\n").permeability_file, "k.dat");
    // A tensor without its dimension, a form that does not exist, or a
    // negative entry of the diagonal end the run.
    const std::string file = dir_ / "m.mmp";
    const std::pair<const char*, std::string> bad[] = {
        {"$PERMEABILITY_TENSOR\nORTHOTROPIC 1 2\n",
         "Error in CMediumProperties::Read: no geometric dimension\nError in MMPRead: " + file +
             ":3: $PERMEABILITY_TENSOR: no geometric dimension\n"},
        {"$PERMEABILITY_TENSOR\n1 5\n", "Error in MMPRead: no valid permeability tensor type\nError "
                                         "in MMPRead: " + file +
                                             ":3: $PERMEABILITY_TENSOR: no valid permeability tensor type\n"},
        {"$PERMEABILITY_TENSOR\nISOTROPIC -3e-12\n",
         "Error in MMPRead: " + file + ":3: $PERMEABILITY_TENSOR: the permeability -3e-12 is negative\n"},
        {"$GEOMETRY_DIMENSION\n2\n$PERMEABILITY_TENSOR\nANISOTROPIC 1 -2 -3 -4\n",
         "Error in MMPRead: " + file + ":5: $PERMEABILITY_TENSOR: the permeability -4 is negative\n"},
        {"$GEOMETRY_DIMENSION\n4\n", "Error in MMPRead: " + file + ":3: $GEOMETRY_DIMENSION: 4 is not 1, 2 or 3\n"},
        {"$GEOMETRY_DIMENSION\n99999999\n",
         "Error in MMPRead: " + file + ":3: $GEOMETRY_DIMENSION: 99999999 is not 1, 2 or 3\n"},
        // The values that the form of the tensor needs.
        {"$PERMEABILITY_TENSOR\nISOTROPIC\n",
         "Error in MMPRead: " + file + ":3: $PERMEABILITY_TENSOR: ISOTROPIC needs the value of the permeability\n"},
        {"$GEOMETRY_DIMENSION\n3\n$PERMEABILITY_TENSOR\nORTHOTROPIC 1e-12 2e-12\n",
         "Error in MMPRead: " + file +
             ":5: $PERMEABILITY_TENSOR: ORTHOTROPIC needs 3 values of the permeability in dimension 3, the "
             "line gives 2\n"},
        {"$GEOMETRY_DIMENSION\n2\n$TORTUOSITY\nANISOTROPIC 1 0 0\n",
         "Error in MMPRead: " + file +
             ":5: $TORTUOSITY: ANISOTROPIC needs 4 values of the tortuosity in dimension 2, the line gives 3\n"},
        {"$POROSITY\n1 -0.1\n", "Error in MMPRead: " + file + ":3: $POROSITY: the porosity -0.1 is negative\n"},
        {"$STORAGE\n1 -1e-4\n", "Error in MMPRead: " + file + ":3: $STORAGE: the storage -0.0001 is negative\n"},
    };
    for (const auto& [block, message] : bad)
    {
        // ReadMedia writes and reads in one step, so the file is written separately here and the
        // macro gets just the read that must end the run.
        dir_.Write("m.mmp", std::string("#MEDIUM_PROPERTIES\n") + block);
        PMX_EXPECT_FATAL(MMPRead(dir_ / "m"), message);
    }

    struct Tortuosity
    {
        const char* line;
        int model, type;
        double t0, t1;
    };
    // A plain model 1 stores its value in entry 0 alone, while ISOTROPIC also fills entry 1. Model
    // 0 and FILE leave the default 1.0 in entry 0, and model 0 leaves the model at its unset value
    // -1.
    for (const Tortuosity& t :
         {Tortuosity{"1 0.4", 1, 0, 0.4, 0}, Tortuosity{"0", -1, 0, 1.0, 0},
          Tortuosity{"ISOTROPIC 0.3", 1, 0, 0.3, 0.3}, Tortuosity{"FILE t.dat", 2, 0, 1.0, 0}})
    {
        MMPClear();
        const CMediumProperties& m = Medium(std::string("$TORTUOSITY\n") + t.line + "\n");
        EXPECT_EQ(m.tortuosity_model, t.model) << t.line;
        EXPECT_EQ(m.tortuosity_tensor_type, t.type) << t.line;
        EXPECT_DOUBLE_EQ(m.tortuosity_tensor[0], t.t0) << t.line;
        EXPECT_DOUBLE_EQ(m.tortuosity_tensor[1], t.t1) << t.line;
    }
}

// Checks how the model number at the start of a line decides what the other numbers mean, which
// variable names are registered and where the values are stored.
TEST_F(MediumFile, PorosityStorageAndPermeabilityFunctions)
{
    struct Case
    {
        const char* line;
        Names variables;
        std::vector<double> values;
    };
    // The number after the model is not one of the model values: "2 0.3 1 2 3" stores 1, 2 and 3
    // from entry 0. Model 10 has a phase count next and then one value more than that count, so a
    // count of 2 is followed by three values. Models 3 and 6 register SATURATION2, model 4
    // SATURATION1.
    const Case cases[] = {
        {"0 3", {}, {}},
        {"2 0.3 1 2 3", {"PRESSURE1"}, {1, 2, 3}},
        {"3 0.3 1 2 3 4 5 6", {"SATURATION2", "TEMPERATURE1"}, {1, 2, 3, 4, 5, 6}},
        {"4 0.3 1 2 3 4 5 6 7", {"SATURATION1", "TEMPERATURE1"}, {1, 2, 3, 4, 5, 6, 7}},
        {"6 0.3 1 2 3 4 5 6 7", {"SATURATION2", "TEMPERATURE1"}, {1, 2, 3, 4, 5, 6, 7}},
        {"10 0.3 2 0.1 0.2 0.3", {}, {0.1, 0.2, 0.3}},
    };
    for (const Case& c : cases)
    {
        MMPClear();
        const CMediumProperties& m = Medium(std::string("$POROSITY\n") + c.line + "\n");
        EXPECT_EQ(m.porosity_variable_names, c.variables) << c.line;
        // Just the listed values are compared, so for "0 3" the check is that no variable name was
        // registered.
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_DOUBLE_EQ(m.porosity_model_values[i], c.values[i]) << c.line;
    }
    MMPClear();
    // For model 7 the second number is a curve number, not a porosity.
    EXPECT_EQ(Medium("$POROSITY\n7 4\n").porosity_curve, 4);
    MMPClear();
    // Thirteen solid phases fill the fourteen values.
    const CMediumProperties& full =
        Medium("$POROSITY\n10 0.3 13 0 1 2 3 4 5 6 7 8 9 10 11 12 13\n");
    // The count 13 is followed by the numbers 0 to 13, which fill entries 0 to 13. This is the
    // largest count allowed; 14 is rejected in InputErrorsEndTheRun.
    EXPECT_DOUBLE_EQ(full.porosity_model_values[13], 13.0);

    // Storage model 7 keeps (1 - a b) a / b / c in its second value.
    MMPClear();
    const CMediumProperties& s = Medium("$STORAGE\n7 0.5 0.2 4\n");
    // With a = 0.5, b = 0.2 and c = 4 this is 0.9 * 0.5 / 0.2 / 4 = 0.5625. The result is computed
    // while reading, so entry 1 is not the number that stands second in the file.
    EXPECT_DOUBLE_EQ(s.storage_model_values[1], (1.0 - 0.5 * 0.2) * 0.5 / 0.2 / 4.0);
    MMPClear();
    EXPECT_EQ(Medium("$STORAGE\n6 1 2 3 4 5 6 7 8 9\n").flow_variable_names, (Names{"PRESSURE1"}));

    // Porosity-dependent permeability: model 1 passes over its second line.
    MMPClear();
    const CMediumProperties& p1 =
        Medium("$PERMEABILITY_FUNCTION_POROSITY\n1 0.2\n0 0 0\n$NAME\nAFTER\n");
    EXPECT_EQ(p1.permeability_porosity_model, 1);
    EXPECT_DOUBLE_EQ(p1.permeability_porosity_values[0], 0.2);
    // Finding the name shows that exactly one extra line was passed over; skipping two would have
    // lost the "$NAME" keyword.
    EXPECT_EQ(p1.name, "AFTER");
    MMPClear();
    // ... but not a keyword line that follows at once.
    EXPECT_EQ(Medium("$PERMEABILITY_FUNCTION_POROSITY\n1 0.2\n$NAME\nNEXT\n").name, "NEXT");
    MMPClear();
    const CMediumProperties& p7 = Medium("$PERMEABILITY_FUNCTION_POROSITY\n7 0.3 1e-12 2 0.1\n");
    // Model 7 also becomes the general permeability model, as model 3 does in TensorWords, and its
    // four numbers go into entries 0 to 3.
    EXPECT_EQ(p7.permeability_model, 7);
    EXPECT_DOUBLE_EQ(p7.permeability_porosity_values[3], 0.1);
    MMPClear();
    // Model 4 puts its number into the reference porosity.
    EXPECT_DOUBLE_EQ(Medium("$PERMEABILITY_FUNCTION_POROSITY\n4 0.25\n").reference_porosity, 0.25);
}

// The keyword has no count of its own: the reader takes as many lines as there are fluids in the
// global list, and line i fills entry i of the saturation arrays.
TEST_F(MediumFile, SaturationLinesOnePerFluid)
{
    // The fluids have to be read before the medium; otherwise the two saturation lines would not
    // be taken as values of the keyword.
    ReadFluids(
        "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n#STOP\n");
    const CMediumProperties& m =
        Medium("$PERMEABILITY_SATURATION\n  4 0.2 0.95 0.5\n  66 0.05 1.0 2.0 1e-6\n$NAME\nCLAY\n");
    EXPECT_EQ(m.relative_permeability_model[0], 4);
    EXPECT_DOUBLE_EQ(m.residual_saturation[0], 0.2);
    EXPECT_DOUBLE_EQ(m.maximum_saturation[0], 0.95);
    EXPECT_DOUBLE_EQ(m.saturation_exponent[0], 0.5);
    EXPECT_EQ(m.relative_permeability_model[1], 66);
    EXPECT_DOUBLE_EQ(m.saturation_exponent[1], 2.0);
    // The fifth number of the gas line replaces the default 1e-9. The medium has one such minimum,
    // not one for each fluid.
    EXPECT_DOUBLE_EQ(m.minimum_relative_permeability, 1e-6);
    // The name is found because exactly two lines were consumed, one for each fluid.
    EXPECT_EQ(m.name, "CLAY");

    // With the fluids gone the expected number of lines drops to zero, so the "$NAME" line right
    // after the keyword must not be swallowed.
    MFPClear();
    MMPClear();
    // Without fluids no line belongs to the keyword.
    EXPECT_EQ(Medium("$PERMEABILITY_SATURATION\n$NAME\nNONE\n").name, "NONE");
}

// Checks the layout of the coefficient vector. The model's own values come first, then four
// numbers for each direction in the order xx, yy, zz: the constant and the factors of x, y and z.
TEST_F(MediumFile, StressFunctionLines)
{
    // Terms may be written with or without spaces around the plus sign, and the plus inside 1e+6
    // belongs to the number and does not start a new term.
    const CMediumProperties& m = Medium(
        "$PERMEABILITY_FUNCTION_STRESS\n2 1 2 3 4 5 6\n"
        "STRESS_XX 1e+6 + 2e3*z\n"
        "STRESS_ZZ -3.5e6+1*x+2*y + 4*w\n"
        "OTHER 7\n");
    const std::vector<double>& C = m.stress_permeability_coefficients;
    // Model 2 has 6 leading values and 3 * 4 direction values, 18 in all. A coefficient is at 6 +
    // 4 * direction + term, so the z factor of xx is at 6 + 0 + 3 = 9 and the constant of zz at 6
    // + 8 = 14.
    ASSERT_EQ(C.size(), 18u);
    EXPECT_EQ(m.stress_permeability_model, 2);
    EXPECT_DOUBLE_EQ(C[5], 6.0);
    EXPECT_DOUBLE_EQ(C[6], 1e6);   // x direction: constant
    EXPECT_DOUBLE_EQ(C[9], 2e3);   // x direction: z coefficient
    // The last line replaces just the constant -3.5e6 with 7; the x and y factors 1 and 2 from the
    // STRESS_ZZ line remain.
    EXPECT_DOUBLE_EQ(C[14], 7.0);  // the unnamed line takes the previous direction (zz)
    EXPECT_DOUBLE_EQ(C[15], 1.0);
    EXPECT_DOUBLE_EQ(C[16], 2.0);
    EXPECT_DOUBLE_EQ(C[10], 0.0);  // y direction: untouched

    MMPClear();
    const CMediumProperties& m3 = Medium(
        "$PERMEABILITY_FUNCTION_STRESS\n3 20 10 30 5e6 7e6\nSTRESS_XX 1\nSTRESS_YY 2\nSTRESS_ZZ "
        "3\n");
    const std::vector<double>& D = m3.stress_permeability_coefficients;
    // In model 3 the direction values start at entry 9 instead of 6, so the three constants are at
    // 9, 13 and 17.
    ASSERT_EQ(D.size(), 24u);
    // X0 = 0.2 P0 (0.2 P2 / P1 - 0.1) and the reference stresses in MPa.
    EXPECT_DOUBLE_EQ(D[1], 0.2 * 20.0 * (0.2 * 30.0 / 10.0 - 0.1));
    // 5e6 and 7e6 in the file are divided by one million when they are stored.
    EXPECT_DOUBLE_EQ(D[7], 5.0);
    EXPECT_DOUBLE_EQ(D[8], 7.0);
    EXPECT_DOUBLE_EQ(D[9], 1.0);
    EXPECT_DOUBLE_EQ(D[13], 2.0);
    EXPECT_DOUBLE_EQ(D[17], 3.0);
    // Covers the entries without an expected value above, so that a failed division in a derived
    // coefficient cannot pass unnoticed.
    for (double c : D) EXPECT_TRUE(std::isfinite(c));
}

// Each block has a model number or word that its keyword does not accept. The run must end there
// and not go on with a default model.
TEST_F(MediumFile, ModelErrorsArePrintedAndEndTheRun)
{
    struct Case
    {
        const char* block;
        const char* message;
    };
    const Case cases[] = {
        {"$VOL_MAT\n3 0.1\n", "Error in MMPRead: no valid vol_mat_model"},
        {"$VOL_BIO\n0 0.1\n", "Error in MMPRead: no valid vol_bio_model"},
        {"$FLOWLINEARITY\n3\n", "Error in MMPRead: no valid flow linearity model"},
        {"$STORAGE\n8 1\n", "Error in MMPRead: no valid storativity model"},
        {"$CONDUCTIVITY_MODEL\n4\n", "Error in MMPRead: no valid conductivity model"},
        {"$PERMEABILITY_FUNCTION_DEFORMATION\n2\n",
         "Error in MMPRead: no valid permeability model"},
        {"$PERMEABILITY_FUNCTION_PRESSURE\n10\n", "Error in MMPRead: no valid permeability model"},
        {"$PERMEABILITY_FUNCTION_STRESS\n4\n", "Error in MMPRead: no valid permeability model"},
        {"$PERMEABILITY_FUNCTION_POROSITY\n8\n", "Error in MMPRead: no valid permeability model"},
        {"$CAPILLARY_PRESSURE\n44 1\n", "Error in MMPRead: no valid capillary model"},
        {"$TORTUOSITY\nX\n", "Error in MMPRead: no valid tortuosity tensor type"},
        {"$MASS_DISPERSION\n2\n",
         "Error in CMediumProperties::Read: no valid mass dispersion model"},
        {"$HEAT_DISPERSION\n2\n",
         "Error in CMediumProperties::Read: no valid heat dispersion model"},
    };
    // The model's message first, then the error naming file, line and
    // keyword.
    for (const Case& c : cases)
    {
        dir_.Write("m.mmp", std::string("#MEDIUM_PROPERTIES\n") + c.block + "$NAME\nKEPT\n");
        const std::string message = c.message;
        // The block starts with the keyword, so the text up to the first line break is the name
        // that the second message must repeat.
        const std::string keyword = std::string(c.block).substr(0, std::string(c.block).find('\n'));
        // The second message repeats the first without its prefix, which ends at the first colon
        // followed by a space. The double colon in "CMediumProperties::Read" has no space after it
        // and is not taken for that end. For "$VOL_MAT" the tail is ":3: $VOL_MAT: no valid
        // vol_mat_model".
        PMX_EXPECT_FATAL(MMPRead(dir_ / "m"), message + "\nError in MMPRead: " + (dir_ / "m.mmp") +
                                                  ":3: " + keyword + ": " +
                                                  message.substr(message.find(": ") + 2) + "\n");
    }
    // The porosity message goes to standard error.
    dir_.Write("m.mmp", "#MEDIUM_PROPERTIES\n$POROSITY\n8\n");
    PMX_EXPECT_FATAL(MMPRead(dir_ / "m"), "Error in MMPRead: no valid porosity model\n");
}

// Here the model numbers are valid but a file or a value is not, so the error has to come from
// checks made after the model was chosen.
TEST_F(MediumFile, InputErrorsEndTheRun)
{
    const std::string file = dir_ / "m.mmp";
    struct Case
    {
        const char* block;
        std::string message;
    };
    // The values sit just outside what is allowed: 14 phases would need 15 values where 14 fit,
    // the first value of permeability model 5 is 0, and the second number of stress model 3 is a
    // zero divisor. Entries without file and line check just the wording.
    const Case cases[] = {
        {"$PERMEABILITY_DISTRIBUTION\nnone.dat\n",
         "Fatal error in MMPRead: no PERMEABILITY_DISTRIBUTION file\nError in MMPRead: " + file +
             ":3: $PERMEABILITY_DISTRIBUTION: cannot open \"" + (dir_ / "none.dat") + "\""},
        {"$POROSITY_DISTRIBUTION\nnone.dat\n",
         "Fatal error in MMPRead: no POROSITY_DISTRIBUTION file"},
        {"$POROSITY\n10 0.3 14 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n",
         "Error in MMPRead: " + file +
             ":3: $POROSITY: porosity model 10 takes 0 to 13 solid phases, not 14"},
        {"$POROSITY\n4 0.3 1 1 1 0 0.5 1 0.05\n",
         "porosity model 4 needs a positive ion concentration"},
        {"$PERMEABILITY_FUNCTION_POROSITY\n5 0 1e-12\n",
         "permeability model 5 needs a first value between 0 and 1"},
        {"$PERMEABILITY_FUNCTION_STRESS\n3 20 0 30 5 7\nSTRESS_XX 1\nSTRESS_YY 2\nSTRESS_ZZ 3\n",
         "the values of stress model 3 give no finite coefficients"},
    };
    for (const Case& c : cases)
    {
        // Writing the same name again replaces the block of the previous case.
        dir_.Write("m.mmp", std::string("#MEDIUM_PROPERTIES\n") + c.block);
        PMX_EXPECT_FATAL(MMPRead(dir_ / "m"), c.message);
    }
}
}  // namespace
