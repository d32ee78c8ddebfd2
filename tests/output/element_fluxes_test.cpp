// The flux output of polyline requests: the total into the time-value file
// and the element velocities and fluxes along the polyline.
#include <gtest/gtest.h>

#include <filesystem>

#include "output/tecplot_test_support.h"

namespace
{
using namespace tecplot_test;

class ElementFluxes : public TecplotModel
{
protected:
    // A groundwater flow on the strip with element velocity (0.5, 0, 0) and
    // element fluxes of its own.
    void SetUp() override
    {
        TecplotModel::SetUp();
        ReadModel(kStripGeometry, kStripMesh);
        flow = &AddProcess(GROUNDWATER_FLOW, {"HEAD"}, {}, FluxNames(), 10, 4);
        flow->mesh = mesh;
        FillValues(*flow, 1);
        for (long e = 0; e < 4; ++e)
        {
            flow->StoreElementValue(e, 0, 0.5);
            flow->StoreElementValue(e, 2, 0.0);
            flow->StoreElementValue(e, 4, 0.0);
        }
    }
    static std::vector<std::string> FluxNames()
    {
        return {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z", "FLUX_X", "FLUX_Y", "FLUX_Z"};
    }
    COutput& PolylineRequest(const std::string& type, const std::string& geometry,
                             const std::string& element_values)
    {
        ReadRequests("#OUTPUT\n $ELE_VALUES\n" + element_values + " $GEO_TYPE\n  " + geometry +
                     "\n $PCS_TYPE\n  " + type + "\n#STOP\n");
        return *output_requests.back();
    }

    CNQProcess* flow = nullptr;
};

TEST_F(ElementFluxes, ZoneOfVelocitiesAndFluxesAlongThePolyline)
{
    COutput& o = PolylineRequest("GROUNDWATER_FLOW", "POLYLINE BOTTOM",
                                 "  VELOCITY1_X\n  VELOCITY1_Y\n  VELOCITY1_Z\n"
                                 "  FLUX_X\n  FLUX_Y\n  FLUX_Z\n");
    for (double t : {0.0, 5.0})
    {
        o.output_time = t;
        o.CalcELEFluxes();
    }
    std::string zone;
    for (long e = 0; e < 4; ++e)
    {
        // The midpoint of the element's bottom edge, the old levels.
        zone += Sci(e + 0.5) + " " + Sci(0) + " " + Sci(0);
        for (int column : {0, 2, 4, 6, 8, 10}) zone += " " + Sci(flow->FetchElementValue(e, column));
        zone += "\n";
    }
    const std::string header = "VARIABLES = \"X\",\"Y\",\"Z\",VELOCITY1_X,VELOCITY1_Y,VELOCITY1_Z,"
                               "FLUX_X,FLUX_Y,FLUX_Z\n";
    EXPECT_EQ(File("_POLYLINE_BOTTOM_ELE_GROUNDWATER_FLOW.tec"),
              header + "ZONE T=\"" + Sci(0) + "s\", \n" + zone + header + "ZONE T=\"" + Sci(5) +
                  "s\", \n" + zone);
    // The bottom is parallel to the flow: the total is 0, written at every
    // call all the same.
    EXPECT_EQ(File("_POLYLINE_BOTTOM_TIM_GROUNDWATER_FLOW.tec"),
              "VARIABLES = \"Time\",\"Value\"\nZONE T=BOTTOM\n" + Sci(0) + " " + Sci(0) + "\n" +
                  Sci(5) + " " + Sci(0) + "\n");
    // Nothing else changes: every element stays as active as it was.
    mesh->element_list[2]->mark = false;
    o.CalcELEFluxes();
    EXPECT_FALSE(mesh->element_list[2]->mark);
}

TEST_F(ElementFluxes, WithoutElementNamesOnlyTheTotal)
{
    COutput& o = PolylineRequest("GROUNDWATER_FLOW", "POLYLINE RIGHT", "");
    o.output_time = 2.0;
    o.CalcELEFluxes();
    EXPECT_FALSE(std::filesystem::exists(base + "_POLYLINE_RIGHT_ELE_GROUNDWATER_FLOW.tec"));
    EXPECT_EQ(File("_POLYLINE_RIGHT_TIM_GROUNDWATER_FLOW.tec"),
              "VARIABLES = \"Time\",\"Value\"\nZONE T=RIGHT\n" + Sci(2) + " " + Sci(0.5) + "\n");
}

TEST_F(ElementFluxes, RequestsWithoutFluxOutput)
{
    struct Case
    {
        std::string type, geometry, printed;
    };
    // Not flow types write nothing; a point of a flow warns at every call.
    const Case cases[] = {
        {"HEAT_TRANSPORT", "POLYLINE RIGHT", ""},
        {"DEFORMATION_FLOW", "POLYLINE RIGHT", ""},
        {"GROUNDWATER_FLOW", "SURFACE RIGHT_PART", ""},
        {"GROUNDWATER_FLOW", "POINT WELL", "Warning in COutput::CalcELEFluxes(): no GEO type data\n"},
    };
    AddProcess(HEAT_TRANSPORT, {"TEMPERATURE1"}, {}, {}, 10, 4);
    AddProcess(DEFORMATION_FLOW, {"PRESSURE1"}, {}, {}, 10, 4);
    for (const Case& c : cases)
    {
        COutput& o = PolylineRequest(c.type, c.geometry, "");
        testing::internal::CaptureStdout();
        o.CalcELEFluxes();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.type;
    }
    // A regional mesh has no flux output either.
    mesh->geo_name = "REGIONAL_MODEL";
    COutput& o = PolylineRequest("GROUNDWATER_FLOW", "POLYLINE RIGHT", "");
    o.CalcELEFluxes();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find("_TIM"), std::string::npos) << entry.path();
}

TEST_F(ElementFluxes, FluxesNoProcessDefinesAreSkippedWithOneWarning)
{
    process_list.clear();
    flow = &AddProcess(GROUNDWATER_FLOW, {"HEAD"}, {},
                       {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"}, 10, 4);
    flow->mesh = mesh;
    COutput& o = PolylineRequest("GROUNDWATER_FLOW", "POLYLINE RIGHT", "  FLUX_X\n");
    testing::internal::CaptureStdout();
    o.CalcELEFluxes();
    o.CalcELEFluxes();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning in COutput::WriteELEFluxesTEC - no element fluxes FLUX_X, FLUX_Y, FLUX_Z "
              "of GROUNDWATER_FLOW; the element flux file of POLYLINE RIGHT is not written\n");
    EXPECT_FALSE(std::filesystem::exists(base + "_POLYLINE_RIGHT_ELE_GROUNDWATER_FLOW.tec"));
    // The total is still written.
    EXPECT_EQ(Lines(File("_POLYLINE_RIGHT_TIM_GROUNDWATER_FLOW.tec")).size(), 4u);
}
}  // namespace
