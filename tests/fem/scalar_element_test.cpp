// The scalar element object: letter, kind, columns and matrices by process
// type, coupling to other processes, the material binding with its checks,
// and coefficients and tensors with exact answers.
#include "assembly_test_support.h"

namespace
{
using assembly_test::AssemblyTest;
using assembly_test::Point;
using FiniteElement::CFiniteElementStd;

class ScalarElement : public AssemblyTest
{
};

// The letter, the kind, the matrix size and the primary column of each
// process type.
TEST_F(ScalarElement, KindByProcessType)
{
    struct Row
    {
        ProcessTypeId type;
        char letter;
        int kind;
        int size;
        const char* primary;  // null: column 0
    };
    const Row rows[] = {
        {LIQUID_FLOW, 'L', 0, 20, "PRESSURE1"},      {GROUNDWATER_FLOW, 'G', 2, 20, "HEAD"},
        {HEAT_TRANSPORT, 'H', 5, 20, "TEMPERATURE1"}, {OVERLAND_FLOW, 'O', 7, 20, nullptr},
        {RICHARDS_FLOW, 'R', 8, 20, "PRESSURE1"},    {FLUID_FLOW, 'F', 8, 20, nullptr},
        {AIR_FLOW, 'A', 10, 20, "PRESSURE1"},        {MULTI_PHASE_FLOW, 'V', 11, 40, "PRESSURE1"},
        {PS_GLOBAL, 'P', 12, 40, "PRESSURE1"},       {PTC_FLOW, 'S', 13, 40, "PRESSURE1"},
        {NO_PCS, 'N', 0, 20, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(ProcessTypeName(row.type));
        Reset();
        AddSquare();
        CNQProcess& p = Create(row.type);
        ASSERT_TRUE(p.fem);
        const CFiniteElementStd& fem = *p.fem;
        EXPECT_EQ(fem.ProcessLetter, row.letter);
        EXPECT_EQ(fem.AssemblyKind, row.kind);
        EXPECT_EQ(fem.stiffness->RowsMax(), row.size);
        const int primary = row.primary ? p.GetNodeValueIndex(row.primary) : 0;
        EXPECT_EQ(fem.primary_index_old, primary);
        EXPECT_EQ(fem.primary_index_new, primary + 1);
        EXPECT_EQ(fem.process, &p);
        // The two-unknown kinds have a block per unknown of the corner nodes.
        if (row.size == 40)
        {
            EXPECT_EQ(fem.equation_offsets[0], 0);
            EXPECT_EQ(fem.equation_offsets[1], 4);
        }
    }
}

// Columns of liquid flow and PS_GLOBAL; head form of groundwater flow; the
// element matrices of a process with stored element matrices are those of
// its store.
TEST_F(ScalarElement, ColumnsHeadFormAndStoredMatrices)
{
    AddSquare();
    CNQProcess& liquid = Create(LIQUID_FLOW);
    const CFiniteElementStd& fem = *liquid.fem;
    EXPECT_EQ(fem.velocity_indices[0], liquid.GetNodeValueIndex("VELOCITY_X1"));
    EXPECT_EQ(fem.velocity_indices[2], liquid.GetNodeValueIndex("VELOCITY_Z1"));
    EXPECT_FALSE(fem.head_form);
    EXPECT_FALSE(fem.dynamic);
    EXPECT_EQ(fem.pressure1_index, -1);
    EXPECT_EQ(fem.saturation1_index_new, -1);

    Reset();
    AddSquare();
    CNQProcess& ps = Create(PS_GLOBAL);
    EXPECT_EQ(ps.fem->saturation2_index_old, ps.GetNodeValueIndex("SATURATION2"));
    EXPECT_EQ(ps.fem->saturation1_index_new, ps.GetNodeValueIndex("SATURATION1") + 1);

    Reset();
    AddSquare();
    CNQProcess& gw = Create(GROUNDWATER_FLOW, "$PRIMARY_VARIABLE\nHEAD\n");
    EXPECT_TRUE(gw.fem->head_form);

    Reset();
    AddSquare();
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
    CNQProcess& stored = Create(LIQUID_FLOW, "$MEMORY_TYPE\n1\n");
    EXPECT_EQ(stored.fem->mass, nullptr);
    EXPECT_EQ(stored.fem->laplace, nullptr);
    EXPECT_EQ(stored.fem->rhs, nullptr);
    Prepare(stored);
    EXPECT_EQ(stored.fem->mass, stored.element_matrices[0]->mass.get());
    EXPECT_EQ(stored.fem->laplace, stored.element_matrices[0]->laplace.get());
    EXPECT_EQ(stored.fem->rhs, stored.element_matrices[0]->rhs.get());
    Assemble(stored);
    EXPECT_GT(stored.element_matrices[0]->laplace->At(0, 0), 0.0);
}

// Heat transport couples to groundwater flow before liquid flow; each flow
// couples to the heat transport's temperature.
TEST_F(ScalarElement, CoupledProcesses)
{
    AddSquare();
    Create({{LIQUID_FLOW, ""}, {GROUNDWATER_FLOW, ""}, {HEAT_TRANSPORT, ""}});
    CNQProcess& liquid = *process_list[0];
    CNQProcess& groundwater = *process_list[1];
    CNQProcess& heat = *process_list[2];
    EXPECT_EQ(heat.fem->coupled_process, &groundwater);
    EXPECT_EQ(heat.fem->coupled_index_old, groundwater.GetNodeValueIndex("HEAD"));
    EXPECT_EQ(heat.fem->coupled_index_new, groundwater.GetNodeValueIndex("HEAD") + 1);
    EXPECT_EQ(liquid.fem->coupled_process, &heat);
    EXPECT_EQ(liquid.fem->coupled_index_old, heat.GetNodeValueIndex("TEMPERATURE1"));

    // The pressure process of a two-phase flow couples to the saturation of
    // the second, the saturation process to the pressure of the first.
    Reset();
    AddSquare();
    Create({{TWO_PHASE_FLOW, ""}, {TWO_PHASE_FLOW, ""}});
    CNQProcess& pressure = *process_list[0];
    CNQProcess& saturation = *process_list[1];
    EXPECT_EQ(pressure.fem->AssemblyKind, 3);
    EXPECT_EQ(pressure.fem->coupled_process, &saturation);
    EXPECT_EQ(pressure.fem->coupled_index_old, saturation.GetNodeValueIndex("SATURATION2"));
    EXPECT_EQ(saturation.fem->coupled_process, &pressure);
    EXPECT_EQ(saturation.fem->coupled_index_old, pressure.GetNodeValueIndex("PRESSURE1"));
}

// DEFORMATION_H2 is a multiphase flow (V, kind 11) to its element object,
// whose deformation process is itself with the displacement columns and
// offsets; a dynamic deformation's element object reads the pressure rate.
TEST_F(ScalarElement, DeformationTypes)
{
    AddSquare();
    AddProcess(DEFORMATION_H2);
    AddProcess(HEAT_TRANSPORT);
    ConfigureAndCreate(0);
    CNQProcess& h2 = *process_list[0];
    CNQProcess& heat = *process_list[1];
    MakeTables(h2);
    MakeTables(heat);
    ASSERT_EQ(deformation_dimension, 2);
    CFiniteElementStd fem(&h2, h2.mesh->coordinate_code);
    EXPECT_EQ(fem.ProcessLetter, 'V');
    EXPECT_EQ(fem.AssemblyKind, 11);
    EXPECT_EQ(fem.deformation_code, 4);
    const int offsets[5] = {0, 9, 18, 22, 0};
    fem.SetCouplingProcesses(&h2, offsets, false);
    EXPECT_EQ(fem.deformation_process, &h2);
    EXPECT_EQ(fem.displacement_index_old[1], h2.GetNodeValueIndex("DISPLACEMENT_Y1"));
    EXPECT_EQ(fem.displacement_index_new[1], h2.GetNodeValueIndex("DISPLACEMENT_Y1") + 1);
    EXPECT_EQ(fem.equation_offsets[2], 18);
    EXPECT_EQ(fem.coupled_process, &heat);

    Reset();
    AddSquare();
    AddProcess(DEFORMATION_DYNAMIC);
    ConfigureAndCreate(0);
    CNQProcess& dynamic = *process_list[0];
    MakeTables(dynamic);
    CFiniteElementStd dyn(&dynamic, dynamic.mesh->coordinate_code);
    EXPECT_TRUE(dyn.dynamic);
    EXPECT_EQ(dyn.AssemblyKind, 0);
    EXPECT_EQ(dyn.primary_index_old, dynamic.GetNodeValueIndex("PRESSURE_RATE1"));
    EXPECT_EQ(dyn.pressure1_index, dynamic.GetNodeValueIndex("PRESSURE1"));
    EXPECT_EQ(dyn.dm_velocity_indices[1], dynamic.GetNodeValueIndex("VELOCITY_DM_Y"));
    EXPECT_EQ(dyn.dm_velocity_indices[2], -1);  // a plane model
    EXPECT_EQ(dyn.velocity_indices[0], -1);
}

// A column that the process lacks and a material group without a medium
// end the run with messages naming them.
TEST_F(ScalarElement, MissingColumnAndMediumAreFatal)
{
    AddSquare();
    AddProcess(LIQUID_FLOW);
    ConfigureAndCreate(0);
    CNQProcess& p = *process_list[0];
    p.secondary_names.erase(
        std::find(p.secondary_names.begin(), p.secondary_names.end(), "VELOCITY_Y1"));
    MakeTables(p);
    PMX_EXPECT_FATAL(CFiniteElementStd(&p, 21),
                     "Error in FiniteElement::CFiniteElementStd: LIQUID_FLOW has no node value "
                     "VELOCITY_Y1");

    Reset();
    AddMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {"0 line 0 1", "1 line 1 2"});
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(1, 1e-12));
    CNQProcess& q = Create(LIQUID_FLOW);
    PMX_EXPECT_FATAL(Assemble(q),
                     "Error in FiniteElement::CFiniteElementStd::SetMaterialProperties: element 1 "
                     "of LIQUID_FLOW has material group 1, which needs medium 1; the medium file "
                     "holds 1 media");
}

