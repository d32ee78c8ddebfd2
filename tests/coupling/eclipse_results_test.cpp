// The ECLIPSE coupling object, the formatted result file and the write-back
// of the dissolved CO2 into the restart file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "coupling/coupling_test_support.h"
#include "coupling/eclipse_array_file.h"
#include "coupling/eclipse_coupling.h"
#include "coupling/eclipse_text_file.h"
#include "mesh/mesh.h"
#include "test_support.h"

namespace
{
using coupling_test::RowIndex;
using eclipse_files::WriteArray;

class EclipseObject : public coupling_test::CouplingTest
{
};

TEST_F(EclipseObject, VariableIndexAndNodeRecords)
{
    EclipseCoupling e;
    e.variable_names = {"PRESSURE", "RS", "SWAT", "RS"};
    EXPECT_EQ(e.GetVariableIndex("RS"), 3);  // the last of two equal names
    EXPECT_EQ(e.GetVariableIndex("PRESSURE"), 0);
    EXPECT_EQ(e.GetVariableIndex("RSW"), -1);
    EXPECT_EQ(e.GetVariableIndex("pressure"), -1);

    AddRow(1, 2.0, 3.0, 4.0);
    e.BuildNodeData();
    ASSERT_EQ(e.node_data.size(), 8u);
    EXPECT_EQ(e.node_data[7]->x, 2.0);
    EXPECT_EQ(e.node_data[7]->y, 3.0);
    EXPECT_EQ(e.node_data[7]->z, 4.0);
    EXPECT_EQ(e.node_data[7]->rs_change, -1e99);
    // A later step resets everything interpolated and keeps the change of RS.
    for (auto& record : e.node_data)
    {
        record->pressure = record->rs = record->rs_change = 5.0;
        record->phase_pressure = record->phase_saturation = record->phase_density = {1, 2, 3};
    }
    EclipseNodeData* first = e.node_data[0].get();
    e.BuildNodeData();
    ASSERT_EQ(e.node_data.size(), 8u);
    EXPECT_EQ(e.node_data[0].get(), first);
    for (const auto& record : e.node_data)
    {
        EXPECT_EQ(record->rs_change, 5.0);
        EXPECT_EQ(record->pressure, -1e99);
        EXPECT_EQ(record->rs, -1e99);
        EXPECT_EQ(record->x, first == record.get() ? 0.0 : record->x);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(record->phase_pressure[k], -1e99);
            EXPECT_EQ(record->phase_saturation[k], -1e99);
            EXPECT_EQ(record->phase_density[k], -1e99);
        }
    }
}

// Result files of three blocks.
class ResultFile : public coupling_test::CouplingTest
{
protected:
    void SetUp() override
    {
        CouplingTest::SetUp();
        e_.block_count = 3;
    }
    // A fresh object of three blocks for a deck of the phases, with the
    // result keywords that such a deck reads.
    void BlackOilDeck(const std::vector<std::string>& phases)
    {
        e_.block_data.clear();
        e_.block_count = 3;
        e_.is_e100 = true;
        e_.phase_names = phases;
        e_.variable_names = {"PRESSURE"};
        for (const std::string& phase : phases)
        {
            const std::string p = phase == "WATER" ? "WAT" : phase == "OIL" ? "OIL" : "GAS";
            e_.variable_names.push_back("P" + p);
            if (phases.size() > 1) e_.variable_names.push_back("S" + p);
        }
        if (phases.size() > 1) e_.variable_names.push_back("PCOW");
        if (phases.size() > 2) e_.variable_names.push_back("PCOG");
    }
    std::string File(const std::string& text) { return dir_.Write("R.F0001", text); }
    // Reads the file; answers what was printed on standard output.
    std::string Read(const std::string& file)
    {
        testing::internal::CaptureStdout();
        e_.ReadEclipseData(file);
        return testing::internal::GetCapturedStdout();
    }
    double Value(int block, const std::string& name) const
    {
        const int column = e_.GetVariableIndex(name);
        EXPECT_GE(column, 0) << name;
        return column < 0 ? 0.0 : e_.block_data[block][column];
    }
    pmx_test::TempDir dir_;
    EclipseCoupling e_;
};

