// The component file, the binding of components to mass-transport
// processes, and diffusion, decay and sorption.
#include <cmath>
#include <memory>

#include "materials_test_support.h"
#include "mesh_support.h"
#include "solvers/numerics.h"

using materials_test::AddProcess;
using materials_test::MaterialsTest;
using materials_test::SetAllNodes;
using materials_test::SetLevels;

namespace
{
// Tests how component blocks are read and bound to processes, and the element coefficients
// computed from components. ComponentFile passes text through the reader, having added one
// MASS_TRANSPORT process per block, because component i is bound to process i and differing counts
// end the run. ComponentModels bypasses the reader for its component: it sets the fields directly,
// puts concentrations on the nodes of one element and compares the coefficients with formulas
// written out in the test. Both work on global lists of components, processes, fluids and meshes,
// so a test that reads several inputs in a row has to reset what the previous one left.
class ComponentFile : public MaterialsTest
{
protected:
    // The file with one block per text, and as many MASS_TRANSPORT processes.
    void ReadBlocks(const std::vector<std::string>& blocks, std::string* out = nullptr)
    {
        std::string text;
        for (const std::string& b : blocks)
        {
            text += "#COMPONENT_PROPERTIES\n" + b;
            AddProcess(MASS_TRANSPORT, {});
        }
        const std::string o = ReadComponents(text + "#STOP\n");
        if (out) *out = o;
    }
};

TEST_F(ComponentFile, ReadsBlocksAndBindsThemToTheTransportProcesses)
{
    // Both fluids have to exist before the components are read: $FLUID_PHASE 1 in the first block
    // refers to the second fluid, the gas.
    Fluid("$FLUID_TYPE\nLIQUID\n");
    Fluid("$FLUID_TYPE\nGAS\n");
    ReadBlocks({"$NAME\nTRACER ; a comment\n$MOBILE\n1\n$TRANSPORT_PHASE\n10\n$FLUID_PHASE\n1\n"
                "$MOL_MASS\n0.044\n$CRITICAL_PRESSURE\n7.38e6\n$DIFFUSION\n1 2.0e-9\n"
                "$DECAY\n1 0.1 1\n$ISOTHERM\n3 0.5 2\n$BUBBLE_VELOCITY\n1 0 0 1e-5\n",
                "$NAME\nIMMOBILE\n$MOBILE\n0\n$DIFFUSION\n0 3\n$MOLAR_DENSITY\n-2\n"});
    ASSERT_EQ(component_properties.size(), 2u);
    const CompProperties& a = *component_properties[0];
    EXPECT_EQ(a.index, 0);
    // The text from the semicolon on is not part of the name.
    EXPECT_EQ(a.name, "TRACER");
    EXPECT_EQ(a.transport_phase, 10);
    EXPECT_EQ(a.fluid_phase, 1);
    // The fluid keeps a plain pointer to the component, while component_properties goes on owning
    // it.
    EXPECT_EQ(fluid_properties[1]->components, std::vector<CompProperties*>{component_properties[0].get()});
    EXPECT_TRUE(a.molar_mass.given);
    EXPECT_DOUBLE_EQ(a.molar_mass.value, 0.044);
    // The given flag tells a constant that the file left out from one that was set, so no special
    // number has to stand for absence.
    EXPECT_FALSE(a.critical_temperature.given);
    EXPECT_EQ(a.diffusion_model, 1);
    EXPECT_EQ(a.diffusion_value_count, 1);
    EXPECT_DOUBLE_EQ(a.diffusion_values[0], 2.0e-9);
    EXPECT_EQ(a.decay_model, 1);
    EXPECT_DOUBLE_EQ(a.decay_values[1], 1.0);
    EXPECT_EQ(a.isotherm_value_count, 2);
    EXPECT_DOUBLE_EQ(a.isotherm_values[1], 2.0);
    EXPECT_DOUBLE_EQ(a.bubble_velocity[2], 1e-5);
    const CompProperties& b = *component_properties[1];
    EXPECT_EQ(b.mobile, 0);
    // After diffusion model 0 the next number is a curve index and not a coefficient.
    EXPECT_EQ(b.diffusion_curve, 3);
    // The block asks for -2, but 1.0 is what gets stored.
    EXPECT_DOUBLE_EQ(b.molar_density.value, 1.0);
    EXPECT_EQ(component_indices.at("IMMOBILE"), 1);
    // Component i is transported by the i-th MASS_TRANSPORT process.
    EXPECT_EQ(a.GetPcs(), process_list[0].get());
    EXPECT_EQ(b.GetPcs(), process_list[1].get());
    EXPECT_EQ(a.GetPcsType(), MASS_TRANSPORT);
    EXPECT_EQ(CPIsMobile(0), 1);
    EXPECT_EQ(CPIsMobile(1), 0);
    testing::internal::CaptureStdout();
    // Only indices 0 and 1 exist. An index beyond them is reported and counts as immobile; it does
    // not end the run.
    EXPECT_EQ(CPIsMobile(2), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "The requested component properties are not defined!"),
              std::string::npos);
}

