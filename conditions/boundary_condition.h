// Boundary conditions of the .bc file: Dirichlet values, or distributions of
// values, prescribed for one primary variable of one process on a named
// geometry object (point, polyline, surface, volume) or on one mesh node,
// optionally scaled in time by a curve or a function.
//
// BCRead reads the file while the model is read; the conditions stay as read.
// The process creation turns them into node records per process and primary
// variable (boundary_condition_group.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "conditions/boundary_condition_group.h"
#include "control/base/keyword_file.h"
#include "control/base/names.h"

namespace GEOLIB
{
class GEOObjects;
}

// Boundary-condition curve numbers above this add their curve's value.
constexpr int kAdditiveCurveOffset = 10000000;

// One "#BOUNDARY_CONDITION" block.
class CBoundaryCondition : public ProcessInfo, public GeoInfo, public DistributionInfo
{
public:
    // Reads the lines after the block's keyword line; returns the position of
    // the line that ended the block (a line holding '#', or the end of the
    // file), which the file loop reads again.
    KeywordFile::Position Read(KeywordFile& file, const GEOLIB::GEOObjects& geo_objects,
                               const std::string& geo_name);

    // LINEAR distribution: one entry per point line, in file order; a
    // function name only for the lines that give one (so the list may be
    // shorter).
    std::vector<std::string> linear_point_fct_names;
    // The function name of every point line, parallel to linear_point_ids
    // (empty for a line without one).
    std::vector<std::string> linear_point_functions;
    std::vector<int> linear_point_ids;  // point numbers of the polyline's points
    std::vector<double> linear_point_values;
    // The geometry object's name; points and polylines are also resolved into
    // the geometry object while reading, surfaces later by name.
    std::string geo_name;
    std::string geo_type_name;     // "POINT", "POLYLINE", "SURFACE"; empty otherwise
    std::string direct_file_name;  // DIRECT: the model directory and the file's name
    // Time curve; -1: none. A number above kAdditiveCurveOffset adds the value
    // of curve (number - kAdditiveCurveOffset) instead of multiplying by it.
    int CurveIndex = -1;
    // Surface conditions: the nodes found on the surface by the last
    // placement.
    std::vector<long> surface_node_ids;
    double geo_node_value = 0.0;  // CONSTANT value
    // Read when the conditions are incorporated: the value is multiplied by
    // sin(2 pi t / periodic_length + periodic_phase). No keyword sets them.
    bool periodic = false;
    double periodic_phase = 0.0;
    double periodic_length = 0.0;
    // Tolerance of the surface interpolation.
    double epsilon = 1e-9;
    // Some point line of a LINEAR distribution names a function.
    bool linear_points_have_functions = false;
    std::string fct_name;  // time function; empty: none
    // The lines of $FCT_TYPE and $TIM_TYPE CURVE: the function and curve
    // files are read after this one, so their names are checked at set-up.
    InputPlace function_place;
    InputPlace curve_place;
    // The points and functions of a LINEAR distribution.
    InputPlace linear_place;
    // "$MSH_TYPE NODE n": one more record at mesh node n; -1 until given.
    long msh_node_number = -1;
    std::string msh_type_name;  // "NODE" once $MSH_TYPE was read
};

// All boundary conditions in file order, owned.
extern std::vector<std::unique_ptr<CBoundaryCondition>> boundary_conditions;

// Reads base_path + ".bc" into boundary_conditions; the geometry container
// holds the geometry file's points and polylines under geo_name. False after
// "! Error in BCRead: No boundary conditions !" when the file cannot be
// opened (the run goes on without conditions).
bool BCRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
            const std::string& geo_name);
// Deletes every condition and empties boundary_conditions.
void DeleteBoundaryConditions();
