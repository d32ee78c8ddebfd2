// An OVERLAND_FLOW surface (NEWTON) coupled by $CPL_TYPE to a RICHARDS_FLOW
// column below it, run by the driver to its end time. Each process checks
// its every assembly: against the same assembly without the coupling, its
// right-hand side differs at the coupling nodes by the exchange values of
// the depths of that iteration, and nowhere else.
#include <cmath>
#include <functional>
#include <memory>

#include "conditions/nodal_source_value.h"
#include "control/simulation_driver.h"
#include "control/time_control.h"
#include "geometry/gli_store.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_test_support.h"
#include "process_test_support.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"

namespace
{
using Point = std::array<double, 3>;

// A process that assembles twice, uncoupled then coupled, and lets the test
// compare the two right-hand sides.
class CheckedProcess : public CNQProcess
{
public:
    std::function<void(CheckedProcess&, const std::vector<double>&)> check;
    int assemblies = 0;

    void GlobalAssembly() override
    {
        const std::string coupled = cpl_type_name;
        cpl_type_name = "PARTITIONED";
        CNQProcess::GlobalAssembly();
        const std::vector<double> uncoupled = equation_system->b;
        ZeroLinearSolver(equation_system);
        cpl_type_name = coupled;
        CNQProcess::GlobalAssembly();
        if (check) check(*this, uncoupled);
        ++assemblies;
    }
};

class CoupledSurfaceRun : public process_test::ProcessTest
{
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        dir_.Write("m.gli", process_test::kSquareGeometry);
        dir_.Write("m.mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n"
                            "$VISCOSITY\n1 1e-3\n#STOP\n");
        // The surface's friction (group 0), the soil's van Genuchten medium
        // (group 1).
        dir_.Write("m.mmp", "#MEDIUM_PROPERTIES\n$SURFACE_FRICTION\n5 0.5 0.6666666666666666\n"
                            "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n3\n$POROSITY\n1 0.35\n"
                            "$STORAGE\n1 1e-7\n$PERMEABILITY_TENSOR\nISOTROPIC 1e-12\n"
                            "$CAPILLARY_PRESSURE\n4 2\n$PERMEABILITY_SATURATION\n4 0.1 1 0.5\n"
                            "#STOP\n");
        dir_.Write("m.num", "#NUMERICS\n$PCS_TYPE\nOVERLAND_FLOW\n$LINEAR_SOLVER\n2 1 1e-16 2000 1 1 2\n"
                            "$NON_LINEAR_SOLVER\nNEWTON 1e-10 1e-10 30 0\n"
                            "#NUMERICS\n$PCS_TYPE\nRICHARDS_FLOW\n$LINEAR_SOLVER\n2 1 1e-16 2000 1 1 2\n"
                            "$NON_LINEAR_SOLVER\nPICARD 1e-8 30 0\n#STOP\n");
        std::string tim;
        for (const char* type : {"OVERLAND_FLOW", "RICHARDS_FLOW"})
            tim += std::string("#TIME_STEPPING\n$PCS_TYPE\n") + type +
                   "\n$TIME_START\n0\n$TIME_END\n3\n$TIME_STEPS\n3 1\n";
        dir_.Write("m.tim", tim + "#STOP\n");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        GEOReadGliFile(dir_ / "m");
        MFPRead(dir_ / "m");
        MMPRead(dir_ / "m");
        NUMRead(dir_ / "m");
        TIMRead(dir_ / "m");
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        ProcessTest::TearDown();
        GEOClearAll();
        MFPClear();
        MMPClear();
        numerics_list.clear();
        time_controls.clear();
    }
    // A process of the type coupled to the partner type, read as the
    // process file reader reads it.
    CheckedProcess& Checked(const std::string& type, const std::string& partner)
    {
        dir_.Write("p.pcs", "$PCS_TYPE\n" + type + "\n$CPL_TYPE\n" + partner + "\n#STOP\n");
        KeywordFile file(dir_ / "p.pcs", "PCSRead");
        auto process = std::make_unique<CheckedProcess>();
        process->ReadBlock(file);
        process->process_number = static_cast<int>(process_list.size());
        CheckedProcess& p = *process;
        process_list.push_back(std::move(process));
        SummariseProcessList();
        return p;
    }
    void Meshes()
    {
        std::vector<Point> grid, column;
        for (int k = 0; k < 18; ++k)
        {
            const Point point = {double(k % 3), double((k % 9) / 3), k < 9 ? 0.0 : -1.0};
            if (k < 9) grid.push_back(point);
            column.push_back(point);
        }
        std::vector<std::string> triangles, prisms;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
            {
                const int n = 3 * r + c;
                for (const std::array<int, 3>& t :
                     {std::array<int, 3>{n, n + 1, n + 4}, std::array<int, 3>{n, n + 4, n + 3}})
                {
                    std::string tri = "0 tri", pri = "1 pris";
                    for (int k : t) tri += " " + std::to_string(k);
                    for (int k : t) pri += " " + std::to_string(k);
                    for (int k : t) pri += " " + std::to_string(k + 9);
                    triangles.push_back(tri);
                    prisms.push_back(pri);
                }
            }
        CFEMesh& surface = AddMesh(grid, triangles);
        surface.pcs_type_name = "OVERLAND_FLOW";
        surface.geo_name = "TOP";
        CFEMesh& soil = AddMesh(column, prisms);
        soil.pcs_type_name = "RICHARDS_FLOW";
        soil.geo_name = "TOP";
        soil.SetNumberOfLayers(1);
    }
    static void Fill(CNQProcess& p, const std::string& name, double value)
    {
        const int column = p.NodeValueColumn(name, "test");
        for (long k = 0; k < static_cast<long>(p.mesh->node_list.size()); ++k)
        {
            p.StoreNodeValue(k, column, value);
            p.StoreNodeValue(k, column + 1, value);
        }
    }
    pmx_test::TempDir dir_;
};