TEST_F(ResultFile, ArraysIntoTheBlockTable)
{
    e_.variable_names = {"PRESSURE", "ACAQNUM", "FLOWATK+", "FLOWATI+", "PCOW", "SWAT"};
    std::ostringstream text;
    text << " 'INTEHEAD'            3 'INTE'\n"
         << "   1   2   3\n";
    WriteArray(text, "PRESSURE", {150, 151.5, 0});
    WriteArray(text, "UNKNOWN", {7, 7, 7});
    // Aquifer data: the aquifer number, a line whose third word is the count,
    // and count / 3 + 1 lines of double-precision values; read, not kept.
    text << " 'ACAQNUM '            9 'DOUB'\n"
         << "           1\n"
         << "  AQ  1  6\n"
         << "   0.10000000000000000D+01   0.20000000000000000D+01   0.30000000000000000D+01\n"
         << "   0.40000000000000000D+01   0.50000000000000000D+01   0.60000000000000000D+01\n"
         << "   0.70000000000000000D+01\n";
    WriteArray(text, "FLOWATK+", {2.5, -1.0, 0.125});
    WriteArray(text, "FLOWATI+", {2.5, -1.0, 0.125});
    // One value more than there are blocks.
    WriteArray(text, "PCOW", {0.5, 0.25, 0.125, 99});
    WriteArray(text, "SWAT", {0.2, 0.3, 0.4});
    const std::string out = Read(File(text.str()));

    EXPECT_EQ(Value(0, "PRESSURE"), 1.5e7);  // bar to Pa
    EXPECT_EQ(Value(1, "PRESSURE"), 1.515e7);
    EXPECT_EQ(Value(0, "FLOWATK+"), -2.5);  // the K flows change sign
    EXPECT_EQ(Value(1, "FLOWATK+"), 1.0);
    EXPECT_EQ(Value(0, "FLOWATI+"), 2.5);
    EXPECT_EQ(Value(2, "PCOW"), 0.125e5);
    EXPECT_EQ(Value(2, "SWAT"), 0.4);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(Value(b, "ACAQNUM"), 0.0);
    const std::string extra = "1 data point couldn't be allocated to a grid point\n";
    ASSERT_NE(out.find(extra), std::string::npos) << out;
    EXPECT_EQ(out.find(extra), out.rfind(extra));

    // Every read starts from zeros: a keyword the next file lacks is 0.
    std::ostringstream second;
    WriteArray(second, "PRESSURE", {1, 2, 3});
    Read(File(second.str()));
    EXPECT_EQ(Value(2, "PRESSURE"), 3e5);
    EXPECT_EQ(Value(2, "SWAT"), 0.0);
}

TEST_F(ResultFile, MalformedAndShortArrays)
{
    e_.variable_names = {"SWAT", "ACAQNUM"};
    // A field without a number is 0, with a warning naming file and line.
    const std::string file = File(eclipse_files::ArrayHeader("SWAT", 3) +
                                  "\n   0.20000000E+00             abc   0.40000000E+00\n");
    testing::internal::CaptureStderr();
    Read(file);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning in ReadEclipseData: " + file +
                  ":2: SWAT: the value \"abc\" is not a number; taken as 0\n");
    EXPECT_EQ(Value(0, "SWAT"), 0.2);
    EXPECT_EQ(Value(1, "SWAT"), 0.0);
    EXPECT_EQ(Value(2, "SWAT"), 0.4);

    // Fewer values than blocks would leave blocks without values.
    std::ostringstream shorter;
    WriteArray(shorter, "SWAT", {0.2, 0.3});
    const std::string short_file = File(shorter.str());
    PMX_EXPECT_FATAL(
        e_.ReadEclipseData(short_file),
        "Error in ReadEclipseData: " + short_file + ": the array SWAT holds 2 values for 3 blocks");
    // An aquifer block of one line needs its three values.
    const std::string aquifer = File(
        " 'ACAQNUM '            2 'DOUB'\n           1\n  AQ 1 2\n"
        "   0.10000000000000000D+01   0.20000000000000000D+01\n");
    PMX_EXPECT_FATAL(e_.ReadEclipseData(aquifer), "Error while reading boundary data.");
    PMX_EXPECT_FATAL(e_.ReadEclipseData(dir_ / "none"), "The program is canceled");
}

