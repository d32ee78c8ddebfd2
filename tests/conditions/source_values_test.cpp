// Source values evaluated during assembly: the outflow and infiltration
// formulas against hand values, the terms on a process (source value,
// diagonal, FLUX and COUPLING), the coupled exchange, the analytical term
// with its history, and the loader of the PRECIPITATION value files.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "conditions/condition_binding.h"
#include "conditions/source_term.h"
#include "conditions_test_support.h"
#include "conditions/source_values.h"
#include "control/program_entry.h"
#include "control/simulation_driver.h"
#include "control/base/step_state.h"
#include "materials/medium_properties.h"
#include "processes/process_test_support.h"
#include "solvers/linear_solver_record.h"
#include "solvers/storage_models.h"

namespace
{
// Outflow over a critical depth, w sqrt(9.81 d^3), and at a normal depth
// with K = c1 w S^c2 = 2 * 3 * 0.04^0.5 = 1.2 and c3 = 2/3: K x^(5/3), or in
// a channel K x (w x / (w + 2 x))^(2/3). Hand values to 14 digits.
TEST(SourceValueFormulas, OutflowOverCriticalAndNormalDepth)
{
    const struct
    {
        double width, depth, outflow;
    } critical[] = {{2.0, 0.5, 2.2147234590350102}, {0.5, 2.0, 4.4294469180700204}, {3.0, 0.0, 0.0}};
    for (const auto& c : critical)
        EXPECT_NEAR(CriticalDepthOutflow(c.width, c.depth), c.outflow, 1e-14) << c.depth;

    const double K = 1.2;
    EXPECT_NEAR(NormalDepthOutflow(K, 3.0, 2.0 / 3.0, false, 0.5), 0.377976314968462, 1e-14);
    EXPECT_NEAR(NormalDepthOutflow(K, 3.0, 2.0 / 3.0, true, 0.5), 0.31201257345778566, 1e-14);
    EXPECT_EQ(NormalDepthOutflow(K, 3.0, 2.0 / 3.0, true, 0.0), 0.0);
    // No width and no depth: no flow rather than 0/0.
    EXPECT_EQ(NormalDepthOutflow(K, 0.0, 2.0 / 3.0, true, 0.0), 0.0);
}

// F - F0 - M ln((F + M) / (F0 + M)) = K dt, the roots found by bisection
// by hand; without suction F = F0 + K dt.
TEST(SourceValueFormulas, GreenAmptInfiltration)
{
    const struct
    {
        double F0, M, K_dt, F;
    } cases[] = {
        {0.0, 0.5, 0.1, 0.3861249148046151},  // from nothing: Newton starts at 1e-5
        {1.0, 1.0, 1.0, 2.583073876036691},
        {0.2, 0.05, 0.01, 0.2124252723425511},
        {0.0, 0.0, 0.3, 0.3},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GreenAmptInfiltration(c.F0, c.M, c.K_dt, "test"), c.F, 1e-9)
            << c.F0 << " " << c.M << " " << c.K_dt;
}

// A GROUNDWATER_FLOW process (HEAD, FLUX, COUPLING) on two quadrilaterals
// in a plane that rises by 0.3 per unit of x: nodes 0 and 3 at z = 0, 1 and
// 4 at 0.3, 2 and 5 at 0.6.
class SourceValues : public process_test::ProcessTest
{
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        time_step_size = 0.5;
    }
    void TearDown() override
    {
        ProcessTest::TearDown();
        medium_properties.clear();
        analytical_variable_names.clear();
        analytical_polyline_names.clear();
        source_term_past_values.clear();
        time_step_number = 0;
        current_time = 0.0;
        time_step_size = 0.0;
        model_directory.clear();
    }