// Air flow at a gas pressure of 1e5 Pa and a porosity of 0.3: mass
// coefficient phi / p = 3e-6, advection coefficient 1 / p = 1e-5.
TEST_F(ScalarElement, AirFlowCoefficients)
{
    AddSquare();
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12, "$POROSITY\n1 0.3\n"));
    CNQProcess& p = Create(AIR_FLOW);
    SetValues(p, [](const Point&) { return 1e5; });
    CFiniteElementStd& fem = Prepare(p);
    fem.GetGaussData(0);
    fem.EvaluateShapeFunctions(1);
    EXPECT_DOUBLE_EQ(fem.CalCoefMass(), 3e-6);
    EXPECT_DOUBLE_EQ(fem.CalCoefAdvection(), 1e-5);
    EXPECT_EQ(fem.CalCoefStorage(), 0.0);
    EXPECT_EQ(fem.CalCoefContent(), 0.0);
}

// Liquid flow with a deformation process: a density of at most the double
// epsilon uses S / u alone; with a real density the poroelastic term needs
// the element's solid.
TEST_F(ScalarElement, LiquidMassWithDeformation)
{
    AddSquare();
    deformation_present = true;
    ReadMaterials("#FLUID_PROPERTIES\n$DENSITY\n1 2.220446049250313e-16\n#STOP\n",
                  assembly_test::Medium(2, 1e-12, "$STORAGE\n1 1e-4\n"));
    AddProcess(LIQUID_FLOW);
    AddTimeControl("LIQUID_FLOW", "DAY");
    ConfigureAndCreate();
    CNQProcess& p = *process_list[0];
    CFiniteElementStd& fem = Prepare(p);
    EXPECT_EQ(fem.deformation_code, 4);
    EXPECT_DOUBLE_EQ(fem.CalCoefMass(), 1e-4 / 86400.0);
    // Above it the poroelastic term needs the element's solid.
    fluid_properties[0]->density = 1000.0;
    PMX_EXPECT_FATAL(fem.CalCoefMass(),
                     "Error in CFiniteElementStd::CalCoefMass: element 0 of LIQUID_FLOW has "
                     "material group 0, for which the solid file (.msp) gives no solid");
}