// The E100 completion of phase pressures and saturations, by the phases of
// the deck and the saturations in the file.
TEST_F(ResultFile, BlackOilCompletion)
{
    struct Case
    {
        std::vector<std::string> phases;
        std::vector<std::string> read;                         // saturations in the file
        std::vector<std::pair<std::string, double>> expected;  // block 0
    } cases[] = {
        // Water and oil: PWAT = PRESSURE, POIL = PCOW + PWAT, the saturation
        // not read is 1 minus the one read.
        {{"WATER", "OIL"},
         {"SWAT"},
         {{"PWAT", 1e7}, {"POIL", 1.02e7}, {"SWAT", 0.25}, {"SOIL", 0.75}}},
        {{"WATER", "OIL"}, {"SOIL"}, {{"SWAT", 0.4}, {"SOIL", 0.6}}},
        // Both read: the last rule (SOIL) wins and SWAT is recomputed.
        {{"WATER", "OIL"}, {"SWAT", "SOIL"}, {{"SWAT", 0.4}, {"SOIL", 0.6}}},
        // Three phases add PGAS = PCOG + POIL; the last saturation not read
        // is 1 minus the other two.
        {{"WATER", "OIL", "GAS"}, {"SWAT", "SOIL"}, {{"PGAS", 1.05e7}, {"SGAS", 0.15}}},
        {{"WATER", "OIL", "GAS"}, {"SWAT", "SGAS"}, {{"SOIL", 0.65}, {"SWAT", 0.25}}},
        {{"WATER", "OIL", "GAS"},
         {"SWAT", "SGAS", "SOIL"},
         {{"SWAT", 0.25}, {"SGAS", 0.1}, {"SOIL", 0.6}}},
        // One phase: its pressure is PRESSURE.
        {{"WATER"}, {}, {{"PWAT", 1e7}}},
    };
    for (const Case& c : cases)
    {
        BlackOilDeck(c.phases);
        const std::map<std::string, double> values = {{"SWAT", 0.25}, {"SOIL", 0.6}, {"SGAS", 0.1}};
        std::ostringstream text;
        WriteArray(text, "PRESSURE", {100, 100, 100});
        WriteArray(text, "PCOW", {2, 2, 2});
        WriteArray(text, "PCOG", {3, 3, 3});
        for (const std::string& s : c.read)
            WriteArray(text, s, std::vector<double>(3, values.at(s)));
        Read(File(text.str()));
        for (const auto& [name, value] : c.expected)
            EXPECT_NEAR(Value(0, name), value, 1e-12 * value)
                << name << " of " << c.phases.size() << " phases, " << c.read.size() << " read";
    }

    e_.is_e100 = true;
    e_.phase_names = {"WATER", "GAS"};
    const std::string file = File(eclipse_files::ArrayHeader("PRESSURE", 0) + "\n");
    e_.block_count = 0;
    PMX_EXPECT_FATAL(e_.ReadEclipseData(file),
                     "GAS-WATER System can not be considered with ECLIPSE E100 and Harnix");
    e_.phase_names = {"WATER", "OIL", "GAS", "SOLVENT"};
    PMX_EXPECT_FATAL(e_.ReadEclipseData(file),
                     "Currently not more than 3 phases are considered for reading eclipse data");
}

