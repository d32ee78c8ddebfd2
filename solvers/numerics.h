// Numerical settings of one process type (the blocks of the numerics file,
// base path + ".num"): the nonlinear iteration, the linear solver with its
// storage model, stopping criterion and preconditioner, the time weighting,
// the element integration options and the coupling iterations.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"

enum class NonLinearMethod : int
{
    PICARD = 0,
    NEWTON = 1,
    JFNK = 2,
};

class CNumericalSettings
{
public:
    // The defaults; a process type name of exactly "DEFORMATION" or
    // "RICHARDS_FLOW" takes the defaults of that type. The blocks of the
    // numerics file are constructed as "default".
    explicit CNumericalSettings(const std::string& pcs_type_name);

    bool HasDynamicDamping() const { return dynamic_damping.has_value(); }
    // The $DYNAMIC_DAMPING factors, or their defaults without the keyword.
    // The Newmark parameters of the dynamic deformation are the second
    // (b = 2 beta) and the third (gamma, of velocity and pressure alike);
    // the first is not used.
    static constexpr std::array<double, 3> kDefaultDynamicDamping = {0.515, 0.51, 0.51};
    std::array<double, 3> DynamicDamping() const
    {
        return dynamic_damping.value_or(kDefaultDynamicDamping);
    }
    double NewmarkBeta() const { return DynamicDamping()[1]; }
    double NewmarkGamma() const { return DynamicDamping()[2]; }
    // Reads one #NUMERICS block; returns the position at which it ended
    // (before the line holding '#' that ends it, or the end of the file).
    // A linear solver method, stopping criterion or storage model that
    // does not exist ends the run.
    KeywordFile::Position Read(KeywordFile& file);

    // $DYNAMIC_DAMPING: three factors (0.515, 0.51, 0.51 unless given).
    std::optional<std::array<double, 3>> dynamic_damping;
    int linear_method_extra = 5;  // the value a $LINEAR_SOLVER line of method 13 adds
    std::string pcs_type_name;
    int renumber_method = 0;
    int renumber_parameter = 0;  // read only for renumber method 2
    // $LINEAR_SOLVER: method, criterion, tolerance, iterations, theta,
    // preconditioner code, storage model.
    int linear_method = 2;  // LinearSolverMethod
    int linear_max_iterations = 1000;
    int linear_stop_criterion = 1;  // StopCriterion
    double linear_tolerance = 1e-12;
    double time_theta = 1.0;
    int linear_precond_code = 1;
    int storage_model = 2;  // StorageModel
    // $NON_LINEAR_SOLVER: name, tolerance, [Newton tolerance,] iterations,
    // relaxation.
    std::string nonlinear_method_name = "PICARD";
    int nonlinear_method = 0;  // NonLinearMethod
    int nonlinear_max_iterations = 1;
    double nonlinear_tolerance = 1e-4;
    double newton_tolerance = 1e-10;
    double nonlinear_relaxation = 0.0;
    // $COUPLING_ITERATIONS: partner, iterations, tolerance.
    double coupling_tolerance = 0.001;
    int coupling_max_iterations = 1;
    std::string coupling_variable = "FLUX";
    int gauss_points = 3;  // per direction
    int mass_lumping = 0;
    int upwinding_method = 0;
    double upwinding_parameter = 0.0;
    int supg_method = 0;
    int ele_supg_method_length = 0;
    int supg_diffusivity_option = 0;
    // $FEM_FCT: method (above 0: flux-corrected transport), prelimiter, alpha.
    int fct_method = -1;
    unsigned int fct_prelimiter = 0;
    double fct_alpha = -1.0;
    int gravity_profile = 0;
};

// The numerics blocks in file order.
extern std::vector<std::unique_ptr<CNumericalSettings>> numerics_list;

// "$OVERALL_COUPLING" of the numerics file: the iteration limit and the
// tolerance of the run's coupling loop (1 and 1e-4 when the file gives
// none); read by NUMRead, taken by the simulation driver.
struct OverallCoupling
{
    int max_iterations = 1;
    double tolerance = 1e-4;
    bool given = false;
};
extern OverallCoupling overall_coupling;

// Reads base path + ".num" into numerics_list; false when the file cannot
// be opened (nothing is written then).
bool NUMRead(const std::string& base_path);
void DeleteAllNumerics();

// Gauss points per direction of an element type: 1 for lines, 3 otherwise.
int GaussPointsPerDirection(int element_type);