    // flat: the same quadrilaterals in the x-y plane.
    CNQProcess& Create(ProcessTypeId type = GROUNDWATER_FLOW, bool flat = false)
    {
        const double rise = flat ? 0.0 : 0.3;
        AddMesh({{0, 0, 0}, {1, 0, rise}, {2, 0, 2 * rise}, {0, 1, 0}, {1, 1, rise}, {2, 1, 2 * rise}},
                {"0 quad 0 1 4 3", "0 quad 1 2 5 4"});
        AddTimeControl(ProcessTypeName(type));
        CNQProcess& p = AddProcess(type);
        ConfigureAndCreate();
        ZeroLinearSolver(p.equation_system);
        return p;
    }
    static std::unique_ptr<CSourceTerm> Term(DistributionTypeId type,
                                             ProcessTypeId process = GROUNDWATER_FLOW,
                                             PrimaryVariableId variable = HEAD)
    {
        auto term = std::make_unique<CSourceTerm>();
        term->SetPcsType(process);
        term->SetPrimaryVar(variable);
        term->SetDisType(type);
        BindToOwningProcess(*term);  // as the reader binds it
        return term;
    }
    static double New(const CNQProcess& p, const char* name, long node)
    {
        return p.FetchNodeValue(node, p.GetNodeValueIndex(name) + 1);
    }
    static void SetNew(CNQProcess& p, const char* name, long node, double value)
    {
        p.StoreNodeValue(node, p.GetNodeValueIndex(name) + 1, value);
    }
    static double Old(const CNQProcess& p, const char* name, long node)
    {
        return p.FetchNodeValue(node, p.GetNodeValueIndex(name));
    }
};

// d = h - z - storage: above 0 the outflow w sqrt(9.81 d^3) leaves and its
// derivative goes to the diagonal; below it nothing, and FLUX = -0.0.
TEST_F(SourceValues, CriticalDepth)
{
    CNQProcess& p = Create();
    const auto term = Term(CRITICALDEPTH);
    term->storage_height = 0.2;
    SetNew(p, "HEAD", 1, 1.0);  // d = 1.0 - 0.3 - 0.2 = 0.5
    double value = 2.0;         // the width
    CriticalDepthSourceValue(value, *term, 1);
    EXPECT_NEAR(value, -2.2147234590350102, 1e-14);
    EXPECT_NEAR(Old(p, "FLUX", 1), 2.2147234590350102, 1e-14);
    // dQ/dd = 1.5 w sqrt(9.81 d) = 6.6441703771...; the difference quotient
    // with step 1e-7 differs from it by about 1e-6.
    EXPECT_NEAR(CurrentMatrixGet(1, 1), 1.5 * 2.0 * std::sqrt(9.81 * 0.5), 1e-5);

    SetNew(p, "HEAD", 4, 0.4);  // d = -0.1
    value = 2.0;
    CriticalDepthSourceValue(value, *term, 4);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(Old(p, "FLUX", 4), 0.0);
    EXPECT_TRUE(std::signbit(Old(p, "FLUX", 4)));
    EXPECT_EQ(CurrentMatrixGet(4, 4), 0.0);

    // At d = 0 exactly the diagonal still takes w sqrt(9.81e-21) / 1e-7.
    term->storage_height = 0.0;
    SetNew(p, "HEAD", 0, 0.0);
    value = 2.0;
    CriticalDepthSourceValue(value, *term, 0);
    EXPECT_EQ(value, -0.0);
    EXPECT_NEAR(CurrentMatrixGet(0, 0), 2.0 * std::sqrt(9.81 * 1e-21) / 1e-7, 1e-12);
}