// The write-back into a restart file of ten blocks: a row of ten hexahedra,
// each block one element. ECLIPSE gave every node RS 0.5 (0 at the last two
// columns of nodes); the transport changed the dissolved CO2 by d(ix) at the
// nodes of x index ix, so block b changes by the mean of d(b) and d(b + 1).
class RestartFile : public coupling_test::CouplingTest
{
protected:
    static constexpr int kBlocks = 10;
    const double rho_surface = 1.8;
    const double to_rs = 44.009 * 0.001 / 1.8;  // RS per DIC
    const std::vector<double> d = {0, 0, 0, 2e-8, 0.1, 0.1, -0.4, -0.4, 0.6, 0.2, 0};
    const std::vector<double> rs_old = {0.5, 0.45, 0.4, 0.35, 0.3, 0.5, 0.3, 0, 0.25, 0.2};
    const std::vector<double> mlsc2_old = {1, 1, 1, 1, 1, 1, 0.004, 1, 1, 1};
    const std::vector<double> swat = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.8};

    void SetUp() override
    {
        CouplingTest::SetUp();
        mesh_ = &AddRow(kBlocks);
        flow_ = &AddSteppedProcess(2);
        co2_ = &coupling_test::AddCo2Process(*mesh_);
    }
    // The coupling after the result file of step 1 and the transport, for a
    // black-oil (E100) or compositional (E300) deck.
    void Prepare(bool e100)
    {
        e_.block_count = kBlocks;
        e_.co2_surface_density = rho_surface;
        e_.co2_process_index = 1;
        e_.node_data.clear();
        e_.BuildNodeData();
        for (long i = 0; i < static_cast<long>(mesh_->node_list.size()); ++i)
        {
            const int ix = RowIndex(i, kBlocks);
            const double rs = ix >= 9 ? 0.0 : 0.5;
            e_.node_data[i]->rs = rs;
            co2_->StoreNodeValue(i, 1, (rs + d[ix]) / to_rs);
        }
        e_.is_e100 = e100;
        e_.phase_names = e100 ? std::vector<std::string>{"WATER", "OIL"}
                              : std::vector<std::string>{"WATER", "GAS"};
        e_.variable_names = {"PRESSURE", "RS", "RPORV", "SWAT", "MLSC2"};
        e_.variable_count = 5;
        e_.block_data.assign(kBlocks, std::vector<double>(5, 0.0));
        for (int b = 0; b < kBlocks; ++b)
        {
            e_.block_data[b][1] = rs_old[b];
            e_.block_data[b][3] = swat[b];
            e_.block_data[b][4] = mlsc2_old[b];
        }
    }
    // The restart file of step 1 with the arrays of the blocks; rs and
    // mlsc2 replace the RS and MLSC2 arrays when given.
    std::string Restart(const std::vector<double>& rs, const std::vector<double>& mlsc2) const
    {
        std::ostringstream text;
        text << " 'SEQNUM  '            1 'INTE'\n           1\n";
        WriteArray(text, "PRESSURE", std::vector<double>(kBlocks, 150.0));
        WriteArray(text, "RSVD", rs_old);
        WriteArray(text, "RS", rs);
        WriteArray(text, "SWAT", swat);
        WriteArray(text, "MLSC2", mlsc2);
        return text.str();
    }
    std::string WriteRestart()
    {
        return dir_.Write("TemporaryResults.F0001", Restart(rs_old, mlsc2_old));
    }
    // Writes back; answers what was printed.
    std::string WriteBack(bool expected)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(e_.WriteDataBackToEclipse(flow_, dir_.path() + "/"), expected);
        return testing::internal::GetCapturedStdout();
    }
    pmx_test::TempDir dir_;
    EclipseCoupling e_;
    CFEMesh* mesh_ = nullptr;
    CNQProcess* flow_ = nullptr;
    CNQProcess* co2_ = nullptr;
};

