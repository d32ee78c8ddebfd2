// The process file reader: blocks, keywords, type words and the flags it
// sets.
#include "processes/deformation_process.h"
#include "process_test_support.h"

namespace
{
using process_test::ProcessTest;
using process_test::ResetRunState;

class ProcessFile : public ProcessTest
{
};

// A flow block with a restart setting, a flow-and-heat block with two
// continua and a deformation-with-flow block.
TEST_F(ProcessFile, ThreeBlocks)
{
    const std::string out = ReadProcessFile(
        "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$RELOAD\n1 5\n"
        "#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\nHEAT_TRANSPORT\n$MEDIUM_TYPE\nCONTINUUM 0.7\n"
        "#PROCESS\n$PCS_TYPE\nDEFORMATION\nLIQUID_FLOW\n#STOP\n");
    EXPECT_EQ(out, "PCSRead ... done, read 3 processes\n");
    ASSERT_EQ(process_list.size(), 3u);

    const CNQProcess& flow = *process_list[0];
    EXPECT_EQ(flow.GetPcsType(), LIQUID_FLOW);
    EXPECT_EQ(flow.reload_mode, 1);
    EXPECT_EQ(flow.reload_interval, 5);
    EXPECT_EQ(flow.process_number, 0);

    const CNQProcess& heat = *process_list[1];
    EXPECT_EQ(heat.GetPcsType(), HEAT_TRANSPORT);
    EXPECT_EQ(heat.type_names, std::vector<std::string>{"LIQUID_FLOW"});
    ASSERT_EQ(heat.medium_continua.size(), 2u);
    EXPECT_EQ(heat.medium_continua[0], 0.7);
    EXPECT_EQ(heat.medium_continua[1], 1.0 - 0.7);  // 0.30000000000000004
    EXPECT_EQ(heat.process_number, 1);

    const CNQProcess& deformation = *process_list[2];
    EXPECT_NE(dynamic_cast<const process::CNQProcessDeformation*>(&deformation), nullptr);
    EXPECT_EQ(deformation.GetPcsType(), DEFORMATION_FLOW);
    EXPECT_EQ(deformation.type_names, std::vector<std::string>{"DEFORMATION"});
    EXPECT_EQ(deformation.process_number, 3);

    EXPECT_TRUE(heat_transport_present);
    EXPECT_TRUE(flow_or_transport_present);
    EXPECT_TRUE(deformation_present);
    EXPECT_TRUE(dynamic_deformation_present);
    EXPECT_FALSE(mass_transport_present);
    EXPECT_EQ(ProcessFileCouplingMode(), 1);
    for (const auto& process : process_list)
        EXPECT_NE(process->model_base_path.find("/m"), std::string::npos);
}

// Where blocks begin and end.
TEST_F(ProcessFile, BlockBounds)
{
    // "#PROCESS" on a line with '/' starts no block.
    ReadProcessFile("#PROCESS // old\n$PCS_TYPE\nLIQUID_FLOW\n#STOP\n");
    EXPECT_TRUE(process_list.empty());

    // A "//" comment line ends the block: the keywords after it are lost.
    ReadProcessFile("#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n// comment\n$NUM_TYPE\nEXCAVATION\n"
                    "#PROCESS\n$PCS_TYPE\nHEAT_TRANSPORT\n$NUM_TYPE\nNEW\n#STOP\n");
    ASSERT_EQ(process_list.size(), 2u);
    EXPECT_EQ(process_list[0]->num_type_name, "FEM");
    EXPECT_EQ(process_list[1]->num_type_name, "NEW");
    ResetRunState();

    // A path with single slashes is a value, not the end of the block; the
    // last block ends at the end of the file (no "#STOP").
    ReadProcessFile("#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$SIMULATOR_PATH\n/opt/sim/bin/run\n"
                    "$TIM_TYPE\nSTEADY\n");
    ASSERT_EQ(process_list.size(), 1u);
    EXPECT_EQ(process_list[0]->simulator_path, "/opt/sim/bin/run");
    EXPECT_EQ(process_list[0]->tim_type_name, "STEADY");
    ResetRunState();

    // Nothing after "#STOP" is read.
    ReadProcessFile("#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n#STOP\n#PROCESS\n$PCS_TYPE\nHEAT_TRANSPORT\n");
    EXPECT_EQ(process_list.size(), 1u);
}

// Type words: the last type line sets the type; two words name one coupled
// kind and keep only the first word.
TEST_F(ProcessFile, TypeWords)
{
    struct Case
    {
        const char* lines;
        ProcessTypeId type;
        std::vector<std::string> words;
        bool deformation_object;
    };
    const Case cases[] = {
        {"DEFORMATION\nLIQUID_FLOW\n", DEFORMATION_FLOW, {"DEFORMATION"}, true},
        {"DEFORMATION_DYNAMIC\nLIQUID_FLOW\n", DEFORMATION_FLOW, {"DYNAMIC"}, true},
        {"LIQUID_FLOW\nHEAT_TRANSPORT\n", HEAT_TRANSPORT, {"LIQUID_FLOW"}, false},
        {"DEFORMATION\n", DEFORMATION, {"DEFORMATION"}, true},
        {"RICHARDS_FLOW ; a comment\n", RICHARDS_FLOW, {"RICHARDS_FLOW"}, false},
    };
    for (const Case& c : cases)
    {
        ResetRunState();
        ReadProcessFile(std::string("#PROCESS\n$PCS_TYPE\n") + c.lines + "#STOP\n");
        ASSERT_EQ(process_list.size(), 1u) << c.lines;
        EXPECT_EQ(process_list[0]->GetPcsType(), c.type) << c.lines;
        EXPECT_EQ(process_list[0]->type_names, c.words) << c.lines;
        EXPECT_EQ(dynamic_cast<process::CNQProcessDeformation*>(process_list[0].get()) != nullptr,
                  c.deformation_object)
            << c.lines;
    }
}

// Two transport blocks: counted, concentration as primary variable, the
// component index taken from the count at construction.
TEST_F(ProcessFile, MassTransportBlocks)
{
    ReadProcessFile("#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n#STOP\n");
    ASSERT_EQ(process_list.size(), 2u);
    EXPECT_EQ(mass_transport_process_count, 2);
    EXPECT_TRUE(mass_transport_present);
    EXPECT_TRUE(flow_or_transport_present);
    EXPECT_EQ(process_list[0]->GetPrimaryVar(), CONCENTRATION1);
    EXPECT_EQ(process_list[0]->component_index, -1);
    EXPECT_EQ(process_list[1]->component_index, 0);
}

// The keyword table: every keyword's value and its match rule.
TEST_F(ProcessFile, Keywords)
{
    ReadProcessFile("#PROCESS\n"
                    "$PCS_TYPE\nFLUID_MOMENTUM\n"
                    "$NUM_TYPE\nFEM_FCT rest\n"
                    "$CPL_TYPE\nMONOLITHIC\n"
                    "$APP_TYPE\n3\n"
                    "$PRIMARY_VARIABLE\nHEAD\n"
                    "$ELEMENT_MATRIX_OUTPUT\n1\n"
                    "$BOUNDARY_CONDITION_OUTPUT\n"
                    "$ST_RHS\n2\n"
                    "$MEMORY_TYPE\n1\n"
                    "$RELOAD\n2 7\n"
                    "$DEACTIVATED_SUBDOMAIN\n3\n4 5\n6\n"
                    "$MSH_TYPE\nLIQUID_FLOW\n"
                    "$SATURATION_SWITCH\n"
                    "$USE_VELOCITIES_FOR_TRANSPORT\n"
                    "$SIMULATOR\nECLIPSE\n"
                    "   $SIMULATOR_MODEL_PATH\nC:\\models\\deck\n"
                    "$USE_PRECALCULATED_FILES\n"
                    "$SIMULATOR_WELL_PATH\nwells.txt\n"
                    "$PHASE_TRANSITION\nCO2_H2O_NaCl\n"
                    "#STOP\n");
    ASSERT_EQ(process_list.size(), 1u);
    const CNQProcess& p = *process_list[0];
    EXPECT_EQ(p.num_type_name, "FEM_FCT");
    EXPECT_EQ(p.cpl_type_name, "MONOLITHIC");
    EXPECT_EQ(ProcessFileCouplingMode(), 11);
    EXPECT_EQ(p.app_type, 3);
    EXPECT_EQ(p.primary_variable_keyword, "HEAD");
    EXPECT_TRUE(p.write_element_matrices);
    EXPECT_TRUE(p.write_bc_st_nodes);
    EXPECT_EQ(p.st_rhs_mode, 2);
    EXPECT_EQ(p.memory_type, 1);
    EXPECT_EQ(p.reload_mode, 2);
    EXPECT_EQ(p.reload_interval, 1);  // mode 2 reads one number only
    EXPECT_EQ(p.deactivated_subdomain_count, 3);
    EXPECT_EQ(p.deactivated_subdomains, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(p.msh_type_name, "LIQUID_FLOW");
    EXPECT_TRUE(p.saturation_switch);
    EXPECT_TRUE(p.use_velocities_for_transport);
    EXPECT_EQ(p.simulator, "ECLIPSE");
    EXPECT_EQ(p.simulator_model_path, "C:\\models\\deck");
    EXPECT_TRUE(p.use_precalculated_files);
    EXPECT_EQ(p.simulator_well_path, "wells.txt");
    EXPECT_EQ(p.phase_transition, 1);
}

// Match rules: $SIMULATOR only as a whole line, the path keywords only at
// the start of the line; $USE_VELOCITIES_FOR_TRANSPORT only for fluid
// momentum.
TEST_F(ProcessFile, MatchRules)
{
    ReadProcessFile("#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n"
                    "$SIMULATOR ECLIPSE\nDUMUX\n"
                    "word $SIMULATOR_PATH\nignored\n"
                    "$USE_VELOCITIES_FOR_TRANSPORT\n"
                    "$SATURATION_SWITCH\n#STOP\n");
    ASSERT_EQ(process_list.size(), 1u);
    const CNQProcess& p = *process_list[0];
    EXPECT_EQ(p.simulator, "HARNIX");
    EXPECT_EQ(p.simulator_path, "");
    EXPECT_FALSE(p.use_velocities_for_transport);
    EXPECT_TRUE(p.saturation_switch);
}

// $MEDIUM_TYPE word lists.
TEST_F(ProcessFile, MediumType)
{
    // Words before CONTINUUM are passed over with their lines; a malformed
    // fraction ends the run.
    ReadProcessFile("#PROCESS\n$PCS_TYPE\nRICHARDS_FLOW\n$MEDIUM_TYPE\nDUAL other words\nCONTINUUM 0.25\n"
                    "#PROCESS\n$PCS_TYPE\nRICHARDS_FLOW\n$MEDIUM_TYPE\n#PROCESS\n$PCS_TYPE\nHEAT_TRANSPORT\n"
                    "#STOP\n");
    ASSERT_EQ(process_list.size(), 3u);
    EXPECT_EQ(process_list[0]->medium_continua, (std::vector<double>{0.25, 0.75}));
    EXPECT_TRUE(process_list[1]->medium_continua.empty());
    EXPECT_EQ(process_list[2]->GetPcsType(), HEAT_TRANSPORT);

    ResetRunState();
    pmx_test::TempDir dir;
    dir.Write("m.pcs", "#PROCESS\n$PCS_TYPE\nRICHARDS_FLOW\n$MEDIUM_TYPE\nCONTINUUM x0.3\n#STOP\n");
    PMX_EXPECT_FATAL(PCSRead(dir / "m"), "m.pcs:5: $MEDIUM_TYPE: \"x0.3\" is not a volume fraction\n");
}

// A malformed number, or a negative material group to switch off, ends
// the run naming the file, line and keyword.
TEST_F(ProcessFile, MalformedNumber)
{
    const std::pair<const char*, const char*> cases[] = {
        {"$MEMORY_TYPE\nlots\n", "m.pcs:5: $MEMORY_TYPE: \"lots\" is not an integer\n"},
        {"$RELOAD\n1 x\n", "m.pcs:5: $RELOAD: \"x\" is not an integer\n"},
        {"$DEACTIVATED_SUBDOMAIN\n2\n0 -1\n",
         "m.pcs:6: $DEACTIVATED_SUBDOMAIN: material group -1 is negative\n"},
    };
    for (const auto& [lines, message] : cases)
    {
        ResetRunState();
        pmx_test::TempDir dir;
        dir.Write("m.pcs", std::string("#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n") + lines + "#STOP\n");
        PMX_EXPECT_FATAL(PCSRead(dir / "m"), message);
    }
}

// Deformation blocks keep only some of their settings.
TEST_F(ProcessFile, DeformationCopy)
{
    ReadProcessFile("#PROCESS\n$PCS_TYPE\nDEFORMATION\n$NUM_TYPE\nSTRONG_DISCONTINUITY\n"
                    "$TIM_TYPE\nSTEADY\n$ST_RHS\n1\n$MEMORY_TYPE\n2\n$RELOAD\n3 4\n"
                    "$DEACTIVATED_SUBDOMAIN\n1 7\n$ELEMENT_MATRIX_OUTPUT\n1\n"
                    "$BOUNDARY_CONDITION_OUTPUT\n$CPL_TYPE\nMONOLITHIC\n#STOP\n");
    ASSERT_EQ(process_list.size(), 1u);
    const CNQProcess& d = *process_list[0];
    EXPECT_TRUE(strong_discontinuity);
    EXPECT_EQ(d.num_type_name, "STRONG_DISCONTINUITY");
    EXPECT_EQ(d.st_rhs_mode, 1);
    EXPECT_EQ(d.memory_type, 2);
    EXPECT_EQ(d.reload_mode, 3);
    EXPECT_EQ(d.reload_interval, 1);  // not carried over
    EXPECT_EQ(d.deactivated_subdomains, std::vector<int>{7});
    EXPECT_TRUE(d.write_element_matrices);
    EXPECT_TRUE(d.write_bc_st_nodes);
    EXPECT_EQ(d.tim_type_name, "TRANSIENT");
    EXPECT_EQ(d.cpl_type_name, "PARTITIONED");
    EXPECT_EQ(ProcessFileCouplingMode(), 1);  // also after MONOLITHIC
    EXPECT_EQ(d.process_number, 1);
}

TEST_F(ProcessFile, MissingFile)
{
    pmx_test::TempDir dir;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(PCSRead(dir / "m"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: no PCS data *.pcs file is missing\n");
}

using ProcessFileDeathTest = ProcessFile;

TEST_F(ProcessFileDeathTest, BadInput)
{
    pmx_test::TempDir dir;
    auto read = [&](const std::string& text)
    {
        dir.Write("m.pcs", text);
        PCSRead(dir / "m");
    };
    PMX_EXPECT_FATAL(read("#PROCESS\n$PCS_TYPE\nLIQUID\n#STOP\n"),
                     "m.pcs:3: $PCS_TYPE: \"LIQUID\" is no process type\n"
                     "WARNING in convertProcessType: process type #LIQUID# unknown");
    PMX_EXPECT_FATAL(read("#PROCESS\n$PCS_TYPE\n"),
                     "$PCS_TYPE: the file ends before a process type is given");
    PMX_EXPECT_FATAL(read("#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$DEACTIVATED_SUBDOMAIN\n3\n1 2\n"
                          "$NUM_TYPE\nFEM\n#STOP\n"),
                     "m.pcs:6: $DEACTIVATED_SUBDOMAIN: 3 material groups announced, 2 given");
    PMX_EXPECT_FATAL(read("#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$DEACTIVATED_SUBDOMAIN\n-1\n"),
                     "$DEACTIVATED_SUBDOMAIN: the count of material groups must be a number of 0 "
                     "or more");
    // The restart values are written every interval steps: an interval
    // below 1 has no steps to write at.
    for (const std::string interval : {"0", "-2"})
        PMX_EXPECT_FATAL(read("#PROCESS\n$PCS_TYPE\nLIQUID_FLOW\n$RELOAD\n3 " + interval + "\n#STOP\n"),
                         "Error in PCSRead: " + dir / "m.pcs" + ":5: $RELOAD: the interval " +
                             interval + " is below 1; the restart values are written every "
                             "interval steps\n");
}
}  // namespace