// The medium gives width 3, friction 2, 0.5, 2/3: K = 2 * 3 * S^0.5.
TEST_F(SourceValues, NormalDepth)
{
    CNQProcess& p = Create();
    auto medium = std::make_unique<CMediumProperties>();
    medium->width = 3.0;
    medium->surface_friction = {2.0, 0.5, 2.0 / 3.0};
    medium_properties.push_back(std::move(medium));
    const auto term = Term(NORMALDEPTH);
    term->normal_depth_slope = 0.04;
    term->storage_height = 0.1;
    // Column 1 is the new HEAD: d = 0.9 - 0.3 - 0.1 = 0.5.
    SetNew(p, "HEAD", 1, 0.9);
    double value = 123.0;  // not used
    NormalDepthSourceValue(value, *term, 1);
    EXPECT_NEAR(value, -0.377976314968462, 1e-14);
    EXPECT_NEAR(Old(p, "FLUX", 1), 0.377976314968462, 1e-14);
    // dQ/dd = (5/3) K d^(2/3).
    EXPECT_NEAR(CurrentMatrixGet(1, 1), 5.0 / 3.0 * 1.2 * std::pow(0.5, 2.0 / 3.0), 1e-5);

    medium_properties[0]->channel = true;
    value = 0.0;
    NormalDepthSourceValue(value, *term, 1);
    EXPECT_NEAR(value, -0.31201257345778566, 1e-14);

    // Slope -1: from the first two nodes of the node's first element,
    // 0.3 / sqrt(1.09), after the message (the mesh is two-dimensional).
    medium_properties[0]->channel = false;
    term->normal_depth_slope = -1.0;
    testing::internal::CaptureStdout();
    NormalDepthSourceValue(value, *term, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "!!!!! give slope for NORMAL DEPTH in st-file !!!!!\n");
    const double K = 2.0 * 3.0 * std::sqrt(0.3 / std::sqrt(1.09));
    EXPECT_NEAR(value, -K * std::pow(0.5, 5.0 / 3.0), 1e-14);

    // Below the storage height both depths are 0: no flow, no derivative.
    SetNew(p, "HEAD", 4, 0.3);
    NormalDepthSourceValue(value, *term, 4);
    EXPECT_EQ(value, -0.0);
    EXPECT_EQ(CurrentMatrixGet(4, 4), 0.0);
}

// Ponding depth h0 = max(HEAD - z, 0), M = (suction + h0) deficit,
// F0 = COUPLING (old); COUPLING (new) = F0 + dt q, value = -q times the
// incoming factor.
TEST_F(SourceValues, GreenAmpt)
{
    CNQProcess& p = Create();
    const auto term = Term(GREEN_AMPT);
    term->green_ampt_suction = 0.4;
    term->green_ampt_moisture_deficit = 1.0;
    term->green_ampt_conductivity = 0.2;  // K dt = 0.1 with dt = 0.5
    term->green_ampt_max_rate = 10.0;
    SetNew(p, "HEAD", 1, 0.4);  // h0 = 0.1: M = 0.5
    double value = 2.0;
    GreenAmptSourceValue(value, *term, 1);
    const double F = 0.3861249148046151;  // from F0 = 0 (Newton starts at 1e-5)
    EXPECT_NEAR(New(p, "COUPLING", 1), F, 1e-9);
    EXPECT_NEAR(value, -2.0 * F / 0.5, 1e-8);

    // A rate above the limit is cut to it: COUPLING grows by exactly dt
    // times the limit.
    term->green_ampt_max_rate = 0.25;
    p.StoreNodeValue(1, p.GetNodeValueIndex("COUPLING"), 0.5);
    value = 1.0;
    GreenAmptSourceValue(value, *term, 1);
    EXPECT_EQ(New(p, "COUPLING", 1), 0.5 + 0.5 * 0.25);
    EXPECT_EQ(value, -0.25);

    // A head below the ground ponds nothing: M = suction * deficit.
    term->green_ampt_max_rate = 10.0;
    p.StoreNodeValue(4, p.GetNodeValueIndex("COUPLING"), 1.0);
    term->green_ampt_suction = 1.0;
    term->green_ampt_conductivity = 2.0;  // K dt = 1
    SetNew(p, "HEAD", 4, -5.0);
    value = 1.0;
    GreenAmptSourceValue(value, *term, 4);
    EXPECT_NEAR(New(p, "COUPLING", 4), 2.583073876036691, 1e-9);
}

