// Initial conditions of the .ic file: the starting values of a primary
// variable of a process, as a constant, a linear gradient over the vertical
// coordinate, values per material group or values of a restart file, on a
// point, a polyline, a surface or the whole domain.
//
// ICRead reads the file while the model is read. When a process assigns its
// initial values it gives each condition its mesh and calls Set for the old
// and the new time-level column of the variable. For stress variables the
// file holds linear expressions per material group, which the deformation
// process evaluates itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"
#include "control/base/names.h"

namespace GEOLIB
{
class GEOObjects;
}
class CNQProcess;
class CFEMesh;

// One "#INITIAL_CONDITION" block.
class CInitialCondition : public ProcessInfo, public GeoInfo, public DistributionInfo
{
public:
    CInitialCondition() { SetDisType(CONSTANT); }

    // Reads the lines after the block's keyword line; returns the position of
    // the line that ended the block (a line holding '#', or the end of the
    // file).
    KeywordFile::Position Read(KeywordFile& file, const GEOLIB::GEOObjects& geo_objects,
                               const std::string& geo_name);

    // Writes the condition's values into that column of the node value table
    // of the condition's process, by geometry type.
    void Set(int column);
    void SetPoint(int column);
    void SetPolyline(int column);
    void SetSurface(int column);
    void SetDomain(int column);

    // "DOMAIN SUB": one entry per material group.
    unsigned int subdomain_count = 0;
    std::vector<int> subdomain_ids;        // material group of each entry
    std::vector<double> subdomain_values;  // value of each entry (not for stresses)
    // Stress variables: stress = constant + x x_coefficient + y y_coefficient
    // + z z_coefficient, one entry per material group.
    std::vector<double> stress_constant;
    std::vector<double> stress_x_coefficient;
    std::vector<double> stress_y_coefficient;
    std::vector<double> stress_z_coefficient;
    std::string geo_name;  // the point, polyline or surface
    // The component whose transport process the condition is for
    // ($COMP_NAME, or $PRIMARY_VARIABLE of MASS_TRANSPORT); empty otherwise.
    std::string comp_name;
    double geo_node_value = 0.0;  // CONSTANT
    // GRADIENT: value = (gradient_ref_depth - z) gradient_slope + gradient_ref_value.
    double gradient_ref_depth = 0.0;
    double gradient_ref_value = 0.0;
    double gradient_slope = 0.0;
    std::string restart_file_name;  // RESTART: a file in the model's directory
    InputPlace distribution_place;  // the $DIS_TYPE line, for what is checked at set-up
    CFEMesh* mesh = nullptr;        // set by the process before Set; not owned

private:
    // The gradient value at a node whose vertical coordinate is z.
    double GradientValue(double z) const;
    void ReadRestartFile(int column);
    // The "don't know If 2D or 3D" message has been printed.
    bool dimension_reported_ = false;
};

// All initial conditions in file order, owned.
extern std::vector<std::unique_ptr<CInitialCondition>> initial_conditions;

// Reads base_path + ".ic" into initial_conditions. False after "WARNING:
// ICRead: No initial conditions !" when the file cannot be opened.
bool ICRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_objects,
            const std::string& geo_name);
// Deletes every condition and empties initial_conditions.
void DeleteInitialConditions();
