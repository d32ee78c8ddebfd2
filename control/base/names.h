// Numbers of the keywords for process types, primary variables, distribution
// types and geometry types, and the small bases that carry them.
#pragma once

#include <cstdint>
#include <string>

enum ProcessTypeId : std::int32_t
{
    INVALID_PROCESS = 0,
    PTC_FLOW = 1,
    AIR_FLOW = 2,
    DEFORMATION = 3,
    DEFORMATION_DYNAMIC = 4,
    DEFORMATION_FLOW = 5,
    GROUNDWATER_FLOW = 6,
    HEAT_TRANSPORT = 7,
    FLUID_FLOW = 8,
    FLUID_MOMENTUM = 9,
    FLUX = 10,
    LIQUID_FLOW = 11,
    MASS_TRANSPORT = 12,
    MULTI_PHASE_FLOW = 13,
    NO_PCS = 14,
    OVERLAND_FLOW = 15,
    PS_GLOBAL = 16,
    RANDOM_WALK = 17,
    RICHARDS_FLOW = 18,
    TWO_PHASE_FLOW = 19,
    DEFORMATION_H2 = 20
};

enum PrimaryVariableId : std::int32_t
{
    INVALID_PRIMARY_VARIABLE = 0,
    PRESSURE1 = 1,
    PRESSURE2 = 2,
    PRESSURE_RATE1 = 3,
    SATURATION1 = 4,
    SATURATION2 = 5,
    TEMPERATURE1 = 6,
    DISPLACEMENT_X1 = 7,
    DISPLACEMENT_Y1 = 8,
    DISPLACEMENT_Z1 = 9,
    CONCENTRATION1 = 10,
    HEAD = 11,
    VELOCITY_DM_X = 12,
    VELOCITY_DM_Y = 13,
    VELOCITY_DM_Z = 14,
    VELOCITY1_X = 15,
    VELOCITY1_Y = 16,
    VELOCITY1_Z = 17,
    STRESS_XX = 18,
    STRESS_XY = 19,
    STRESS_XZ = 20,
    STRESS_YY = 21,
    STRESS_YZ = 22,
    STRESS_ZZ = 23,
    ACCELERATION_X1 = 31,
    ACCELERATION_Y1 = 32,
    ACCELERATION_Z1 = 33,
    EXCAVATION = 34
};

enum DistributionTypeId : std::int32_t
{
    INVALID_DIS_TYPE = 0,
    ANALYTICAL = 1,
    AVERAGE = 2,
    CONSTANT = 3,
    CONSTANT_GEO = 4,
    GRADIENT = 5,
    RESTART = 6,
    LINEAR = 7,
    POINT = 8,
    CONSTANT_NEUMANN = 9,
    LINEAR_NEUMANN = 10,
    NORMALDEPTH = 11,
    CRITICALDEPTH = 12,
    GREEN_AMPT = 13,
    SYSTEM_DEPENDENT = 14,
    PRECIPITATION = 15,
    DIRECT = 16
};

// The geometry types keep a prefix: POINT is already a distribution type.
enum GeometryTypeId : std::int32_t
{
    GEO_UNSPECIFIED = 0,
    GEO_POINT = 1,
    GEO_POLYLINE = 2,
    GEO_SURFACE = 3,
    GEO_VOLUME = 4,
    GEO_DOMAIN = 5
};

std::string ProcessTypeName(int type);
// Whole-text match; a text that is no process type keyword ends the run.
ProcessTypeId convertProcessType(const std::string& text);
// Whether the text is a process type keyword (the test without the end of
// the run).
bool IsProcessTypeName(const std::string& text);
bool ProcessTypeIsFlow(int type);
bool ProcessTypeIsDeformation(int type);

std::string PrimaryVariableName(int variable);
PrimaryVariableId convertPrimaryVariable(const std::string& text);
// Whether the text is a primary variable keyword (the test without the end
// of the run).
bool IsPrimaryVariableName(const std::string& text);

std::string DistributionTypeName(int type);
DistributionTypeId convertDisType(const std::string& text);
// Whether the text is a distribution type keyword (the test without the end
// of the run).
bool IsDistributionTypeName(const std::string& text);

class CNQProcess;

// Process type, primary variable and process of an object.
class ProcessInfo
{
public:
    ProcessInfo() = default;
    ProcessInfo(ProcessTypeId type, PrimaryVariableId variable, CNQProcess* process)
        : pcs_type_(type), primary_variable_(variable), process_(process)
    {
    }
    virtual ~ProcessInfo() = default;

    ProcessTypeId GetPcsType() const { return pcs_type_; }
    void SetPcsType(ProcessTypeId type) { pcs_type_ = type; }
    PrimaryVariableId GetPrimaryVar() const { return primary_variable_; }
    void SetPrimaryVar(PrimaryVariableId variable) { primary_variable_ = variable; }
    CNQProcess* GetPcs() const { return process_; }
    void SetPcs(CNQProcess* process) { process_ = process; }

private:
    ProcessTypeId pcs_type_ = INVALID_PROCESS;
    PrimaryVariableId primary_variable_ = INVALID_PRIMARY_VARIABLE;
    CNQProcess* process_ = nullptr;
};

// Geometry type and the named geometry object it selects (not owned; null
// for DOMAIN and while unset).
class GeoInfo
{
public:
    GeoInfo() = default;
    GeoInfo(GeometryTypeId type, void* object) : geo_type_(type), geo_object_(object) {}
    virtual ~GeoInfo() = default;

    GeometryTypeId GetGeomType() const { return geo_type_; }
    void SetGeomType(GeometryTypeId type) { geo_type_ = type; }
    void* GetGeomObject() const { return geo_object_; }
    void SetGeomObject(void* object) { geo_object_ = object; }
    // "POINT", "POLYLINE", "SURFACE", "VOLUME", "DOMAIN"; empty otherwise.
    std::string GetGeomTypeName() const;

private:
    GeometryTypeId geo_type_ = GEO_UNSPECIFIED;
    void* geo_object_ = nullptr;
};

class DistributionInfo
{
public:
    virtual ~DistributionInfo() = default;
    DistributionTypeId GetDisType() const { return dis_type_; }
    void SetDisType(DistributionTypeId type) { dis_type_ = type; }

private:
    DistributionTypeId dis_type_ = INVALID_DIS_TYPE;
};
