// Keyword tables of process types, primary variables, distribution and
// geometry types.
#include <gtest/gtest.h>

#include <set>

#include "control/base/names.h"
#include "test_support.h"

namespace
{
// The position of a name in the list is the process number expected for it, so inserting or
// reordering an entry shifts the expectation for the ones after it. Each number from 1 to 20 is
// turned into its name and back, then checked against the two sets of numbers below.
TEST(ProcessTypes, RoundTripOverTheWholeTable)
{
    // Entry 0 is only a filler that lines up names[n] with number n; the loop starts at 1 and does
    // not read it.
    const char* names[] = {"",
                           "PTC_FLOW",
                           "AIR_FLOW",
                           "DEFORMATION",
                           "DEFORMATION_DYNAMIC",
                           "DEFORMATION_FLOW",
                           "GROUNDWATER_FLOW",
                           "HEAT_TRANSPORT",
                           "FLUID_FLOW",
                           "FLUID_MOMENTUM",
                           "FLUX",
                           "LIQUID_FLOW",
                           "MASS_TRANSPORT",
                           "MULTI_PHASE_FLOW",
                           "NO_PCS",
                           "OVERLAND_FLOW",
                           "PS_GLOBAL",
                           "RANDOM_WALK",
                           "RICHARDS_FLOW",
                           "TWO_PHASE_FLOW",
                           "DEFORMATION_H2"};
    // The two groups overlap: 5 (DEFORMATION_FLOW) and 20 (DEFORMATION_H2) must count both as flow
    // and as deformation. Others, such as 7 (HEAT_TRANSPORT) and 16 (PS_GLOBAL), belong to
    // neither.
    const std::set<int> flow = {1, 2, 5, 6, 8, 11, 13, 15, 18, 19, 20};
    const std::set<int> deformation = {3, 4, 5, 20};
    for (int n = 1; n <= 20; ++n)
    {
        EXPECT_EQ(ProcessTypeName(n), names[n]);
        EXPECT_EQ(convertProcessType(names[n]), n);
        EXPECT_EQ(ProcessTypeIsFlow(n), flow.count(n) == 1) << n;
        EXPECT_EQ(ProcessTypeIsDeformation(n), deformation.count(n) == 1) << n;
    }
    // Numbers outside the table give a fallback name instead of ending the run, unlike unknown
    // names in the opposite direction.
    EXPECT_EQ(ProcessTypeName(0), "INVALID_PROCESS");
    EXPECT_EQ(ProcessTypeName(99), "INVALID_PROCESS");
    EXPECT_FALSE(ProcessTypeIsFlow(0));
}

// The lookup is exact: lower case and a trailing blank are both refused. The fallback name is
// refused too, so the result of ProcessTypeName(0) cannot be converted back. The # marks around
// the name make the trailing blank visible in the message.
TEST(ProcessTypes, UnknownNamesEndTheRun)
{
    for (const char* name : {"liquid_flow", "INVALID_PROCESS", "LIQUID_FLOW "})
        PMX_EXPECT_FATAL(convertProcessType(name), std::string("WARNING in convertProcessType: process type #") +
                                                       name + "# unknown\n");
}

TEST(PrimaryVariables, RoundTripOverTheWholeTable)
{
    // The numbers jump from 23 to 31, so this table stores number and name in pairs instead of
    // relying on the array index.
    const std::vector<std::pair<int, const char*>> table = {
        {1, "PRESSURE1"},        {2, "PRESSURE2"},        {3, "PRESSURE_RATE1"},
        {4, "SATURATION1"},      {5, "SATURATION2"},      {6, "TEMPERATURE1"},
        {7, "DISPLACEMENT_X1"},  {8, "DISPLACEMENT_Y1"},  {9, "DISPLACEMENT_Z1"},
        {10, "CONCENTRATION1"},  {11, "HEAD"},            {12, "VELOCITY_DM_X"},
        {13, "VELOCITY_DM_Y"},   {14, "VELOCITY_DM_Z"},   {15, "VELOCITY1_X"},
        {16, "VELOCITY1_Y"},     {17, "VELOCITY1_Z"},     {18, "STRESS_XX"},
        {19, "STRESS_XY"},       {20, "STRESS_XZ"},       {21, "STRESS_YY"},
        {22, "STRESS_YZ"},       {23, "STRESS_ZZ"},       {31, "ACCELERATION_X1"},
        {32, "ACCELERATION_Y1"}, {33, "ACCELERATION_Z1"}, {34, "EXCAVATION"}};
    for (const auto& [number, name] : table)
    {
        EXPECT_EQ(PrimaryVariableName(number), name);
        EXPECT_EQ(convertPrimaryVariable(name), number);
    }
    // 24 and 30 are the two ends of the gap in the numbering, 35 is one past the last entry, and 0
    // and -1 lie below the first.
    for (int unassigned : {0, 24, 30, 35, -1})
        EXPECT_EQ(PrimaryVariableName(unassigned), "INVALID_PRIMARY_VARIABLE");
    PMX_EXPECT_FATAL(convertPrimaryVariable("FOO"), "convertPrimaryVariable #FOO# not found\n");
}

TEST(DistributionTypes, RoundTripOverTheWholeTable)
{
    // Entry 0 holds the fallback name, which is why the loop for the round trip starts at 1.
    const char* names[] = {"INVALID_DIS_TYPE", "ANALYTICAL",     "AVERAGE",         "CONSTANT",
                           "CONSTANT_GEO",     "GRADIENT",       "RESTART",         "LINEAR",
                           "POINT",            "CONSTANT_NEUMANN", "LINEAR_NEUMANN", "NORMALDEPTH",
                           "CRITICALDEPTH",    "GREEN_AMPT",     "SYSTEM_DEPENDENT", "PRECIPITATION",
                           "DIRECT"};
    for (int n = 1; n <= 16; ++n)
    {
        EXPECT_EQ(DistributionTypeName(n), names[n]);
        EXPECT_EQ(convertDisType(names[n]), n);
    }
    EXPECT_EQ(DistributionTypeName(0), "INVALID_DIS_TYPE");
    EXPECT_EQ(DistributionTypeName(17), "INVALID_DIS_TYPE");
    PMX_EXPECT_FATAL(convertDisType("X"), "convertDisType #X# not found\n");
}

TEST(SharedBases, GeometryNamesAndDefaults)
{
    // The index is cast to the enum below, so this order fixes the numeric values of the geometry
    // types.
    const char* names[] = {"", "POINT", "POLYLINE", "SURFACE", "VOLUME", "DOMAIN"};
    for (int t = 0; t <= 5; ++t)
        EXPECT_EQ(GeoInfo(static_cast<GeometryTypeId>(t), nullptr).GetGeomTypeName(), names[t]);
    // Objects built without arguments must hold the unspecified or invalid type and null pointers,
    // so that unset data can be told from set data.
    GeoInfo geo;
    EXPECT_EQ(geo.GetGeomType(), GEO_UNSPECIFIED);
    EXPECT_EQ(geo.GetGeomObject(), nullptr);
    ProcessInfo info;
    EXPECT_EQ(info.GetPcsType(), INVALID_PROCESS);
    EXPECT_EQ(info.GetPrimaryVar(), INVALID_PRIMARY_VARIABLE);
    EXPECT_EQ(info.GetPcs(), nullptr);
    DistributionInfo dis;
    EXPECT_EQ(dis.GetDisType(), INVALID_DIS_TYPE);
}
}  // namespace
