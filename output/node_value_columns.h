// The node value columns of the Tecplot domain, polyline and point files.
//
// One list of columns per file gives both its header and its rows, so the
// two always agree: a requested name that no process can supply is left
// out of both.
//
// A name takes its values from the request's process (by process type, else
// by $MSH_TYPE) when that process holds it, else from the first process
// that holds it; a primary variable at its new time level. A saturation of
// a MULTI_PHASE_FLOW process is followed by the other phase's saturation,
// 1 - value ("SATURATION2"). Fluid property names ($MFP_VALUES) add the
// property of the phase their last digit names ("DENSITY1": phase 0). A
// MASS_TRANSPORT request takes each name from the transport process whose
// first variable it is, and has no fluid property columns. With a
// deformation process the polyline and point files end with the three
// invariants of its node stresses and strains (the point file of a
// MASS_TRANSPORT request without them).
#pragma once

#include <array>
#include <string>
#include <vector>

class COutput;
class CNQProcess;

// Which file the columns are for; the files differ in the inner flux and in
// the fluid columns of transport requests.
enum class NodeColumnFile
{
    Domain,
    Polyline,
    Point
};

struct NodeValueColumn
{
    enum class Kind
    {
        Value,                 // a node value column of a process
        SaturationComplement,  // 1 - a saturation
        InnerFlux,             // the flux the process's parabolic equation gives at the node
        FluidProperty,         // a fluid property at the node
        // The invariants of the deformation process's node stresses and
        // strains: p = -(s_xx + s_yy + s_zz) / 3, q = sqrt(3/2 d:d) of the
        // stress deviator d, and the same of the strain deviator.
        MeanStress,
        DeviatoricStress,
        EffectiveStrain
    };
    Kind kind = Kind::Value;
    std::string label;  // the name the header gives the column
    bool quoted = true;  // the header writes the label between double quotes
    // The header text as it stands, where it is not the label's (quoted or
    // not) followed by a blank.
    std::string header;
    // What follows the value in a row.
    std::string separator = " ";
    CNQProcess* process = nullptr;
    int column = -1;
    int phase = 0;
    // The invariants: the columns of the stress (strain) components xx, yy,
    // zz, xy (xz, yz), and their number.
    std::array<int, 6> components{};
    int component_count = 0;
};

// The header text of a column in the polyline and point files: the given
// header, else the label (between double quotes, with a blank before it in
// point files) and a blank.
std::string ColumnHeader(const NodeValueColumn& column, NodeColumnFile file);

// The columns of the request's node value and fluid property names. A name
// without values is reported on standard output under the writer's name,
// except in domain files, whose lookups report their own failures.
std::vector<NodeValueColumn> NodeValueColumns(const COutput& output, NodeColumnFile file,
                                              const char* writer);

// The value of a column at a node; inner fluxes are the caller's (0 here).
double NodeColumnValue(const NodeValueColumn& column, long node);

// True when the process has a node value of the name (no message).
bool HoldsNodeValue(const CNQProcess& process, const std::string& name);
