/*
 * Translates between the numbers of process types, primary variables and distribution types and
 * their keywords, with one constant table for each of the three. The name functions search by
 * number and fall back to an INVALID text. The convert functions search by name and end the run
 * through ExitWithError when nothing matches; the yes-or-no tests make the same search without
 * ending it. A new enum value needs a row in its table, or it has no name and its keyword is
 * rejected. Geometry names come from a switch instead.
 */
#include "control/base/names.h"

#include <iostream>

#include "control/base/messages.h"

namespace
{
// One keyword row. The two flags carry a meaning in process_types alone; the other tables set both
// to false.
struct NamedNumber
{
    int number;
    const char* name;
    bool flow;
    bool deformation;
};

// INVALID_PROCESS has no row, so 0 is treated like any unknown number. DEFORMATION_FLOW and
// DEFORMATION_H2 carry both flags and HEAT_TRANSPORT carries neither, so one flag cannot be
// derived from the other.
const NamedNumber process_types[] = {
    {PTC_FLOW, "PTC_FLOW", true, false},
    {AIR_FLOW, "AIR_FLOW", true, false},
    {DEFORMATION, "DEFORMATION", false, true},
    {DEFORMATION_DYNAMIC, "DEFORMATION_DYNAMIC", false, true},
    {DEFORMATION_FLOW, "DEFORMATION_FLOW", true, true},
    {GROUNDWATER_FLOW, "GROUNDWATER_FLOW", true, false},
    {HEAT_TRANSPORT, "HEAT_TRANSPORT", false, false},
    {FLUID_FLOW, "FLUID_FLOW", true, false},
    {FLUID_MOMENTUM, "FLUID_MOMENTUM", false, false},
    {FLUX, "FLUX", false, false},
    {LIQUID_FLOW, "LIQUID_FLOW", true, false},
    {MASS_TRANSPORT, "MASS_TRANSPORT", false, false},
    {MULTI_PHASE_FLOW, "MULTI_PHASE_FLOW", true, false},
    {NO_PCS, "NO_PCS", false, false},
    {OVERLAND_FLOW, "OVERLAND_FLOW", true, false},
    {PS_GLOBAL, "PS_GLOBAL", false, false},
    {RANDOM_WALK, "RANDOM_WALK", false, false},
    {RICHARDS_FLOW, "RICHARDS_FLOW", true, false},
    {TWO_PHASE_FLOW, "TWO_PHASE_FLOW", true, false},
    {DEFORMATION_H2, "DEFORMATION_H2", true, true},
};

// The numbers jump from STRESS_ZZ = 23 to ACCELERATION_X1 = 31, so the table must be searched
// rather than indexed: 24 to 30 find no row.
const NamedNumber primary_variables[] = {
    {PRESSURE1, "PRESSURE1", false, false},
    {PRESSURE2, "PRESSURE2", false, false},
    {PRESSURE_RATE1, "PRESSURE_RATE1", false, false},
    {SATURATION1, "SATURATION1", false, false},
    {SATURATION2, "SATURATION2", false, false},
    {TEMPERATURE1, "TEMPERATURE1", false, false},
    {DISPLACEMENT_X1, "DISPLACEMENT_X1", false, false},
    {DISPLACEMENT_Y1, "DISPLACEMENT_Y1", false, false},
    {DISPLACEMENT_Z1, "DISPLACEMENT_Z1", false, false},
    {CONCENTRATION1, "CONCENTRATION1", false, false},
    {HEAD, "HEAD", false, false},
    {VELOCITY_DM_X, "VELOCITY_DM_X", false, false},
    {VELOCITY_DM_Y, "VELOCITY_DM_Y", false, false},
    {VELOCITY_DM_Z, "VELOCITY_DM_Z", false, false},
    {VELOCITY1_X, "VELOCITY1_X", false, false},
    {VELOCITY1_Y, "VELOCITY1_Y", false, false},
    {VELOCITY1_Z, "VELOCITY1_Z", false, false},
    {STRESS_XX, "STRESS_XX", false, false},
    {STRESS_XY, "STRESS_XY", false, false},
    {STRESS_XZ, "STRESS_XZ", false, false},
    {STRESS_YY, "STRESS_YY", false, false},
    {STRESS_YZ, "STRESS_YZ", false, false},
    {STRESS_ZZ, "STRESS_ZZ", false, false},
    {ACCELERATION_X1, "ACCELERATION_X1", false, false},
    {ACCELERATION_Y1, "ACCELERATION_Y1", false, false},
    {ACCELERATION_Z1, "ACCELERATION_Z1", false, false},
    {EXCAVATION, "EXCAVATION", false, false},
};

const NamedNumber distribution_types[] = {
    {ANALYTICAL, "ANALYTICAL", false, false},
    {AVERAGE, "AVERAGE", false, false},
    {CONSTANT, "CONSTANT", false, false},
    {CONSTANT_GEO, "CONSTANT_GEO", false, false},
    {GRADIENT, "GRADIENT", false, false},
    {RESTART, "RESTART", false, false},
    {LINEAR, "LINEAR", false, false},
    {POINT, "POINT", false, false},
    {CONSTANT_NEUMANN, "CONSTANT_NEUMANN", false, false},
    {LINEAR_NEUMANN, "LINEAR_NEUMANN", false, false},
    {NORMALDEPTH, "NORMALDEPTH", false, false},
    {CRITICALDEPTH, "CRITICALDEPTH", false, false},
    {GREEN_AMPT, "GREEN_AMPT", false, false},
    {SYSTEM_DEPENDENT, "SYSTEM_DEPENDENT", false, false},
    {PRECIPITATION, "PRECIPITATION", false, false},
    {DIRECT, "DIRECT", false, false},
};

// N is deduced from the array, so the loop follows the table's length by itself. The result points
// into a constant table and stays valid for the whole run; null means no row.
template <std::size_t N>
const NamedNumber* ByNumber(const NamedNumber (&table)[N], int number)
{
    for (const NamedNumber& entry : table)
        if (entry.number == number)
            return &entry;
    return nullptr;
}

template <std::size_t N>
const NamedNumber* ByName(const NamedNumber (&table)[N], const std::string& name)
{
    // name is a std::string, so this compares characters, not pointers. The match is exact,
    // including case and blanks: "FLUX " finds nothing.
    for (const NamedNumber& entry : table)
        if (name == entry.name)
            return &entry;
    return nullptr;
}
}  // namespace