TEST_F(CoupledSurfaceRun, EveryAssemblyExchangesAtTheSurfaceNodes)
{
    Meshes();
    CheckedProcess& surface = Checked("OVERLAND_FLOW", "RICHARDS_FLOW");
    CheckedProcess& soil = Checked("RICHARDS_FLOW", "OVERLAND_FLOW");
    const auto depth = [&](long k)
    { return surface.FetchNodeValue(k, surface.NodeValueColumn("WDEPTH", "test")); };
    // The surface loses -0.02314 WDEPTH / A at each of its nodes.
    surface.check = [&](CheckedProcess& p, const std::vector<double>& uncoupled)
    {
        for (long k = 0; k < 9; ++k)
        {
            const double leak = -0.02314 * depth(k) / process_test::kGridPatchAreas[k];
            EXPECT_NEAR(p.equation_system->b[k] - uncoupled[k], leak, 1e-12 + 1e-9 * std::fabs(leak))
                << "surface node " << k << " assembly " << p.assemblies;
        }
    };
    // The soil gains 0.02314 0.01 times the mean depth of the first surface
    // element (nodes 0, 1, 4) at its source node 0, and nothing elsewhere.
    soil.check = [&](CheckedProcess& p, const std::vector<double>& uncoupled)
    {
        const double infiltration = (depth(0) + depth(1) + depth(4)) / 3.0 * 0.02314 * 0.01;
        for (std::size_t k = 0; k < uncoupled.size(); ++k)
            EXPECT_NEAR(p.equation_system->b[k] - uncoupled[k], k == 0 ? infiltration : 0.0, 1e-15)
                << "soil row " << k << " assembly " << p.assemblies;
    };
    testing::internal::CaptureStdout();
    {
        CSimulationDriver driver(nullptr);
        ASSERT_TRUE(driver.set_up_complete);
        // 5 cm of water on the surface, the soil at -1e4 Pa; a source of 0
        // at the soil's corner node receives the infiltration.
        Fill(surface, "HEAD", 0.05);
        Fill(soil, "PRESSURE1", -1e4);
        auto record = std::make_shared<CNodalSourceValue>();
        record->geo_node_number = record->msh_node_number = 0;
        soil.st_nodes.push_back(record);
        soil.st_node_terms.push_back(nullptr);
        driver.RunTimeLoop();
        testing::internal::GetCapturedStdout();
        EXPECT_NEAR(driver.time_now, 3.0, 1e-12);
        // Every step assembled each process at least once, and the water
        // left the surface.
        EXPECT_GE(surface.assemblies, 3);
        EXPECT_GE(soil.assemblies, 3);
        EXPECT_LT(depth(4), 0.05);
        testing::internal::CaptureStdout();
    }
    testing::internal::GetCapturedStdout();
}
}  // namespace
