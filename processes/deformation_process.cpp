/*
 * Gives the globals of the deformation process their start values and answers its set-up,
 * assembly, load-step and excavation calls. Each of those methods goes straight to ExitNotBuilt
 * with its own qualified name and the task asked for, before it reads or changes process state;
 * set-up and load steps add TypeName() to the task.
 */
#include "processes/deformation_process.h"

#include "control/base/messages.h"

std::vector<std::unique_ptr<ElementStressRecord>> all_element_deformation_values;
int deformation_stage_code = 0;
double load_factor = 1.0;
double deformation_newton_tolerance = 1e-10;
bool localization_seeded = false;
bool body_force_active = true;

namespace process
{
// The element object goes before the tables it refers to.
CNQProcessDeformation::~CNQProcessDeformation()
{
    // Members are destroyed in reverse order of declaration, so without this reset stored_solution
    // would go before fem_vec.
    fem_vec.reset();
}

void CNQProcessDeformation::GlobalAssembly()
{
    ExitNotBuilt("process::CNQProcessDeformation::GlobalAssembly", "assemble deformation processes");
}

void CNQProcessDeformation::LocalAssemblyLoop()
{
    ExitNotBuilt("process::CNQProcessDeformation::LocalAssemblyLoop",
                 "assemble deformation processes");
}

void CNQProcessDeformation::Setup()
{
    ExitNotBuilt("process::CNQProcessDeformation::Setup", "set up " + TypeName() + " processes");
}

void CNQProcessDeformation::RunExcavation()
{
    ExitNotBuilt("process::CNQProcessDeformation::RunExcavation", "simulate excavations");
}

double CNQProcessDeformation::RunLoadSteps(int)
{
    ExitNotBuilt("process::CNQProcessDeformation::RunLoadSteps",
                 "run the load steps of " + TypeName());
}
}  // namespace process
