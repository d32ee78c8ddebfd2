// Output requests bound to their processes and meshes: init, the check of
// the node value names, the column and process lookups, and the recording
// stand-in of the output of a step.
#include <gtest/gtest.h>

#include "output/output_test_support.h"

namespace
{
using namespace output_test;

// Checks how an output request finds its process, its mesh and the table columns of the names it
// lists. Each test fills the global lists of meshes, processes and requests, builds COutput
// objects against them, and compares pointers, column numbers and the exact text printed. The
// lists are shared by the whole program, so the base class empties them before and after each
// test. Within a test the order matters: adding a second mesh or clearing the processes changes
// what the later lookups find.
class OutputRequest : public OutputTest
{
protected:
    // A mesh with the process type name in the mesh list.
    CFEMesh* AddMesh(const std::string& pcs_type_name)
    {
        // Two nodes and one line element, the sizes the tests also pass to AddProcess (2, 1) for
        // its value tables.
        all_meshes.push_back(MakeMesh({{0, 0, 0}, {1, 0, 0}}, {{MshElemType::LINE, {0, 1}}}));
        all_meshes.back()->pcs_type_name = pcs_type_name;
        // The list owns the mesh through a unique_ptr, so this pointer stays valid when later
        // meshes make the list grow, until the list is emptied.
        return all_meshes.back().get();
    }
    // Runs init and answers what it printed on standard error.
    static std::string Init(COutput& o)
    {
        testing::internal::CaptureStderr();
        o.init();
        return testing::internal::GetCapturedStderr();
    }
    // The columns GetNodeIndexVector gives, and what it printed.
    static std::vector<int> Columns(const COutput& o, std::string* printed = nullptr)
    {
        // One slot per name, preset to 0. A primary variable's old column is also 0, but the
        // lookups expected here give the new one, so in these tests 0 means no column was found.
        std::vector<int> columns(o.nod_value_names.size(), 0);
        testing::internal::CaptureStdout();
        o.GetNodeIndexVector(columns);
        const std::string out = testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return columns;
    }
};

const std::string kInitTried =
    "COutput::init(): could not initialize process pointer (process type INVALID_PROCESS) and "
    "appropriate mesh\n"
    "COutput::init(): trying to fetch process pointer using msh_type_name ... \n";

TEST_F(OutputRequest, InitBindsProcessAndMesh)
{
    CFEMesh* flow_mesh = AddMesh("GROUNDWATER_FLOW");
    CNQProcess& flow = AddProcess(GROUNDWATER_FLOW, {"HEAD"}, {}, {}, 2, 1);

    // Without process type or mesh type name: the only mesh of the model.
    COutput plain;
    // No process is found, yet the request still gets its mesh, because only one exists.
    EXPECT_EQ(Init(plain), kInitTried + " failed\n");
    EXPECT_EQ(plain.GetPcs(), nullptr);
    EXPECT_EQ(plain.mesh, flow_mesh);

    COutput by_mesh_type;
    by_mesh_type.msh_type_name = "GROUNDWATER_FLOW";
    EXPECT_EQ(Init(by_mesh_type), kInitTried + " successful\n");
    EXPECT_EQ(by_mesh_type.GetPcs(), &flow);
    EXPECT_EQ(by_mesh_type.GetBoundProcess(), &flow);

    // With two meshes, the one of the process type.
    CFEMesh* heat_mesh = AddMesh("HEAT_TRANSPORT");
    COutput heat;
    heat.SetPcsType(HEAT_TRANSPORT);
    // The process type alone selects among the meshes. No heat process exists, which leaves the
    // process pointer null without any message.
    EXPECT_EQ(Init(heat), "");
    EXPECT_EQ(heat.mesh, heat_mesh);
    EXPECT_EQ(heat.GetPcs(), nullptr);
    COutput untyped;
    Init(untyped);
    // Two meshes and nothing to choose by, so the mesh stays null instead of being the first one.
    EXPECT_EQ(untyped.mesh, nullptr);

    COutput missing;
    missing.msh_type_name = "HEAT_TRANSPORT";
    // The mesh list does have a HEAT_TRANSPORT mesh; init still ends fatally because $MSH_TYPE has
    // to name a process of the model.
    PMX_EXPECT_FATAL(missing.init(),
                     " failed\nError in COutput::init: the output request 0 names "
                     "the process type HEAT_TRANSPORT in $MSH_TYPE, but the model "
                     "has no such process");
}

TEST_F(OutputRequest, ConsistencyKeepsEachHeldNameOnce)
{
    AddProcess(GROUNDWATER_FLOW, {"HEAD"}, {"VELOCITY_X1"}, {}, 2, 1);
    // HEAD now fills three columns: old and new in the flow, one more in the heat process. A kept
    // name must not multiply with them.
    AddProcess(HEAT_TRANSPORT, {"TEMPERATURE1"}, {"HEAD"}, {}, 2, 1);
    output_requests.push_back(std::make_unique<COutput>(0));
    COutput& polyline = *output_requests.back();
    polyline.SetGeomType(GEO_POLYLINE);
    polyline.geo_name = "PLY_0";
    polyline.nod_value_names = {"HEAD", "SATURATION1", "TEMPERATURE1", "HEAD"};
    output_requests.push_back(std::make_unique<COutput>(1));
    COutput& domain = *output_requests.back();
    domain.nod_value_names = {"VELOCITY_X1", "COUPLING"};
    output_requests.push_back(std::make_unique<COutput>(2));
    COutput& held = *output_requests.back();
    held.nod_value_names = {"TEMPERATURE1"};

    testing::internal::CaptureStdout();
    OUTValidate();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Checking output data \n"
              "Warning - no PCS data for output variable SATURATION1 in POLYLINE PLY_0\n"
              " Reducing output to variables with existing PCS-data \n"
              "Warning - no PCS data for output variable COUPLING in DOMAIN \n"
              " Reducing output to variables with existing PCS-data \n");
    // Only SATURATION1 goes. The order stays, and the second HEAD stays too, since the request
    // itself listed it twice.
    EXPECT_EQ(polyline.nod_value_names, (std::vector<std::string>{"HEAD", "TEMPERATURE1", "HEAD"}));
    EXPECT_EQ(domain.nod_value_names, (std::vector<std::string>{"VELOCITY_X1"}));
    EXPECT_EQ(held.nod_value_names, (std::vector<std::string>{"TEMPERATURE1"}));