// The conductance tensor of liquid flow is k / mu, k alone in head form
// whatever the viscosity model; a line in space has k t t^T.
TEST_F(ScalarElement, LiquidFlowTensor)
{
    const std::string fluid = "#FLUID_PROPERTIES\n$DENSITY\n1 1000\n$VISCOSITY\n3\n#STOP\n";
    for (bool head : {false, true})
    {
        SCOPED_TRACE(head);
        Reset();
        AddSquare();
        ReadMaterials(fluid, assembly_test::Medium(2, 2e-12));
        CNQProcess& p = Create(LIQUID_FLOW, head ? "$PRIMARY_VARIABLE\nHEAD\n" : "");
        CFiniteElementStd& fem = Prepare(p);
        fem.LaplaceCoefficientTensor(0, 0);
        // Without heat transport the temperature is the fluid's reference.
        const double mu = head ? 1.0 : LiquidViscosityTemperature(293.0);
        EXPECT_DOUBLE_EQ(fem.mat[0], 2e-12 / mu);
        EXPECT_DOUBLE_EQ(fem.mat[3], 2e-12 / mu);
        EXPECT_EQ(fem.mat[1], 0.0);
    }

    Reset();
    AddMesh({{0, 0, 0}, {1, 2, 2}}, {"0 line 0 1"});
    ASSERT_EQ(all_meshes.back()->coordinate_code, 32);
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(1, 9e-12));
    CNQProcess& p = Create(LIQUID_FLOW);
    CFiniteElementStd& fem = Prepare(p);
    fem.LaplaceCoefficientTensor(0, 0);
    const double t[3] = {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(fem.mat[i * 3 + j], 9e-9 * t[i] * t[j], 1e-24) << i << " " << j;
}