TEST_F(ComponentFile, ModelLinesAndTheirMessages)
{
    struct Case
    {
        const char* line;
        int model;
        int count;
        double value;
        const char* message;  // on standard output; empty: none
    };
    // Each line is a model number followed by the values that model takes. Diffusion model 1
    // without its value keeps a count of 1 and the value 0, with a warning, and -5 is stored
    // despite its warning. Isotherm 7 is not known, so its numbers 1 and 2 are not kept and the
    // count is 0.
    const Case cases[] = {
        {"$DIFFUSION\n1 2.0e-9\n", 1, 1, 2.0e-9, ""},
        {"$DIFFUSION\n1\n", 1, 1, 0.0, "Warning: Missing diffusion model values for component C"},
        {"$DIFFUSION\n1 -5\n", 1, 1, -5.0, "Warning: Funny diffusion model values specified"},
        {"$DIFFUSION\n-1\n", -1, 0, 0.0, "Error: Diffusion model must be larger than or 0"},
        {"$DECAY\n-1\n", -1, 0, 0.0, ""},
        {"$ISOTHERM\n7 1 2\n", 7, 0, 0.0, " Error - this ISOTHERM model found "},
        {"$ISOTHERM\n-1\n", -1, 1, 0.0, "Error: Isotherm model must be larger than or 0"},
    };
    for (const Case& c : cases)
    {
        // The lists outlive a pass of the loop. Left as they were, the processes of earlier cases
        // would no longer match the single block read here.
        CPClear();
        process_list.clear();
        std::string out;
        ReadBlocks({std::string("$NAME\nC\n") + c.line}, &out);
        const CompProperties& p = *component_properties.at(0);
        // The keyword in the line decides which model, count and value are compared; a line with
        // neither word is an isotherm.
        const bool diffusion = std::string(c.line).find("DIFFUSION") != std::string::npos;
        const bool decay = std::string(c.line).find("DECAY") != std::string::npos;
        const int model = diffusion ? p.diffusion_model : decay ? p.decay_model : p.isotherm_model;
        const int count = diffusion ? p.diffusion_value_count
                          : decay   ? p.decay_value_count
                                    : p.isotherm_value_count;
        const double value =
            diffusion ? p.diffusion_values[0] : decay ? p.decay_values[0] : p.isotherm_values[0];
        EXPECT_EQ(model, c.model) << c.line;
        EXPECT_EQ(count, c.count) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
        // With a message expected, finding it somewhere in the output is enough. With none, the
        // output must be just the reader's own line, so an unexpected warning fails the case.
        if (*c.message)
            EXPECT_NE(out.find(c.message), std::string::npos) << c.line << out;
        else
            EXPECT_EQ(out, "CPRead\n") << c.line;
    }
}

TEST_F(ComponentFile, BadInputEndsTheRun)
{
    struct Case
    {
        std::string text;
        int processes;
        const char* message;
    };
    // Ends right after $NAME, so each case goes on with the name itself.
    const std::string b = "#COMPONENT_PROPERTIES\n$NAME\n";
    // In the first case two blocks match two processes, yet the shared name leaves a single entry
    // in the name index, and that is refused as well. A negative isotherm number gives the count
    // of values to read: -1 reads one, while -11 would need eleven and exceeds the ten that are
    // kept.
    const Case cases[] = {
        // Two blocks of one name: two components, one name.
        {b + "A\n" + b + "A\n", 2,
         "Mass transport components and Mass transport processes do not fit!"},
        {b + "A\n", 2, "gives 1 components (1 names) for 2 MASS_TRANSPORT processes"},
        {b + "A\n$DIFFUSION\n10 1\n", 1, " Unknown Diffusion model - program stops !"},
        {b + "A\n$DECAY\n-2\n", 1, " Unknown Aqueous Decay model - program stops !"},
        {b + "A\n$DECAY\n3 1\n", 1, " Error: Unknown model for decay  \n"},
        {b + "A\n$ISOTHERM\n-11\n", 1, "$ISOTHERM: model -11 names 11 values; at most 10 are kept"},
        {b + "A\n$FLUID_PHASE\n1\n", 1,
         "Error! Corresponding fluid phase not found!!! Terminate program..."},
    };
    for (const Case& c : cases)
    {
        process_list.clear();
        // The processes are added here and not through ReadBlocks, because some cases need a count
        // that differs from the number of blocks.
        for (int i = 0; i < c.processes; ++i) AddProcess(MASS_TRANSPORT, {});
        dir_.Write("m.mcp", c.text);
        PMX_EXPECT_FATAL(CPRead(dir_ / "m"), c.message);
    }
    // With particles the counts are not compared and nothing is bound.
    process_list.clear();
    // Two components against a single process would fail the comparison of counts if it were made.
    AddProcess(RANDOM_WALK, {});
    ReadComponents(b + "A\n" + b + "B\n");
    EXPECT_EQ(component_properties.size(), 2u);
    EXPECT_EQ(component_properties[0]->GetPcs(), nullptr);
}