// GROUNDWATER_FLOW and OVERLAND_FLOW on the same mesh, coupled node to
// node, with the coupling coefficient 4 and the storage height 0.2.
TEST_F(SourceValues, CoupledTerms)
{
    CNQProcess& ground = Create();
    CNQProcess& overland = AddProcess(OVERLAND_FLOW);
    AddTimeControl("OVERLAND_FLOW");
    testing::internal::CaptureStdout();
    overland.list_position = 1;
    overland.Config();
    overland.Create();
    testing::internal::GetCapturedStdout();
    ZeroLinearSolver(overland.equation_system);
    const auto coupled = [](ProcessTypeId type, const char* partner) {
        auto term = Term(CONSTANT, type, HEAD);
        term->conditional = true;
        term->pcs_type_name_cond = partner;
        term->pcs_pv_name_cond = "HEAD";
        term->coupling_coefficient = 4.0;
        term->storage_height = 0.2;
        return term;
    };
    const auto below = coupled(GROUNDWATER_FLOW, "OVERLAND_FLOW");

    // Upwinding by the overland depth over the storage height, r: the
    // coefficient at r = 1, 0.5^1 of it at r = 0.5, none below the ground;
    // groundwater takes the coefficient itself.
    EXPECT_EQ(CouplingUpwindCoefficient(overland, 0.3 + 0.2, *below, 1), 4.0);
    EXPECT_DOUBLE_EQ(CouplingUpwindCoefficient(overland, 0.3 + 0.1, *below, 1), 0.5 * 4.0);
    EXPECT_EQ(CouplingUpwindCoefficient(overland, 0.2, *below, 1), 0.0);
    EXPECT_EQ(CouplingUpwindCoefficient(ground, -7.0, *below, 1), 4.0);

    // Node 1 (ground at z = 0.3) under surface water 0.2 deep (head 0.5).
    CNodalSourceValue record;
    record.msh_node_number = 1;
    record.msh_node_number_conditional = 1;
    SetNew(overland, "HEAD", 1, 0.5);
    const struct
    {
        double ground_head, value, diagonal;
    } cases[] = {
        // The groundwater below the ground: the surface water drains at
        // C (h_ov - z) with C = 4 (upwinded from the surface, r = 1) * 0.5,
        // nothing on the diagonal.
        {0.25, 2.0 * (0.5 - 0.3), 0.0},
        // The groundwater above the ground: C h_ov with C on the diagonal
        // (upwinded from the groundwater side).
        {1.0, 2.0 * 0.5, 2.0},
    };
    for (const auto& c : cases)
    {
        ActivateLinearSolverRecord(ground.equation_system);
        ZeroLinearSolver(ground.equation_system);
        SetNew(ground, "HEAD", 1, c.ground_head);
        double value = 0.5;  // the node's weight
        EvaluateSourceTermNodeValue(value, record, *below);
        EXPECT_DOUBLE_EQ(value, c.value) << c.ground_head;
        EXPECT_EQ(CurrentMatrixGet(1, 1), c.diagonal) << c.ground_head;
        EXPECT_EQ(New(ground, "COUPLING", 1), c.ground_head);
    }

    // An overland term without the surface water pressure gives 0 but
    // still adds its coefficient to the diagonal and writes COUPLING.
    const auto above = coupled(OVERLAND_FLOW, "GROUNDWATER_FLOW");
    above->neglect_surface_water_pressure = true;
    ActivateLinearSolverRecord(overland.equation_system);
    ZeroLinearSolver(overland.equation_system);
    double value = 0.5;
    EvaluateSourceTermNodeValue(value, record, *above);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(CurrentMatrixGet(1, 1), 2.0);
    EXPECT_EQ(New(overland, "COUPLING", 1), 0.5);
}

