// Time stepping of the processes: the time controls of the .tim file, their
// step-length proposals and the test whether a process takes part in a step.
//
// File layout (one block per control):
//   #TIME_STEPPING
//   $PCS_TYPE        process type keyword
//   $TIME_START      number
//   $TIME_END        number
//   $TIME_UNIT       next word
//   $TIME_STEPS      lines "count length": the length repeated count times
//   $TIME_SPLITS     integer (particle sub-steps per step)
//   $CRITICAL_TIME   one time per line
//   $TIME_CONTROL    PI_AUTO_STEP_SIZE, COURANT, STEP_SIZE_RESTRICTION,
//                    NEUMANN, ERROR_CONTROL_ADAPTIVE or SELF_ADAPTIVE with
//                    their parameter lines
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"

class CNQProcess;

class CTimeDiscretization
{
public:
    // Tolerances of the time comparisons: the machine epsilon of doubles and
    // the smallest normal double.
    static constexpr double epsilon = std::numeric_limits<double>::epsilon();
    static constexpr double smallest_normal = std::numeric_limits<double>::min();
    // Most step lengths the $TIME_STEPS lines of one control may list.
    static constexpr std::size_t max_listed_steps = 10000000;

    CTimeDiscretization() = default;

    // Reads one block; the "#TIME_STEPPING" line has been read. Answers the
    // position at which the block scan goes on (the line that ended the block
    // is read again there).
    KeywordFile::Position Read(KeywordFile& file);

    // A control for the process type named, made from the source control
    // (for a process type that has no control of its own).
    static std::unique_ptr<CTimeDiscretization> CopyForProcess(const CTimeDiscretization& source,
                                                               const std::string& pcs_type);

    // Adds every output time of the output requests to the critical times and
    // sorts them.
    void CollectCriticalTimesFromOutputs();

    // The proposed length of the step that starts at time x; also left in
    // time_step_length.
    double NextStepLength(double x);
    // Whether the control takes part in the driver step that has just
    // advanced the time to t by dt: the control's own step length when it is
    // due, 0 otherwise.
    double StepIfDue(double t, double dt);

    // The step-length rules of NextStepLength; each works on and returns
    // time_step_length.
    double FirstTimeStepEstimate();
    double NeumannStep();
    double SelfAdaptiveStep();
    double ErrorControlInitialStep();
    double ErrorControlAdaptiveStep();
    double CourantStep();
    // The first-step estimate of one RICHARDS_FLOW process with the liquid's
    // density.
    double RichardsFirstStep(CNQProcess& process, double density);

    // The PI step-size control gathers the estimates of one step: every
    // process that the control serves (the components of a mass transport,
    // the two processes of a two-phase pair) estimates its error after its
    // step. The first estimate of a step (a new step_index) closes the step
    // before: whether it was rejected, and for kind 2 its error and length.
    void BeginStepEstimate();
    // One process's next step h: the first estimate of a step sets
    // step_length and appends it to step_lengths (after the current step
    // length in step 1 when it accepts); a later one lowers both to the
    // smaller h. A rejection by any process rejects the step.
    void ProposeNextStep(double h, bool rejects);
    // Kind 2: the error and length of an accepted step, for the estimate of
    // the next step (the largest error of the step's processes is kept).
    void KeepAcceptedError(double error, double length);

    // Rows of iteration thresholds and multipliers that the SELF_ADAPTIVE
    // rule reads for a control of the process type: 2 for groundwater flow
    // and mass transport, 1 for Richards flow, none for the other types.
    static std::size_t SelfAdaptiveRowsNeeded(int pcs_type);

    // Length of the driver steps in which the control was not due, summed.
    double accumulated_time = 0.0;
    // The control's own step length: the length of its last due step (the
    // driver's steps since the one before, summed); for PI_AUTO_STEP_SIZE the
    // step that the step-error control proposes. With more than one control,
    // time_step_size is this length while the control's process steps.
    double step_length = 0.0;
    // PI_AUTO_STEP_SIZE error tolerances.
    double relative_tolerance = 1e-4;
    double absolute_tolerance = 1e-10;
    // Bounds of the ratio new step / old step (PI_AUTO_STEP_SIZE,
    // STEP_SIZE_RESTRICTION).
    double min_step_ratio = 0.2;
    double max_step_ratio = 6.0;
    // Previous step length and error of the PI control.
    double previous_step_length = 0.0;
    double previous_error = 0.0;
    // The step before the current one was rejected by the PI control.
    bool previous_step_rejected = false;
    // The step whose estimates are gathered (-1 before the first), the
    // number of estimates so far, whether one rejected it, and the error and
    // length kept for kind 2 (kept_error < 0: none).
    int estimate_step_index = -1;
    int estimate_count = 0;
    bool estimate_rejects = false;
    double kept_error = -1.0;
    double kept_length = 0.0;
    // Kind of the PI step-size control; 1 or more switches it on.
    int adaptive_kind = -1;
    // Times that steps must end on.
    std::vector<double> critical_times;
    // Listed step lengths ($TIME_STEPS).
    std::vector<double> step_lengths;
    // SELF_ADAPTIVE iteration thresholds and their step multipliers.
    std::vector<int> adaptive_iterations;
    std::vector<double> adaptive_multipliers;
    double start_time = 0.0;
    double end_time = 1.0;
    // The time up to which the control's due steps are counted.
    double due_base_time = 0.0;
    // Number of due steps so far; selects the listed step length.
    int step_index = 0;
    // Set by the nonlinear loop while a step has not converged.
    bool repeat_step = false;
    std::string pcs_type_name;
    std::string time_type_name = "CONSTANT";
    // Step-length control ($TIME_CONTROL).
    std::string control_name;
    // ERROR_CONTROL_ADAPTIVE: the process type whose adaptive error control
    // it switches on (see TIMSwitchOnErrorControl), and the file and line
    // that asked for it; empty when no block asks.
    std::string error_control_process_type;
    std::string error_control_file;
    long error_control_line = 0;
    std::string time_unit = "SECOND";
    // Largest and smallest step length.
    double max_step = 1e10;
    double min_step = 0.0;
    // COURANT factor, the step length kept between steps, and the number of
    // steps during which it is recomputed (0: every step).
    double courant_factor = 0.5;
    double courant_step = 1e-6;
    int courant_update_steps = 0;
    // Nonlinear error of the last converged step.
    double last_nonlinear_error = 0.0;
    // Step limit of the NEUMANN control, lowered by the global assembly.
    double neumann_limit = 1e10;
    // Length of the current step: the control's copy of time_step_size,
    // written by the driver once it has chosen the step, and the working
    // value of the step-length rules. Until the driver writes it, a control
    // without listed lengths and without a rule sets no limit.
    double time_step_length = std::numeric_limits<double>::max();
};

// The time controls: the blocks of the .tim file in file order, then the
// copies made for processes without a control of their own.
extern std::vector<std::unique_ptr<CTimeDiscretization>> time_controls;

// Particle sub-steps per time step ($TIME_SPLITS); -1 until set.
extern int time_splits;

// Reads base_path + ".tim"; false (and nothing printed) when it cannot be
// opened.
bool TIMRead(const std::string& base_path);
// Switches on the adaptive error control of the process each time control's
// ERROR_CONTROL_ADAPTIVE is for; a control whose process does not exist is
// warned about (file and line of its request). Runs once the processes are
// read and before they are configured.
void TIMSwitchOnErrorControl();
// The first control of the process type named; null when there is none.
CTimeDiscretization* TIMFindByProcessType(const std::string& pcs_type);
void TIMClear();