// Coefficients on element 0 of the two-quadrilateral mesh: medium and solid
// of material group 0, concentration "C" of a MASS_TRANSPORT process.
class ComponentModels : public MaterialsTest
{
protected:
    void SetUp() override
    {
        MaterialsTest::SetUp();
        all_meshes.push_back(materials_test::TwoQuadMesh());
        transport = &AddProcess(MASS_TRANSPORT, {"C"}, {}, 6);
        transport->mesh = all_meshes.back().get();
        // The process owns its settings through own_numerics, and numerics is the plain pointer to
        // them. Both are needed, as a test changes time_theta through the latter.
        transport->own_numerics = std::make_unique<CNumericalSettings>("MASS_TRANSPORT");
        transport->numerics = transport->own_numerics.get();
        // With porosity 0.25 and solid density 2000, the sorption factor (1 - n) rho / n is 0.75 *
        // 2000 / 0.25 = 6000.
        Medium("$POROSITY\n1 0.25\n");
        Solid("$DENSITY\n1 2000\n");
        // This component is never added to component_properties. The name must equal that of the
        // process variable, whose nodal values the models use.
        component.name = "C";
    }
    // Every node of element 0 at c_old and c_new.
    void Concentration(double c_old, double c_new) { SetAllNodes(*transport, "C", c_old, c_new); }

    CNQProcess* transport = nullptr;
    CompProperties component;
};

TEST_F(ComponentModels, ElementMeanWeightsTheOldLevelByTheta)
{
    // These four nodes are the corners of element 0. Their values all differ, so a wrong or
    // doubled corner would shift the mean.
    for (long node : {0L, 1L, 4L, 3L}) SetLevels(*transport, "C", node, 1.0 * node, 10.0 * node);
    // corner means: old 2, new 20
    EXPECT_DOUBLE_EQ(component.ElementAverageConcentration(0, transport), 2.0);
    // Theta weights the old level, not the new one: 0.25 * 2 + 0.75 * 20 = 15.5. The check before
    // it relied on the default, which takes the old level alone.
    transport->numerics->time_theta = 0.25;
    EXPECT_DOUBLE_EQ(component.ElementAverageConcentration(0, transport), 0.25 * 2.0 + 0.75 * 20.0);
}