using SourceValuesDeathTest = SourceValues;

TEST_F(SourceValuesDeathTest, TermsOnProcessesWithoutTheirValues)
{
    // LIQUID_FLOW keeps HEAD on one level only.
    Create(LIQUID_FLOW);
    const auto critical = Term(CRITICALDEPTH, LIQUID_FLOW, PRESSURE1);
    double value = 1.0;
    PMX_EXPECT_FATAL(CriticalDepthSourceValue(value, *critical, 1),
                     "Error in CriticalDepthSourceValue: LIQUID_FLOW keeps no new level of HEAD\n");
    const auto green = Term(GREEN_AMPT);
    PMX_EXPECT_FATAL(GreenAmptSourceValue(value, *green, 1),
                     "Error in GreenAmptSourceValue: the GREEN_AMPT source term of GROUNDWATER_FLOW "
                     "HEAD has no process with a mesh\n");
}

TEST_F(SourceValuesDeathTest, NegativeSuction)
{
    Create();
    const auto term = Term(GREEN_AMPT);
    term->green_ampt_suction = -1.0;
    term->green_ampt_moisture_deficit = 0.5;
    double value = 1.0;
    PMX_EXPECT_FATAL(GreenAmptSourceValue(value, *term, 0),
                     "Error in GreenAmptSourceValue: the GREEN_AMPT source term of GROUNDWATER_FLOW "
                     "HEAD at node 0 has the suction term M = -0.5 and the infiltration F0 = 0; "
                     "the infiltration needs M >= 0 and F0 + M > 0\n");
}

// Diffusion 1, porosity 0.5, tortuosity 1, no sorption: D_a = 1, D_e = 0.5.
class AnalyticalTerm : public SourceValues
{
protected:
    CNQProcess& CreateWithTerm()
    {
        CNQProcess& p = Create();
        term_ = Term(ANALYTICAL);
        term_->analytical = true;
        term_->analytical_diffusion = 1.0;
        term_->analytical_porosity = 0.5;
        term_->analytical_tortuosity = 1.0;
        term_->analytical_history_length = 20;
        term_->analytical_max_history = 20;
        term_->analytical_term_count = 1;
        term_->analytical_update_interval = 1;
        term_->analytical_factor = 1.0;
        term_->SetGeomType(GEO_DOMAIN);
        analytical_variable_names = {"HEAD"};
        // Another term's record comes first; the term's own record of node
        // 1, with area 2, is the third of the list.
        for (long node : {1, 0, 1})
        {
            auto record = std::make_shared<CNodalSourceValue>();
            record->geo_node_number = record->msh_node_number = node;
            record->node_area = p.st_nodes.empty() ? 100.0 : 2.0;
            p.st_nodes.push_back(record);
            p.st_node_terms.push_back(p.st_nodes.size() == 1 ? nullptr : term_.get());
        }
        return p;
    }
    // The value at node 1 in step `step` at time `step` with the old-level
    // concentration c.
    double Step(CNQProcess& p, int step, double c)
    {
        time_step_number = step;
        current_time = step;
        p.StoreNodeValue(1, p.GetNodeValueIndex("HEAD"), c);
        return term_->AnalyticalNodeValue(1);
    }
    std::unique_ptr<CSourceTerm> term_;
};