// Overland flow with the friction law ($CONDUCTIVITY_MODEL 3) and friction
// c: a level water surface of depth d has no slope, so r takes its floor
// 1e-7 and X = d^(5/3) / q^2 / 1e-7 with q = d^(1/6) / c; a dry element
// conducts nothing. Air flow conducts k / mu.
TEST_F(ScalarElement, OverlandAndAirFlowTensors)
{
    const double c = 0.05;
    for (double depth : {0.5, 0.0})
    {
        SCOPED_TRACE(depth);
        Reset();
        AddSquare();
        ReadMaterials(assembly_test::kWater,
                      assembly_test::Medium(2, c, "$CONDUCTIVITY_MODEL\n3\n"));
        CNQProcess& p = Create(OVERLAND_FLOW);
        SetValues(p, [depth](const Point&) { return depth; });
        ZeroLinearSolver(p.equation_system);
        CFiniteElementStd& fem = *p.fem;
        fem.LoadElementGeometry(*p.mesh->element_list[0], true);
        fem.PrepareElement();
        fem.GetGaussData(0);
        fem.EvaluateShapeGradients(1);
        fem.LaplaceCoefficientTensor(0, 0);
        const double q = std::pow(depth, 1.0 / 6.0) / c;
        const double X = depth > 0.0 ? std::pow(depth, 5.0 / 3.0) / (q * q) / 1e-7 : 0.0;
        EXPECT_NEAR(fem.mat[0], X, 1e-12 * X);
        EXPECT_NEAR(fem.mat[3], X, 1e-12 * X);
        EXPECT_EQ(fem.mat[1], 0.0);
    }

    Reset();
    AddSquare();
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 3e-12, "$POROSITY\n1 0.3\n"));
    CNQProcess& air = Create(AIR_FLOW);
    // The gas pressure must be positive: 1e5 at every node.
    const int p = air.GetNodeValueIndex("PRESSURE1");
    for (long k = 0; k < static_cast<long>(air.mesh->node_list.size()); ++k)
    {
        air.StoreNodeValue(k, p, 1e5);
        air.StoreNodeValue(k, p + 1, 1e5);
    }
    CFiniteElementStd& fem = Prepare(air);
    fem.LaplaceCoefficientTensor(0, 0);
    EXPECT_DOUBLE_EQ(fem.mat[0], 3e-12 / 1e-3);
    // porosity over pressure, 1 over pressure
    EXPECT_DOUBLE_EQ(fem.CalCoefMass(), 0.3 / 1e5);
    EXPECT_DOUBLE_EQ(fem.CalCoefAdvection(), 1e-5);
    for (long k = 0; k < static_cast<long>(air.mesh->node_list.size()); ++k)
        air.StoreNodeValue(k, p + 1, -1e5);
    Prepare(air);
    PMX_EXPECT_FATAL(fem.CalCoefMass(), "Error in CFiniteElementStd::CalCoefMass: the gas pressure "
                                        "-100000 at a Gauss point of element 0 of AIR_FLOW is "
                                        "not positive");
}

