// The regional Richards scheme in whole runs: a REGIONAL mesh of identical
// vertical columns, solved column by column by the local column process,
// gives every column the solution of the single column.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "flow_model_support.h"

namespace
{
using pmx_test::FlowModel;
using pmx_test::NodeColumn;

constexpr int kLayers = 10;

// Columns of 1 m in kLayers elements at x = 0, 1, ..., numbered column by
// column from the top; REGIONAL marks the mesh for the scheme.
std::string ColumnMesh(int columns, bool regional)
{
    std::ostringstream os;
    os.precision(17);
    os << "#FEM_MSH\n$PCS_TYPE\nRICHARDS_FLOW\n";
    if (regional)
        os << "$GEO_NAME\nREGIONAL\n$LAYER\n" << kLayers << "\n";
    os << "$NODES\n" << columns * (kLayers + 1) << "\n";
    for (int u = 0; u < columns; ++u)
        for (int i = 0; i <= kLayers; ++i)
            os << u * (kLayers + 1) + i << " " << u << " 0 " << 1.0 - i / double(kLayers) << "\n";
    os << "$ELEMENTS\n" << columns * kLayers << "\n";
    for (int u = 0; u < columns; ++u)
        for (int i = 0; i < kLayers; ++i)
            os << u * kLayers + i << " 0 line " << u * (kLayers + 1) + i << " "
               << u * (kLayers + 1) + i + 1 << "\n";
    os << "#STOP\n";
    return os.str();
}

// A van Genuchten column, saturated at the start, p = 0 held at the bottom
// of the first column (which the local column takes for every column).
FlowModel Columns(int columns, bool regional)
{
    return FlowModel(
        std::string(),
        {
            {"m.pcs", "#PROCESS\n$PCS_TYPE\nRICHARDS_FLOW\n#STOP\n"},
            {"m.msh", ColumnMesh(columns, regional)},
            {"m.gli", "#POINTS\n0 0 0 0 $NAME BOTTOM\n#STOP\n"},
            {"m.bc", "#BOUNDARY_CONDITION\n$PCS_TYPE\nRICHARDS_FLOW\n$PRIMARY_VARIABLE\nPRESSURE1\n"
                     "$GEO_TYPE\nPOINT BOTTOM\n$DIS_TYPE\nCONSTANT 0.0\n#STOP\n"},
            {"m.mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
                      "#STOP\n"},
            {"m.mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n1\n$POROSITY\n1 0.3\n"
                      "$PERMEABILITY_TENSOR\nISOTROPIC 1e-11\n$PERMEABILITY_SATURATION\n4 0.1 1 0.5\n"
                      "$CAPILLARY_PRESSURE\n4 2\n#STOP\n"},
            {"m.num", "#NUMERICS\n$PCS_TYPE\nRICHARDS_FLOW\n$NON_LINEAR_SOLVER\nPICARD 1e-10 60 1.0\n"
                      "$LINEAR_SOLVER\n1 1 1e-16 100 1.0 1 2\n#STOP\n"},
            {"m.tim", "#TIME_STEPPING\n$PCS_TYPE\nRICHARDS_FLOW\n$TIME_START\n0\n$TIME_END\n1500\n"
                      "$TIME_STEPS\n5 100\n1 1000\n#STOP\n"},
        });
}

// Pressure and saturation of the new level at every node.
struct Levels
{
    std::vector<double> pressure, saturation;
};

Levels RunLevels(const FlowModel& model)
{
    Levels levels;
    model.RunDriver(
        [&](CSimulationDriver&)
        {
            const CNQProcess& p = *process_list.at(0);
            levels.pressure = NodeColumn(p, "PRESSURE1", 1);
            levels.saturation = NodeColumn(p, "SATURATION1", 1);
        });
    return levels;
}

TEST(RegionalRichards, EveryColumnTakesTheSingleColumnSolution)
{
    const Levels single = RunLevels(Columns(1, false));
    const Levels regional = RunLevels(Columns(3, true));
    ASSERT_EQ(single.pressure.size(), std::size_t(kLayers + 1));
    ASSERT_EQ(regional.pressure.size(), std::size_t(3 * (kLayers + 1)));
    // The column drained: the top is unsaturated.
    EXPECT_LT(single.pressure.front(), -1000.0);
    for (int u = 0; u < 3; ++u)
        for (int i = 0; i <= kLayers; ++i)
        {
            const std::size_t k = static_cast<std::size_t>(u * (kLayers + 1) + i);
            // The Picard iterations of a column start from the previous
            // column's result: equal to their tolerance.
            EXPECT_NEAR(regional.pressure[k], single.pressure[i],
                        1e-6 * std::fabs(single.pressure[i]) + 1e-9)
                << u << " " << i;
            EXPECT_NEAR(regional.saturation[k], single.saturation[i], 1e-9) << u << " " << i;
        }
    // The local column is the driver's: the run's lists hold the regional
    // process and mesh alone.
    const ProgramResult r = Columns(3, true).RunProgram();
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("    Create local RICHARDS process\n"), std::string::npos);
    EXPECT_NE(r.output.find("    ->Process 0: REGIONAL_RICHARDS_FLOW\n->Column number 0\n"),
              std::string::npos);
    EXPECT_NE(r.output.find("->Column number 2\n"), std::string::npos);
    EXPECT_EQ(r.output.find("->Column number 3\n"), std::string::npos);
}
}  // namespace