std::string ProcessTypeName(int type)
{
    const NamedNumber* entry = ByNumber(process_types, type);
    // The fallback is no keyword: convertProcessType would end the run on it.
    return entry ? entry->name : "INVALID_PROCESS";
}

ProcessTypeId convertProcessType(const std::string& text)
{
    const NamedNumber* entry = ByName(process_types, text);
    if (!entry)
        ExitWithError("WARNING in convertProcessType: process type #" + text + "# unknown");
    // ExitWithError does not return, so entry is not null here.
    return static_cast<ProcessTypeId>(entry->number);
}

bool IsProcessTypeName(const std::string& text)
{
    const NamedNumber* entry = ByName(process_types, text);
    // No row has the number 0, so the second test decides nothing with the present table; it would
    // matter if a row for INVALID_PROCESS were added.
    return entry && entry->number != INVALID_PROCESS;
}

bool ProcessTypeIsFlow(int type)
{
    // An unknown number, 0 included, counts as no flow; 5 (DEFORMATION_FLOW) is true here and in
    // ProcessTypeIsDeformation.
    const NamedNumber* entry = ByNumber(process_types, type);
    return entry && entry->flow;
}

bool ProcessTypeIsDeformation(int type)
{
    const NamedNumber* entry = ByNumber(process_types, type);
    return entry && entry->deformation;
}

std::string PrimaryVariableName(int variable)
{
    const NamedNumber* entry = ByNumber(primary_variables, variable);
    return entry ? entry->name : "INVALID_PRIMARY_VARIABLE";
}

PrimaryVariableId convertPrimaryVariable(const std::string& text)
{
    const NamedNumber* entry = ByName(primary_variables, text);
    if (!entry)
        ExitWithError("convertPrimaryVariable #" + text + "# not found");
    return static_cast<PrimaryVariableId>(entry->number);
}

bool IsPrimaryVariableName(const std::string& text)
{
    const NamedNumber* entry = ByName(primary_variables, text);
    return entry && entry->number != INVALID_PRIMARY_VARIABLE;
}

std::string DistributionTypeName(int type)
{
    const NamedNumber* entry = ByNumber(distribution_types, type);
    return entry ? entry->name : "INVALID_DIS_TYPE";
}

DistributionTypeId convertDisType(const std::string& text)
{
    const NamedNumber* entry = ByName(distribution_types, text);
    if (!entry)
        ExitWithError("convertDisType #" + text + "# not found");
    return static_cast<DistributionTypeId>(entry->number);
}

bool IsDistributionTypeName(const std::string& text)
{
    return ByName(distribution_types, text) != nullptr;
}

// Names come without the GEO_ prefix, so GEO_POINT gives the same text, POINT, as the distribution
// type of that name.
std::string GeoInfo::GetGeomTypeName() const
{
    switch (geo_type_)
    {
        case GEO_POINT: return "POINT";
        case GEO_POLYLINE: return "POLYLINE";
        case GEO_SURFACE: return "SURFACE";
        case GEO_VOLUME: return "VOLUME";
        case GEO_DOMAIN: return "DOMAIN";
        // GEO_UNSPECIFIED and numbers outside the enum end here.
        default: return std::string();
    }
}