// Step 1 only starts the history (no change yet); step 2 at time 2 with
// the concentration raised from 1 to 3:
// s = A factor D_e * -(3 - 1) / sqrt(pi D_a (2 - 1)) = 2 * 0.5 * -2 / sqrt(pi).
TEST_F(AnalyticalTerm, HandValueWithTheNodesOwnRecord)
{
    CNQProcess& p = CreateWithTerm();
    EXPECT_EQ(Step(p, 1, 1.0), 0.0);
    EXPECT_NEAR(Step(p, 2, 3.0), -2.0 / std::sqrt(3.1415926), 1e-15);
    const SourceTermPastValues& past = source_term_past_values.at(1);
    EXPECT_EQ(past.initial_values, std::vector<double>{1.0});
    EXPECT_EQ(past.history[0][0], 2.0);
    EXPECT_EQ(past.history[0][1], 1.0);
    EXPECT_EQ(past.history[1][0], 3.0);

    // Assembled twice in the same step, the two history entries share a
    // time: that interval adds nothing and the value stays finite.
    EXPECT_TRUE(std::isfinite(Step(p, 2, 3.0)));
    EXPECT_EQ(past.history[0][0], 2.0);
    EXPECT_EQ(past.history[0][1], 2.0);
}

// Recomputed at steps 1, 6, 11 with interval 5; in between the stored
// value comes back and no history is written.
TEST_F(AnalyticalTerm, UpdateInterval)
{
    CNQProcess& p = CreateWithTerm();
    term_->analytical_update_interval = 5;
    std::vector<double> values;
    for (int step = 1; step <= 11; ++step)
        values.push_back(Step(p, step, 1.0 + step));
    for (int step = 2; step <= 5; ++step)
        EXPECT_EQ(values[step - 1], values[0]) << step;
    for (int step = 7; step <= 10; ++step)
        EXPECT_EQ(values[step - 1], values[5]) << step;
    EXPECT_NE(values[5], values[0]);
    EXPECT_NE(values[10], values[5]);
    const std::vector<double>& times = source_term_past_values.at(1).history[0];
    EXPECT_EQ(std::vector<double>(times.begin(), times.begin() + 4),
              (std::vector<double>{11.0, 6.0, 1.0, 0.0}));
}

// A node without its own record takes twice its share of the element
// areas, 2 * 2 sqrt(1.09) / 4, and may lose no more than c G V =
// 3 * (1/4 + 1/4) * sqrt(1.09) / 2 in a step (G from the default area
// factor 1).
TEST_F(AnalyticalTerm, NodeWithoutRecordIsLimitedByWhatItHolds)
{
    CNQProcess& p = CreateWithTerm();
    p.st_nodes.resize(1);
    p.st_node_terms.resize(1);
    // Unlimited: sqrt(1.09) * 0.5 * -2 / sqrt(pi) = -0.589; within the
    // limit with dt = 0.1, beyond it with dt = 10.
    const double unlimited = -std::sqrt(1.09) / std::sqrt(3.1415926);
    const double limit = 3.0 * 0.5 * std::sqrt(1.09) / 2.0;
    for (const double dt : {0.1, 10.0})
    {
        source_term_past_values.clear();
        time_step_size = dt;
        Step(p, 1, 1.0);
        EXPECT_NEAR(Step(p, 2, 3.0), dt == 0.1 ? unlimited : -limit / dt, 1e-15) << dt;
    }
}

TEST_F(AnalyticalTerm, DivisionsByZeroAreRefused)
{
    CNQProcess& p = CreateWithTerm();
    term_->analytical_tortuosity = 0.0;
    PMX_EXPECT_FATAL(Step(p, 1, 1.0),
                     "Error in CSourceTerm::AnalyticalNodeValue: the ANALYTICAL source term of "
                     "GROUNDWATER_FLOW HEAD has tortuosity 0, which makes its diffusion "
                     "coefficient infinite\n");
    term_->analytical_tortuosity = 1.0;
    term_->analytical_update_interval = 0;
    PMX_EXPECT_FATAL(Step(p, 1, 1.0),
                     "Error in CSourceTerm::AnalyticalNodeValue: the ANALYTICAL source term of "
                     "GROUNDWATER_FLOW HEAD is recomputed every 0 steps; the interval must be 1 "
                     "or more\n");
}

