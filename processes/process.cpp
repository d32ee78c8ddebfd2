#include "processes/process.h"

#include "control/messages.h"

std::vector<std::unique_ptr<CNQProcess>> process_list;

void CNQProcess::RestoreAfterRejectedStep()
{
    ExitWithError("Error in CNQProcess::RestoreAfterRejectedStep: this build of pmx cannot restore "
                  "the values of a repeated " + ProcessTypeName(GetPcsType()) + " step yet");
}

CNQProcess* FindProcessByTypeName(const std::string& type_name)
{
    ProcessTypeId type = convertProcessType(type_name);
    for (const std::unique_ptr<CNQProcess>& process : process_list)
        if (process->GetPcsType() == type)
            return process.get();
    return nullptr;
}