    // Without processes every name goes.
    process_list.clear();
    testing::internal::CaptureStdout();
    held.checkConsistency();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning - no PCS data for output variable TEMPERATURE1 in DOMAIN \n"
              " Reducing output to variables with existing PCS-data \n"
              "Warning in OUTData - no PCS data\n");
    EXPECT_TRUE(held.nod_value_names.empty());
}

TEST_F(OutputRequest, NodeColumns)
{
    AddMesh("GROUNDWATER_FLOW");
    // HEAD 0 and 1, VELOCITY_X1 2, COUPLING 3 and 4.
    AddProcess(GROUNDWATER_FLOW, {"HEAD"}, {"VELOCITY_X1", "COUPLING", "COUPLING"}, {}, 2, 1);
    // Transport processes, each with one component.
    AddProcess(MASS_TRANSPORT, {"C1"}, {"C1_FLUX"}, {}, 2, 1);
    AddProcess(MASS_TRANSPORT, {"C2"}, {}, {}, 2, 1);

    COutput flow;
    flow.SetPcsType(GROUNDWATER_FLOW);
    flow.nod_value_names = {"HEAD", "VELOCITY_X1", "COUPLING"};
    // When a name fills several columns the last one counts: HEAD is in 0 and 1 and gives 1,
    // COUPLING is in 3 and 4 and gives 4.
    EXPECT_EQ(Columns(flow), (std::vector<int>{1, 2, 4}));

    COutput transport;
    transport.SetPcsType(MASS_TRANSPORT);
    transport.nod_value_names = {"C2", "C1", "C3", "C2"};
    std::string printed;
    // Each component is looked up in its own transport process, where its new level is column 1.
    // The first unknown name ends the search: the last C2 keeps 0 although the same name gave 1 at
    // the front.
    EXPECT_EQ(Columns(transport, &printed), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(printed, "Warning in COutput::GetNodeIndexVector - no PCS data: C3\n");

    COutput by_mesh_type;
    by_mesh_type.msh_type_name = "GROUNDWATER_FLOW";
    by_mesh_type.nod_value_names = {"VELOCITY_X1", "HEAD"};
    EXPECT_EQ(Columns(by_mesh_type), (std::vector<int>{2, 1}));
    by_mesh_type.msh_type_name = "HEAT_TRANSPORT";
    // No process has this type, so one warning without a name covers the whole request.
    EXPECT_EQ(Columns(by_mesh_type, &printed), (std::vector<int>{0, 0}));
    EXPECT_EQ(printed, "Warning in COutput::GetNodeIndexVector - no PCS data\n");

    // Neither: each name's own process, with exactly one mesh only.
    COutput untyped;
    untyped.nod_value_names = {"C1_FLUX", "HEAD", "NOPE", "C2"};
    // C1_FLUX is column 2 of the first transport process and HEAD column 1 of the flow. NOPE stops
    // the search, so C2 stays 0 here as well.
    EXPECT_EQ(Columns(untyped, &printed), (std::vector<int>{2, 1, 0, 0}));
    EXPECT_EQ(printed, "Warning in COutput::GetNodeIndexVector - no PCS data: NOPE\n");
    AddMesh("MASS_TRANSPORT");
    // A second mesh turns off the search by name, even for HEAD, which was found just before.
    EXPECT_EQ(Columns(untyped), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(OutputRequest, ProcessLookups)
{
    CNQProcess& flow = AddProcess(LIQUID_FLOW, {"PRESSURE1"}, {}, {"PERMEABILITY"}, 2, 1);
    CNQProcess& heat =
        AddProcess(HEAT_TRANSPORT, {"TEMPERATURE1"}, {}, {"CONDUCTIVITY", "PERMEABILITY"}, 2, 1);

    COutput untyped;
    EXPECT_EQ(untyped.GetBoundProcess(), nullptr);
    EXPECT_EQ(untyped.GetProcessByNodeValue("TEMPERATURE1"), &heat);
    EXPECT_EQ(untyped.GetProcessByNodeValue("HEAD"), nullptr);
    EXPECT_EQ(untyped.GetProcessByElementValue("CONDUCTIVITY"), &heat);
    // Both processes hold PERMEABILITY; the one earlier in the process list is given.
    EXPECT_EQ(untyped.GetProcessByElementValue("PERMEABILITY"), &flow);
    EXPECT_EQ(untyped.GetProcessByElementValue("NOPE"), nullptr);
    untyped.ele_value_names = {"CONDUCTIVITY", "PERMEABILITY", "NOPE"};
    std::vector<int> columns(3, 0);
    untyped.GetElementIndexVector(columns);
    // Element columns are those of the old level, unlike node columns, and an unknown name gives
    // -1 instead of 0. PERMEABILITY gives 2, its column in the heat process, although the lookup
    // above answers the flow, where it is column 0.
    EXPECT_EQ(columns, (std::vector<int>{0, 2, -1}));

    // A request of a process type asks that process, whatever it holds.
    COutput typed;
    typed.SetPcsType(LIQUID_FLOW);
    EXPECT_EQ(typed.GetBoundProcess(), &flow);
    EXPECT_EQ(typed.GetProcessByNodeValue("TEMPERATURE1"), &flow);
    EXPECT_EQ(typed.GetProcessByElementValue("CONDUCTIVITY"), &flow);
    // A process set directly takes precedence over the one the process type would find.
    typed.SetPcs(&heat);
    EXPECT_EQ(typed.GetBoundProcess(), &heat);
    // A process type without a process falls back to the holder.
    COutput absent;
    absent.SetPcsType(GROUNDWATER_FLOW);
    EXPECT_EQ(absent.GetBoundProcess(), nullptr);
    EXPECT_EQ(absent.GetProcessByNodeValue("PRESSURE1"), &flow);
}

TEST_F(OutputRequest, ParticleValuesAndClearing)
{
    for (int i = 0; i < 3; ++i)
    {
        output_requests.push_back(std::make_unique<COutput>(i));
        // Requests 1 and 2 share a name, so the lookup below must give the earlier one.
        output_requests.back()->rwpt_value_names = {i == 0 ? "OTHER" : "PARTICLES"};
    }
    EXPECT_EQ(FindOutputForParticleValue("PARTICLES"), output_requests[1].get());
    // The whole name has to match; a leading part is not enough.
    EXPECT_EQ(FindOutputForParticleValue("PART"), nullptr);
    OUTClear();
    EXPECT_TRUE(output_requests.empty());
    EXPECT_EQ(FindOutputForParticleValue("PARTICLES"), nullptr);
}

TEST_F(OutputRequest, OutputOfAStepIsRecorded)
{
    OUTData(0.0, 0);
    OUTData(2.5, 3);
    // ASSERT stops the test here if a call is absent, before the index 1 below would read past the
    // end.
    ASSERT_EQ(output_data_calls.size(), 2u);
    EXPECT_EQ(output_data_calls[1].time, 2.5);
    EXPECT_EQ(output_data_calls[1].step, 3);
}
}  // namespace