// Two binary value files, each an int32 count and (int32 node, float64
// value) pairs in little-endian order.
class PrecipitationFiles : public SourceValues
{
protected:
    void WriteValues(const std::string& name, std::int32_t count,
                     const std::vector<std::pair<std::int32_t, double>>& pairs)
    {
        std::ofstream out(dir_ / name, std::ios::binary);
        const auto put = [&out](std::uint64_t bits, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.put(static_cast<char>((bits >> (8 * i)) & 0xff));
        };
        put(static_cast<std::uint32_t>(count), 4);
        for (const auto& [node, value] : pairs)
        {
            std::uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            put(static_cast<std::uint32_t>(node), 4);
            put(bits, 8);
        }
    }
    CNQProcess& CreateWithTerm()
    {
        CNQProcess& p = Create(GROUNDWATER_FLOW, true);
        model_directory = dir_.path() + "/";
        term_ = Term(PRECIPITATION);
        term_->CurveIndex = 2;
        term_->direct_times = {0.5, 1.5};
        term_->direct_files = {"rain0.bin", "rain1.bin"};
        WriteValues("rain0.bin", 2, {{4, 0.25}, {1, -1.5}});
        WriteValues("rain1.bin", 2, {{5, 7.0}, {0, 8.0}});
        // A record that came without a term.
        auto record = std::make_shared<CNodalSourceValue>();
        record->geo_node_number = record->msh_node_number = 3;
        p.st_nodes.push_back(record);
        return p;
    }
    pmx_test::TempDir dir_;
    std::unique_ptr<CSourceTerm> term_;
};

TEST_F(PrecipitationFiles, FileByTimeAndRecordsReused)
{
    CNQProcess& p = CreateWithTerm();
    // At the start, before the first time, between the times, at a listed
    // time, after the last.
    const struct
    {
        double time;
        const char* file;
    } cases[] = {{0.0, "rain0.bin"}, {0.25, "rain0.bin"}, {1.0, "rain0.bin"},
                 {1.5, "rain1.bin"}, {0.5, "rain0.bin"}, {9.0, "rain1.bin"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(term_->LoadDirectValuesAtTime(c.time), dir_ / c.file) << c.time;
        // The first load appends two records beside the term; later loads
        // overwrite them.
        ASSERT_EQ(p.st_nodes.size(), 3u);
        ASSERT_EQ(p.st_node_terms.size(), 3u);
        EXPECT_EQ(p.st_node_terms[0], nullptr);
        EXPECT_EQ(term_->direct_first_record, 1);
        const bool second = std::string(c.file) == "rain1.bin";
        for (std::size_t k = 0; k < 2; ++k)
        {
            const CNodalSourceValue& r = *p.st_nodes[1 + k];
            EXPECT_EQ(p.st_node_terms[1 + k], term_.get());
            EXPECT_EQ(r.geo_node_number, second ? (k == 0 ? 5 : 0) : (k == 0 ? 4 : 1));
            EXPECT_EQ(r.msh_node_number, r.geo_node_number);
            EXPECT_EQ(r.node_value, second ? (k == 0 ? 7.0 : 8.0) : (k == 0 ? 0.25 : -1.5));
            EXPECT_EQ(r.distribution_type, PRECIPITATION);
            EXPECT_EQ(r.CurveIndex, 2);
        }
    }

    // The step's values reach the right-hand side: loaded at the start of
    // the step, then added by the assembly (without a time curve).
    term_->CurveIndex = -1;
    source_terms.push_back(std::move(term_));
    current_time = 0.75;
    p.WriteRasterFiles();
    p.IncorporateSourceTerms(-1);
    EXPECT_EQ(p.equation_system->b, (std::vector<double>{0.0, -1.5, 0.0, 0.0, 0.25, 0.0}));
}

TEST_F(PrecipitationFiles, BadFiles)
{
    CNQProcess& p = CreateWithTerm();
    const std::string first = dir_ / "rain0.bin";
    WriteValues("rain0.bin", 3, {{4, 0.25}, {1, -1.5}});
    PMX_EXPECT_FATAL(term_->LoadDirectValuesAtTime(0.0),
                     "Error in CSourceTerm::LoadDirectValuesAtTime: " + first +
                         " announces 3 node values in 28 bytes; that count takes 40\n");
    WriteValues("rain0.bin", 2, {{4, 0.25}, {6, -1.5}});
    PMX_EXPECT_FATAL(term_->LoadDirectValuesAtTime(0.0),
                     "Error in CSourceTerm::LoadDirectValuesAtTime: " + first +
                         ": value 2 names node 6, which the mesh of GROUNDWATER_FLOW (6 nodes) "
                         "does not have\n");
    WriteValues("rain0.bin", 2, {{4, 0.25}, {-1, -1.5}});
    PMX_EXPECT_FATAL(term_->LoadDirectValuesAtTime(0.0),
                     "Error in CSourceTerm::LoadDirectValuesAtTime: " + first +
                         ": value 2 names node -1, which the mesh of GROUNDWATER_FLOW (6 nodes) "
                         "does not have\n");
    WriteValues("rain0.bin", 2, {{4, 0.25}, {1, -1.5}});
    term_->LoadDirectValuesAtTime(0.0);
    WriteValues("rain1.bin", 3, {{5, 7.0}, {0, 8.0}, {1, 9.0}});
    PMX_EXPECT_FATAL(term_->LoadDirectValuesAtTime(2.0),
                     "Error in CSourceTerm::LoadDirectValuesAtTime: " + (dir_ / "rain1.bin") +
                         " holds 3 node values; the first value file of the PRECIPITATION source "
                         "term of GROUNDWATER_FLOW HEAD held 2\n");
    std::filesystem::remove(dir_ / "rain1.bin");
    PMX_EXPECT_FATAL(term_->LoadDirectValuesAtTime(2.0),
                     "Could not find file " + (dir_ / "rain1.bin") + "\n");
    EXPECT_EQ(p.st_nodes.size(), 3u);
}
}  // namespace