TEST_F(ComponentModels, SorptionRetardation)
{
    const double n = 0.25, rho_s = 2000.0;
    // Retardation from the slope of the isotherm: a slope of 1e-4 gives 1 + 1e-4 * 6000 = 1.6.
    auto factor = [&](double slope) { return 1.0 + slope * (1.0 - n) * rho_s / n; };
    component.isotherm_values = {1e-4, 1.0};
    // Freundlich with k2 = 1 is linear at every concentration.
    component.isotherm_model = 2;
    // The slope k1 k2 c^(k2 - 1) reduces to k1 when k2 = 1, whatever c is, zero included.
    for (double c : {0.0, 0.3, 7.0})
    {
        Concentration(c, c);
        EXPECT_DOUBLE_EQ(component.SorptionCoefficient(0, transport), factor(1e-4)) << c;
    }
    component.isotherm_model = 1;
    EXPECT_DOUBLE_EQ(component.SorptionCoefficient(0, transport), factor(1e-4));
    // Freundlich at c = 0 with k2 = 0.5 takes the slope k1; at c = 4 k1 k2 c^-0.5.
    component.isotherm_model = 2;
    component.isotherm_values = {2e-4, 0.5};
    // With k2 = 0.5 the power c^-0.5 has no finite value at zero, hence the separate rule; the
    // factor becomes 1 + 2e-4 * 6000 = 2.2.
    Concentration(0.0, 0.0);
    EXPECT_DOUBLE_EQ(component.SorptionCoefficient(0, transport), factor(2e-4));
    Concentration(4.0, 4.0);
    EXPECT_DOUBLE_EQ(component.SorptionCoefficient(0, transport), factor(2e-4 * 0.5 / 2.0));
    // Langmuir: k1 k2 / (k1 c + 1)^2
    component.isotherm_model = 3;
    component.isotherm_values = {0.5, 2e-4};
    // The concentration is still 4 from the Freundlich case, so the denominator is (0.5 * 4 + 1)^2
    // = 9.
    EXPECT_DOUBLE_EQ(component.SorptionCoefficient(0, transport), factor(0.5 * 2e-4 / 9.0));
    // Surface sorption with the element's area value.
    component.isotherm_model = 4;
    all_meshes[0]->element_list[0]->area = 0.1;
    // Porosity and solid density play no part here: k1 = 0.5 is divided by half of the area value
    // 0.1, which gives 11.
    EXPECT_DOUBLE_EQ(component.SorptionCoefficient(0, transport), 1.0 + 0.5 / 0.05);
    // No isotherm, and an isotherm without a formula (once reported): 1.
    component.isotherm_model = -1;
    EXPECT_EQ(component.SorptionCoefficient(0, transport), 1.0);
    component.isotherm_model = 5;
    // The capture spans two calls and is compared in full, so the second call has to stay silent.
    testing::internal::CaptureStdout();
    EXPECT_EQ(component.SorptionCoefficient(0, transport), 1.0);
    EXPECT_EQ(component.SorptionCoefficient(0, transport), 1.0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Unknown sorption isotherm type. Assuming no sorption\n            ");
}

TEST_F(ComponentModels, SorptionNeedsSolidAndPorosity)
{
    component.isotherm_model = 1;
    component.isotherm_values = {1e-4};
    // A solid without density: one warning, no effect.
    solid_properties[0]->density_model = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(component.SorptionCoefficient(0, transport), 1.0);
    EXPECT_EQ(component.SorptionCoefficient(0, transport), 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: component C sorbs (isotherm model 1), but solid  of material group 0 has "
              "no $DENSITY; the sorption has no effect\n");
    // The solid still lacks a density, yet the porosity is what ends the run, so porosity is
    // checked before density. In the last case the porosity is still 0 and the missing solid is
    // named, so the solid is checked before both.
    medium_properties[0]->porosity = 0.0;
    PMX_EXPECT_FATAL(component.SorptionCoefficient(0, transport),
                     "Error in CompProperties::SorptionCoefficient: component C sorbs (isotherm "
                     "model 1) at element 0, whose porosity is 0");
    solid_properties.clear();
    PMX_EXPECT_FATAL(component.SorptionCoefficient(0, transport),
                     "isotherm model 1 of component C at element 0 needs the solid of material "
                     "group 0, which the solid file does not give");
}

TEST_F(ComponentModels, DecayAndDiffusion)
{
    component.decay_values = {0.1, 1.0};
    component.decay_model = 1;
    Concentration(3.0, 3.0);
    // The general form is lambda |c|^(m - 1); with m = 1 the concentration drops out and lambda
    // itself is left.
    EXPECT_DOUBLE_EQ(component.DecayRate(0, transport), 0.1);
    // m = 0: lambda / c, with its sign.
    component.decay_values = {0.1, 0.0};
    Concentration(-2.0, -2.0);
    EXPECT_DOUBLE_EQ(component.DecayRate(0, transport), -0.05);
    // m = 2: lambda |c|^(m - 1)
    component.decay_values = {0.1, 2.0};
    // The concentration is still -2, so the rate is 0.1 * 2 = 0.2; the absolute value keeps it
    // positive.
    EXPECT_DOUBLE_EQ(component.DecayRate(0, transport), 0.2);
    // lambda / (m + c)
    component.decay_model = 2;
    Concentration(3.0, 3.0);
    // The exponent slot now acts as the constant m = 2 in the denominator, giving 0.1 / (2 + 3).
    EXPECT_DOUBLE_EQ(component.DecayRate(0, transport), 0.1 / 5.0);
    component.decay_model = -1;
    EXPECT_EQ(component.DecayRate(0, transport), 0.0);

    // No diffusion model has been set on this component yet, and the coefficient is then zero.
    EXPECT_EQ(component.DiffusionCoefficient(0, transport), 0.0);
    component.diffusion_model = 1;
    component.diffusion_value_count = 1;
    component.diffusion_values[0] = 1e-9;
    EXPECT_EQ(component.DiffusionCoefficient(0, transport), 1e-9);
    component.diffusion_model = 0;
    PMX_EXPECT_FATAL(component.DiffusionCoefficient(0, transport),
                     "Not implemented\nError in CompProperties::DiffusionCoefficient: diffusion "
                     "model 0 of component C has no formula");
    component.diffusion_model = 3;
    PMX_EXPECT_FATAL(component.DiffusionCoefficient(0, transport),
                     "Unknown diffusion model!\nError in CompProperties::DiffusionCoefficient: "
                     "diffusion model 3 of component C has no formula");
}

TEST_F(ComponentModels, MixturesOfTheFluidsComponents)
{
    // Two components registered with a fluid, at element means 0.25 and
    // 0.75 (theta 1: the old level).
    CNQProcess& second = AddProcess(MASS_TRANSPORT, {"D"}, {}, 6);
    second.mesh = transport->mesh;
    second.own_numerics = std::make_unique<CNumericalSettings>("MASS_TRANSPORT");
    second.numerics = second.own_numerics.get();
    // The new level is 9 for both, far from the old values, so a mixture that took the wrong level
    // would miss every expected number.
    SetAllNodes(*transport, "C", 0.25, 9.0);
    SetAllNodes(second, "D", 0.75, 9.0);
    CompProperties d;
    d.name = "D";
    const double M[2] = {44.0, 16.0}, Tc[2] = {304.1, 190.6}, pc[2] = {7.38e6, 4.6e6},
                 w[2] = {0.225, 0.011}, cp[2] = {850.0, 2200.0};
    CompProperties* c[2] = {&component, &d};
    // The critical volume is deliberately not set, as the last check of this test depends on its
    // absence.
    for (int i = 0; i < 2; ++i)
    {
        c[i]->molar_mass.Set(M[i]);
        c[i]->critical_temperature.Set(Tc[i]);
        c[i]->critical_pressure.Set(pc[i]);
        c[i]->acentric_factor.Set(w[i]);
        c[i]->heat_capacity.Set(cp[i]);
    }
    CFluidProperties& f = Fluid("$FLUID_TYPE\nGAS\n");
    // The fluid holds plain pointers, so both components must live for as long as its mixture
    // functions are called.
    f.components = {&component, &d};
    const double x[2] = {0.25, 0.75};
    // The first argument selects the property. Molar mass, acentric factor and heat capacity are
    // averages weighted by the concentrations: 0.25 * 44 + 0.75 * 16 = 23.
    EXPECT_DOUBLE_EQ(f.ComponentMixtureProperty(5, 0, 5e6, 320.0), 0.25 * 44.0 + 0.75 * 16.0);
    EXPECT_DOUBLE_EQ(f.ComponentMixtureProperty(4, 0, 5e6, 320.0), 0.25 * 0.225 + 0.75 * 0.011);
    EXPECT_DOUBLE_EQ(f.ComponentMixtureProperty(7, 0, 5e6, 320.0), 0.25 * 850.0 + 0.75 * 2200.0);
    EXPECT_DOUBLE_EQ(f.ComponentMixtureProperty(1, 0, 5e6, 320.0),
                     646.861098 * (0.25 * 304.1 / 7.38e6 + 0.75 * 190.6 / 4.6e6));
    // a_mix = (sum_i x_i sqrt(a_i))^2 for the geometric mixing rule
    double root = 0.0;
    // The double sum over x_i x_j sqrt(a_i a_j) factors into the square of one sum, so no loop
    // over pairs is needed. Here kappa and s are the Peng-Robinson temperature correction, which
    // is 1 at the critical temperature.
    for (int i = 0; i < 2; ++i)
    {
        const double kappa = 0.37464 + 1.54226 * w[i] - 0.2699 * w[i] * w[i];
        const double s = 1.0 + kappa * (1.0 - std::sqrt(320.0 / Tc[i]));
        root += x[i] * std::sqrt(31608733.096457243 * Tc[i] * Tc[i] * s * s / pc[i]);
    }
    // The tolerance is relative because squaring the sum may round differently from adding up the
    // pairs.
    EXPECT_NEAR(f.ComponentMixtureProperty(0, 0, 5e6, 320.0), root * root, 1e-12 * root * root);
    // A constant the file does not give ends the run.
    PMX_EXPECT_FATAL(f.ComponentMixtureProperty(2, 0, 5e6, 320.0),
                     "the mixture of fluid GAS needs $CRITICAL_VOLUME of component C, which the "
                     "component file does not give");
}
}  // namespace