// Mass matrices: the consistent matrix of a triangle of area A with the
// coefficient c is c A / 12 (2 on the diagonal, 1 off it); row-sum lumping
// of a line of length 2 puts 1 on each diagonal entry.
TEST_F(ScalarElement, MassMatrices)
{
    AddMesh({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {"0 tri 0 1 2"});
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12, "$STORAGE\n1 6e-3\n"));
    CNQProcess& tri = Create(LIQUID_FLOW);
    CFiniteElementStd& fem = Prepare(tri);
    fem.BuildMassMatrix();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(fem.mass->At(i, j), i == j ? 1e-3 : 5e-4, 1e-15) << i << " " << j;

    Reset();
    AddMesh({{0, 0, 0}, {2, 0, 0}}, {"0 line 0 1"});
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(1, 1e-12));
    CNQProcess& line = Create(LIQUID_FLOW);
    CFiniteElementStd& l = Prepare(line);
    l.mass->Fill(0.0);
    l.AssembleMassMatrix(1);
    EXPECT_DOUBLE_EQ(l.mass->At(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(l.mass->At(1, 1), 1.0);
    EXPECT_EQ(l.mass->At(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(MatrixEntry(line, 1, 1), 1.0);
    EXPECT_EQ(MatrixEntry(line, 0, 1), 0.0);
}

// An unconfined two-dimensional aquifer stores by its porosity and conducts
// through its saturated thickness, the head above the element's base.
TEST_F(ScalarElement, UnconfinedGroundwaterFlow)
{
    double laplace[2];
    for (bool unconfined : {false, true})
    {
        Reset();
        AddSquare();
        ReadMaterials(assembly_test::kWater,
                      assembly_test::Medium(2, 1e-4,
                                            std::string("$POROSITY\n1 0.25\n$STORAGE\n1 1e-5\n") +
                                                (unconfined ? "$UNCONFINED\n" : "")));
        CNQProcess& p = Create(GROUNDWATER_FLOW);
        SetValues(p, [](const Point&) { return 5.0; });
        CFiniteElementStd& fem = Prepare(p);
        fem.SetCenterPoint();
        EXPECT_DOUBLE_EQ(fem.CalCoefMass(), unconfined ? 0.25 : 1e-5);
        fem.laplace->Fill(0.0);
        fem.BuildLaplaceMatrix();
        laplace[unconfined] = fem.laplace->At(0, 0);
    }
    EXPECT_NEAR(laplace[1], 5.0 * laplace[0], 1e-15);
}

// Process types whose materials miss what their coefficients need stop at
// their first element with a message naming what is missing.
TEST_F(ScalarElement, MissingMaterialsStop)
{
    struct Row
    {
        ProcessTypeId type;
        const char* message;
    };
    const Row rows[] = {
        // A Richards medium without saturation relations, a heat element
        // without a solid.
        {RICHARDS_FLOW,
         "Error in CMediumProperties::SaturationCapillaryPressureFunction: no valid material "
         "model\nmedium DEFAULT: capillary pressure model -1 has no formula"},
        {HEAT_TRANSPORT,
         "Error in CFiniteElementStd::CalCoefMass: element 0 of HEAT_TRANSPORT has material group "
         "0, for which the solid file (.msp) gives no solid; the solid file holds 0 solids"},
        // The multiphase kinds without a gas fluid, a gas flow without a
        // pressure.
        {PS_GLOBAL,
         "Error in CFiniteElementStd::CalCoefMassPSGlobal: PS_GLOBAL needs a gas fluid, but "
         "the fluid file gives no fluid of $FLUID_TYPE GAS"},
        {MULTI_PHASE_FLOW,
         "Error in CFiniteElementStd::CalCoefMassMultiPhase: MULTI_PHASE_FLOW needs a gas fluid, "
         "but the fluid file gives no fluid of $FLUID_TYPE GAS"},
        {PTC_FLOW,
         "Error in CFiniteElementStd::CalCoefMassPTC: the gas pressure 0 Pa or the temperature "
         "273.15 K at a Gauss point of element 0 of PTC_FLOW is not positive"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(ProcessTypeName(row.type));
        Reset();
        AddSquare();
        ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
        CNQProcess& p = Create(row.type);
        PMX_EXPECT_FATAL(Assemble(p), row.message);
    }
    // The two-phase flow needs a fluid per phase.
    Reset();
    AddSquare();
    ReadMaterials(assembly_test::kWater, assembly_test::Medium(2, 1e-12));
    CNQProcess& p = Create({{TWO_PHASE_FLOW, ""}, {TWO_PHASE_FLOW, ""}});
    PMX_EXPECT_FATAL(Assemble(p), "Error in CFiniteElementStd::LaplaceCoefficientTensor: "
                                  "TWO_PHASE_FLOW needs the fluid of phase 1, but the fluid file "
                                  "gives 1 fluids");
}
}  // namespace
