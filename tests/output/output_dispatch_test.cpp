// The output dispatch: which request writes at which call, in which format,
// and the flux output after every request.
#include "output/output_dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "control/base/step_state.h"
#include "output/tecplot_test_support.h"
#include "output/vtk_xml.h"

namespace
{
using namespace tecplot_test;

// Each test reads requests from text, runs a series of OUTData calls through Calls and then looks
// at the files and at the printed lines. The model is a strip with one groundwater flow.
class OutputDispatch : public TecplotModel
{
protected:
    void SetUp() override
    {
        TecplotModel::SetUp();
        ReadModel(kStripGeometry, kStripMesh);
        // HEAD takes node columns 0 and 1 and FLUX column 2. Each element value has two columns,
        // so the x, y and z velocities begin at 0, 2 and 4. The 10 and 4 are the strip's node and
        // element counts.
        flow = &AddProcess(GROUNDWATER_FLOW, {"HEAD"}, {"FLUX"},
                           {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"}, 10, 4);
        FillValues(*flow, 1);
        flow->mesh = mesh;
    }
    // Calls OUTData for every (time, step); answers what it printed.
    std::string Calls(const std::vector<std::pair<double, int>>& calls)
    {
        testing::internal::CaptureStdout();
        for (const auto& [time, step] : calls)
        {
            // The step is set in the global as well as passed on, so that code reading either of
            // them sees the same step.
            time_step_number = step;
            OUTData(time, step);
        }
        // The global is put back to 0 so that a second series in the same test starts like the
        // first.
        time_step_number = 0;
        return testing::internal::GetCapturedStdout();
    }
    bool Exists(const std::string& suffix) const
    {
        return std::filesystem::exists(base + suffix);
    }

    CNQProcess* flow = nullptr;
};

TEST_F(OutputDispatch, StepsAndTimesOfFourRequests)
{
    // The four requests are a Tecplot domain by steps, a Tecplot domain by times without a process
    // type, a VTK domain by times and a point curve by steps. The first two differ in their
    // process type, which keeps their file names apart.
    ReadRequests(
        "#OUTPUT\n $NOD_VALUES\n  HEAD\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $TIM_TYPE\n  STEPS 2\n"
        "#OUTPUT\n $NOD_VALUES\n  HEAD\n $TIM_TYPE\n  10\n  20\n"
        "#OUTPUT\n $NOD_VALUES\n  HEAD\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $DAT_TYPE\n  VTK\n"
        " $TIM_TYPE\n  10\n  20\n"
        "#OUTPUT\n $NOD_VALUES\n  HEAD\n $GEO_TYPE\n  POINT WELL\n $PCS_TYPE\n  GROUNDWATER_FLOW\n"
        " $TIM_TYPE\n  STEPS 10\n"
        "#STOP\n");
    ASSERT_EQ(output_requests.size(), 4u);
    const std::string printed = Calls({{0, 0}, {9, 1}, {15, 2}, {25, 3}, {30, 4}});

    // Cutting each zone line at its first comma leaves the title with the time, which tells at
    // which calls the request wrote.
    auto zones = [](const std::string& text)
    {
        std::vector<std::string> titles;
        for (const std::string& line : Lines(text))
            if (line.rfind("ZONE", 0) == 0) titles.push_back(line.substr(0, line.find(',')));
        return titles;
    };
    // Every second step.
    EXPECT_EQ(zones(File("_domain_GROUNDWATER_FLOW_quad.tec")),
              (std::vector<std::string>{"ZONE T=\"" + Sci(0) + "s\"", "ZONE T=\"" + Sci(15) + "s\"",
                                        "ZONE T=\"" + Sci(30) + "s\""}));
    // Step 0, then each listed time at the first call that passes it.
    EXPECT_EQ(zones(File("_domain_quad.tec")),
              (std::vector<std::string>{"ZONE T=\"" + Sci(0) + "s\"", "ZONE T=\"" + Sci(15) + "s\"",
                                        "ZONE T=\"" + Sci(25) + "s\""}));
    // A listed time is removed once it has been written, so the list is empty after 10 was served
    // at 15 and 20 at 25.
    EXPECT_TRUE(output_requests[1]->time_list.empty());
    // The same for VTK.
    for (int step = 0; step <= 4; ++step)
        EXPECT_EQ(Exists("_GROUNDWATER_FLOW" + std::to_string(step) + ".vtk"),
                  step == 0 || step == 2 || step == 3)
            << step;
    // The point curve has a row at every call.
    EXPECT_EQ(Lines(File("_time_WELL_GROUNDWATER_FLOW.tec")).size(), 3u + 5u);
    // The three domain requests write three times each, nine in all. Ten lines therefore show that
    // the message does not depend on a zone being written: it comes from the two Tecplot requests
    // at each of the five calls.
    EXPECT_EQ(CountLines(printed, "Data output: Domain"), 10);
    // The interval of 10 steps does not thin out a point curve.
    EXPECT_EQ(CountLines(printed, "Data output: Breakthrough curves - WELL"), 5);
    // A point request of a flow process has no flux across it.
    EXPECT_EQ(CountLines(printed, "Warning in COutput::CalcELEFluxes(): no GEO type data"), 5);
    // The time of the last call is stored in every request, also in those that had nothing to
    // write at it.
    for (const auto& request : output_requests) EXPECT_EQ(request->output_time, 30.0);
}

TEST_F(OutputDispatch, TimeRulesOfTecplotAndVtk)
{
    // Tecplot reaches a time within the machine epsilon below it, VTK only
    // at or after it; one listed time is written per call.
    ReadRequests(
        "#OUTPUT\n $NOD_VALUES\n  HEAD\n $TIM_TYPE\n  1e-16\n  4\n  5\n"
        "#OUTPUT\n $NOD_VALUES\n  HEAD\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $DAT_TYPE\n  VTK\n"
        " $TIM_TYPE\n  1e-16\n  4\n  5\n"
        "#STOP\n");
    // At 0.5e-16 the distance to the listed 1e-16 is below the epsilon of about 2.2e-16, so
    // Tecplot writes and VTK waits for 2e-16. The call at 6 passes both 4 and 5 but uses up only
    // 4; the 5 is left for the call at 7.
    Calls({{0, 0}, {0.5e-16, 1}, {2e-16, 2}, {6, 3}, {7, 4}});
    // Tecplot: steps 0, 1 (for 1e-16), 3 (for 4) and 4 (for 5).
    EXPECT_EQ(CountLines(File("_domain_quad.tec"), "ZONE"), 4);
    EXPECT_TRUE(output_requests[0]->time_list.empty());
    // VTK: steps 0, 2 (for 1e-16), 3 (for 4), 4 (for 5).
    for (int step = 0; step <= 4; ++step)
        EXPECT_EQ(Exists("_GROUNDWATER_FLOW" + std::to_string(step) + ".vtk"), step != 1) << step;
}

TEST_F(OutputDispatch, VtkXmlCollection)
{
    struct Case
    {
        std::string format;
        bool appended;
    };
    const Case cases[] = {{"PVD", false}, {"PVD_A", true}, {"XPVD", false}};
    for (const Case& c : cases)
    {
        // The requests of the previous round are dropped so that index 0 is the request of this
        // one.
        OUTClear();
        ReadRequests("#OUTPUT\n $NOD_VALUES\n  HEAD\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $DAT_TYPE\n  " +
                     c.format + "\n $TIM_TYPE\n  STEPS 5\n#STOP\n");
        Calls({{0, 0}, {1, 3}, {2, 5}});
        // The writer object is looked at only after the calls; a freshly read request has none.
        ASSERT_TRUE(output_requests[0]->vtk);
        EXPECT_EQ(output_requests[0]->vtk->appended, c.appended) << c.format;
        EXPECT_TRUE(Exists("_GROUNDWATER_FLOW5.vtu"));
        EXPECT_FALSE(Exists("_GROUNDWATER_FLOW3.vtu"));
        const std::string pvd = File("_GROUNDWATER_FLOW.pvd");
        // The collection names the file relative to itself, without the directory of the model.
        EXPECT_NE(pvd.find("timestep=\"" + Sci(2) + "\" group=\"\" part=\"0\" "
                           "file=\"m_GROUNDWATER_FLOW5.vtu\""),
                  std::string::npos)
            << pvd;
        // Steps 0 and 5 are written and step 3 is not. The .pvd of the previous round is still
        // there, so two entries also show that a new request starts the collection anew.
        EXPECT_EQ(CountLines(pvd, "    <DataSet"), 2);
        // Without the removal, the file of this round would satisfy the next round's check for
        // step 5.
        std::filesystem::remove(base + "_GROUNDWATER_FLOW5.vtu");
    }
}

TEST_F(OutputDispatch, MatlabWritesWhatTecplotWrites)
{
    std::string texts[2];
    const char* formats[2] = {"TECPLOT", "MATLAB"};
    for (int i = 0; i < 2; ++i)
    {
        OUTClear();
        ReadRequests(std::string("#OUTPUT\n $NOD_VALUES\n  HEAD\n $GEO_TYPE\n  POLYLINE BOTTOM\n"
                                 " $PCS_TYPE\n  GROUNDWATER_FLOW\n $DAT_TYPE\n  ") +
                     formats[i] + "\n#STOP\n");
        Calls({{0, 0}, {1, 1}});
        // Both rounds use the same file names, so the texts must be read before the next round
        // writes.
        texts[i] = File("_ply_BOTTOM_t0_GROUNDWATER_FLOW.tec") +
                   File("_POLYLINE_BOTTOM_TIM_GROUNDWATER_FLOW.tec");
    }
    // Two empty texts would be equal too, so the comparison below needs this check.
    EXPECT_NE(texts[0], "");
    EXPECT_EQ(texts[0], texts[1]);
}

// The output file refuses such a name; a request made otherwise writes
// nothing and says so once.
TEST_F(OutputDispatch, UnknownFormatWarnsOnce)
{
    ReadRequests("#OUTPUT\n $NOD_VALUES\n  HEAD\n#STOP\n");
    // The format is changed after reading because OUTRead ends the run on an unknown one.
    output_requests.front()->dat_type_name = "GNUPLOT";
    const std::string printed = Calls({{0, 0}, {1, 1}});
    EXPECT_EQ(printed, "Warning in OUTData - unknown output format GNUPLOT of output request 0; "
                       "it writes nothing\n");
}

TEST_F(OutputDispatch, VtkOnAPolylineWritesOnlyTheFlux)
{
    // Uniform element velocity (1, 0, 0) across the right end of the strip.
    for (long e = 0; e < 4; ++e)
    {
        // Columns 0, 2 and 4 hold the x, y and z components. This replaces the values from SetUp,
        // which would give no simple flux.
        flow->StoreElementValue(e, 0, 1.0);
        flow->StoreElementValue(e, 2, 0.0);
        flow->StoreElementValue(e, 4, 0.0);
    }
    ReadRequests("#OUTPUT\n $NOD_VALUES\n  HEAD\n $GEO_TYPE\n  POLYLINE RIGHT\n"
                 " $PCS_TYPE\n  GROUNDWATER_FLOW\n $DAT_TYPE\n  VTK\n#STOP\n");
    Calls({{0, 0}, {1, 1}, {2, 2}});
    EXPECT_FALSE(Exists("_GROUNDWATER_FLOW0.vtk"));
    // The header comes once, followed by one row per call. The value stays 1 because the velocity
    // does not change between the calls.
    EXPECT_EQ(File("_POLYLINE_RIGHT_TIM_GROUNDWATER_FLOW.tec"),
              "VARIABLES = \"Time\",\"Value\"\nZONE T=RIGHT\n" + Sci(0) + " " + Sci(1) + "\n" +
                  Sci(1) + " " + Sci(1) + "\n" + Sci(2) + " " + Sci(1) + "\n");
}

TEST_F(OutputDispatch, MissingMeshOrProcessIsReported)
{
    ReadRequests("#OUTPUT\n $NOD_VALUES\n  NOTHING\n $PCS_TYPE\n  HEAT_TRANSPORT\n#STOP\n");
    COutput& o = *output_requests[0];
    // The mesh is taken away by hand after reading, so that both the mesh and the process are
    // missing.
    o.mesh = nullptr;
    const std::string printed = Calls({{0, 0}});
    // The dispatch only warns and goes on to the Tecplot writer, which reports the missing mesh
    // once more and returns.
    EXPECT_EQ(printed,
              "Warning in OUTData - no MSH data\n"
              "Warning in OUTData - no PCS data\n"
              "Data output: Domain\n"
              "Warning in COutput::NODWriteDOMDataTEC() - no MSH data\n");
    // The first write counts as done even though no file was written.
    EXPECT_TRUE(o.first_write_done);
}
}  // namespace
