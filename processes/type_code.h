// The type code of a process (CNQProcess::type_code): the number that
// configuration gives each process type and by which the element objects,
// the conditions, the output and the driver tell families of processes
// apart. The numbers are those the process keeps (and copies into
// flow_type_code); code 0 is a process that was never configured.
#pragma once

enum ProcessTypeCode : int
{
    TYPE_CODE_NONE = 0,
    TYPE_CODE_FLOW = 1,  // LIQUID_FLOW, FLUID_FLOW, GROUNDWATER_FLOW
    TYPE_CODE_MASS_TRANSPORT = 2,
    TYPE_CODE_HEAT_TRANSPORT = 3,
    TYPE_CODE_DEFORMATION = 4,  // DEFORMATION, DEFORMATION_DYNAMIC
    TYPE_CODE_AIR_FLOW = 5,
    TYPE_CODE_TWO_PHASE_FLOW = 12,
    TYPE_CODE_RICHARDS_FLOW = 14,
    TYPE_CODE_RICHARDS_TWO_CONTINUA = 22,  // RICHARDS_FLOW with two continua
    TYPE_CODE_DEFORMATION_FLOW = 41,       // deformation with liquid flow, one system
    TYPE_CODE_DEFORMATION_H2 = 42,         // deformation with two-phase flow
    TYPE_CODE_PARTICLES = 55,              // FLUID_MOMENTUM, RANDOM_WALK
    TYPE_CODE_OVERLAND_FLOW = 66,
    TYPE_CODE_PTC_FLOW = 1111,
    TYPE_CODE_MULTI_PHASE_FLOW = 1212,
    TYPE_CODE_PS_GLOBAL = 1313,
};

// The deformation codes: 4 and 40 to 49.
inline bool IsDeformationCode(int code)
{
    return code == TYPE_CODE_DEFORMATION || (code >= 40 && code <= 49);
}

// The codes whose processes carry a second fluid phase with its own
// velocities: MULTI_PHASE_FLOW, PS_GLOBAL and DEFORMATION_H2.
inline bool IsTwoPhaseVelocityCode(int code)
{
    return code == TYPE_CODE_MULTI_PHASE_FLOW || code == TYPE_CODE_PS_GLOBAL ||
           code == TYPE_CODE_DEFORMATION_H2;
}