namespace
{
// A whole steady run: the groundwater line of tests/data/flow_steps (heads
// 10 at x = 0 and 2 at x = 4, conductivity 1e-4) with a PRECIPITATION term
// whose value file puts 1e-4 into the middle node. The exact head adds the
// tent Q x (4 - x) / (4 K) for x <= 2 (and its mirror) to 10 - 2x: 1 at
// the middle node.
TEST(PrecipitationRun, PointInflowFromTheValueFile)
{
    pmx_test::TempDir dir;
    conditions_test::CopyModel(std::string(PMX_TEST_DATA) + "/flow_steps/groundwater_line", dir);
    dir.Write("m.st",
              "#SOURCE_TERM\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $PRIMARY_VARIABLE\n  HEAD\n"
              " $GEO_TYPE\n  DOMAIN\n $DIS_TYPE\n  PRECIPITATION rain.lst\n#STOP\n");
    dir.Write("rain.lst",
              "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n"
              "0 rain0.bin\n");
    // N = 1, node 2, 1e-4, little-endian.
    std::string bytes = {1, 0, 0, 0, 2, 0, 0, 0};
    const double inflow = 1e-4;
    std::uint64_t bits;
    std::memcpy(&bits, &inflow, sizeof bits);
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
    dir.Write("rain0.bin", bytes);

    conditions_test::RunModel(dir, [](const std::string& out) {
        const CNQProcess& p = *process_list.at(0);
        const int head = p.GetNodeValueIndex("HEAD") + 1;
        const double exact[] = {10.0, 8.5, 7.0, 4.5, 2.0};
        // The solver's tolerance is 1e-16: only rounding remains.
        for (long node = 0; node < 5; ++node)
            EXPECT_NEAR(p.FetchNodeValue(node, head), exact[node], 1e-10) << node << "\n" << out;
    });
}
}  // namespace
