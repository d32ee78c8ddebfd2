// The fluxes a process gives to the output: the total flux of the element
// velocities across a polyline.
#include "processes/output_fluxes.h"

#include <gtest/gtest.h>

#include "output/tecplot_test_support.h"

namespace
{
using namespace tecplot_test;

class OutputFluxes : public TecplotModel
{
protected:
    // A groundwater flow on the strip of unit quadrilaterals with the same
    // element velocity everywhere.
    void SetUp() override
    {
        TecplotModel::SetUp();
        ReadModel(kStripGeometry, kStripMesh);
        flow = &AddProcess(GROUNDWATER_FLOW, {"HEAD"}, {},
                           {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"}, 10, 4);
        flow->mesh = mesh;
    }
    void Velocity(double vx, double vy)
    {
        for (long e = 0; e < 4; ++e)
        {
            flow->StoreElementValue(e, 0, vx);
            flow->StoreElementValue(e, 2, vy);
            flow->StoreElementValue(e, 4, 0.0);
        }
    }
    double Flux(CNQProcess& p, const std::string& polyline)
    {
        return p.CalcELEFluxes(*geo.findPolylineVec(geo_name)->FindElementByName(polyline));
    }

    CNQProcess* flow = nullptr;
};

TEST_F(OutputFluxes, FluxAcrossPolylinesIsDarcyFluxTimesSection)
{
    // Darcy flux q = K dh / L = 1e-4 m/s * 0.5 m / 2 m along x.
    const double q = 1e-4 * 0.5 / 2.0;
    Velocity(q, 0.0);
    struct Case
    {
        const char* polyline;
        double expected;
    };
    // The right end (section 1 m) takes the whole flux; the middle line
    // inside the strip counts its edge once, not from both sides; the
    // bottom is parallel to the flow.
    const Case cases[] = {{"RIGHT", q}, {"MIDDLE", q}, {"BOTTOM", 0.0}};
    for (const Case& c : cases) EXPECT_NEAR(Flux(*flow, c.polyline), c.expected, 1e-15 * q) << c.polyline;
    // The element's area factor (a thickness of 3 m) scales the section.
    mesh->element_list[3]->area = 3.0;
    EXPECT_NEAR(Flux(*flow, "RIGHT"), 3.0 * q, 1e-15 * q);
    mesh->element_list[3]->area = 1.0;
    // Flow across the bottom: |v . n| over its four edges, whatever the sign.
    Velocity(0.0, -2.0);
    EXPECT_NEAR(Flux(*flow, "BOTTOM"), 8.0, 1e-14);
}

TEST_F(OutputFluxes, VelocitiesOfTheFlowProcess)
{
    // A transport process takes the velocities of the groundwater flow.
    Velocity(2.0, 0.0);
    CNQProcess& heat = AddProcess(HEAT_TRANSPORT, {"TEMPERATURE1"}, {}, {}, 10, 4);
    heat.mesh = mesh;
    EXPECT_NEAR(Flux(heat, "RIGHT"), 2.0, 1e-14);
    // A flow process without element velocities has no flux.
    CNQProcess& liquid = AddProcess(LIQUID_FLOW, {"PRESSURE1"}, {}, {"VELOCITY1_X"}, 10, 4);
    liquid.mesh = mesh;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Flux(liquid, "RIGHT"), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 -1Velocity output is not specified\n");
}

TEST_F(OutputFluxes, EdgesOnAPolylineEachOnce)
{
    const GEOLIB::Polyline& middle = *geo.findPolylineVec(geo_name)->FindElementByName("MIDDLE");
    const std::vector<PolylineEdge> edges = ElementEdgesOnPolyline(*mesh, middle);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].element, 1);
    EXPECT_EQ(edges[0].nodes[0], 2);
    EXPECT_EQ(edges[0].nodes[1], 7);
    const GEOLIB::Polyline& bottom = *geo.findPolylineVec(geo_name)->FindElementByName("BOTTOM");
    EXPECT_EQ(ElementEdgesOnPolyline(*mesh, bottom).size(), 4u);
}

TEST_F(TecplotModel, FluxAcrossATriangleEdge)
{
    // The right end of the strip on two triangles: one edge lies on it.
    ReadModel(kStripGeometry,
              "#FEM_MSH\n$NODES\n4\n0 3 0 0\n1 4 0 0\n2 4 1 0\n3 3 1 0\n$ELEMENTS\n2\n"
              "0 0 tri 0 1 2\n1 0 tri 0 2 3\n#STOP\n");
    CNQProcess& flow = AddProcess(LIQUID_FLOW, {"PRESSURE1"}, {},
                                  {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"}, 4, 2);
    flow.mesh = mesh;
    for (long e = 0; e < 2; ++e) flow.StoreElementValue(e, 0, 0.25);
    const GEOLIB::Polyline& right = *geo.findPolylineVec(geo_name)->FindElementByName("RIGHT");
    EXPECT_NEAR(flow.CalcELEFluxes(right), 0.25, 1e-15);
}
}  // namespace