TEST_F(RestartFile, BlackOilRewritesOnlyTheRSArray)
{
    Prepare(true);
    const std::string file = WriteRestart();
    const std::string out = WriteBack(true);
    // Blocks 0 to 2: no change (block 2's is below 1e-7 relative); block 6
    // would lose 0.4 of its 0.3 and is limited to 0; block 7 held none.
    const std::vector<double> rs_new = {0.5, 0.45, 0.4, 0.4, 0.4, 0.35, 0.0, 0.1, 0.65, 0.3};
    EXPECT_EQ(pmx_test::ReadFile(file), Restart(rs_new, mlsc2_old));
    EXPECT_NE(out.find("The amount of CO2 removed from water is larger than the available amount "
                       "of CO2! The value is corrected!\n"),
              std::string::npos);
    EXPECT_NE(out.find("  Element: 6 deltaDIC: -0.4 RS_alt: 0.3"), std::string::npos) << out;
    EXPECT_EQ(out.find("Element: 5"), std::string::npos);
    // Ten values on lines of 4, 4 and 2.
    std::istringstream lines(pmx_test::ReadFile(file));
    std::string line;
    while (std::getline(lines, line) && line.rfind(" 'RS      '", 0) != 0)
    {
    }
    for (std::size_t count : {4u, 4u, 2u})
    {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line.size(), 17 * count);
    }
    // The nodes: no change where the DIC is the one written, none below 1e-7
    // relative; RS 0 with a positive DIC takes the new RS.
    const long row = kBlocks + 1;
    EXPECT_EQ(e_.node_data[0]->rs_change, 0.0);
    EXPECT_EQ(e_.node_data[3]->rs_change, 0.0);
    EXPECT_EQ(e_.node_data[3]->rs, 0.5);
    EXPECT_NEAR(e_.node_data[9]->rs_change, 0.2, 1e-15);
    EXPECT_NEAR(e_.node_data[9]->rs, 0.2, 1e-15);
    EXPECT_NEAR(e_.node_data[row + 6]->rs, 0.1, 1e-15);
}

TEST_F(RestartFile, CompositionalRewritesOnlyTheMLSC2Array)
{
    Prepare(false);
    const std::string file = WriteRestart();
    WriteBack(true);
    // MLSC2 + Q rho_surface 1000 / M_CO2 SWAT 0.001; block 6 loses all its
    // MLSC2 (limited); unchanged blocks keep theirs.
    std::vector<double> q = {0, 0, 0, 0.05, 0.1, -0.15, -0.3, 0.1, 0.4, 0.1};
    std::vector<double> mlsc2(kBlocks);
    for (int b = 0; b < kBlocks; ++b)
        mlsc2[b] = mlsc2_old[b] + q[b] * rho_surface * 1000.0 / 44.009 * swat[b] * 0.001;
    mlsc2[6] = 0.0;
    EXPECT_EQ(pmx_test::ReadFile(file), Restart(rs_old, mlsc2));
}

TEST_F(RestartFile, Refusals)
{
    Prepare(true);
    const std::string file = WriteRestart();
    const std::string restart_failed =
        "Replacing a section in the file: " + file + " didn't work!\n";
    // A restart array of another length than the blocks.
    dir_.Write("TemporaryResults.F0001",
               [&]
               {
                   std::ostringstream text;
                   WriteArray(text, "RS", std::vector<double>(9, 0.5));
                   return text.str();
               }());
    EXPECT_NE(WriteBack(false).find(restart_failed), std::string::npos);
    std::filesystem::remove(file);
    EXPECT_NE(WriteBack(false).find(restart_failed), std::string::npos);

    struct Case
    {
        std::function<void()> change;
        std::string message;
    } cases[] = {
        {[&] { co2_->StoreNodeValue(3, 1, -1.0); },
         "The CO2 concentration after the reactions is negativ!\nNode: 3 RS_alt: 0.5 DIC: -1\n"},
        {[&] { e_.node_data[2]->rs = -0.5; },
         "The CO2 concentration from Eclipse is negativ!\nNode: 2 RS_alt: -0.5 DIC: "},
        {[&]
         {
             e_.block_count = 9;
             e_.block_data.resize(9);
         },
         "There was not the right number of RS data found during writing to Eclipse F-File!\n"},
        {[&] { e_.variable_names[1] = "RSX"; },
         "Not all variables are existing in the eclipse output files that are necessary to write "
         "data back to e100!\n"},
        {[&]
         {
             e_.is_e100 = false;
             e_.variable_names[4] = "MLSC";
         },
         "Not all variables are existing in the eclipse output files that are necessary to write "
         "data back to e300!\n"},
        {[&] { e_.phase_names = {"WATER"}; }, "There are not more than 3 phases possible!\n"},
    };
    for (const Case& c : cases)
    {
        WriteRestart();
        Prepare(true);
        c.change();
        EXPECT_NE(WriteBack(false).find(c.message), std::string::npos) << c.message;
        EXPECT_EQ(pmx_test::ReadFile(file), Restart(rs_old, mlsc2_old)) << c.message;
    }
}
}  // namespace
