#include "chemistry/kinetic_reactions.h"

#include "control/base/messages.h"

std::vector<std::unique_ptr<CKinReact>> kinetic_reactions;
std::vector<std::unique_ptr<CKinReactData>> kinetic_reaction_data;

void CKinReactData::ExecuteKineticReactions()
{
    ExitNotBuilt("CKinReactData::ExecuteKineticReactions", "integrate kinetic reactions");
}

bool HasNAPLDissolution()
{
    for (const std::unique_ptr<CKinReact>& reaction : kinetic_reactions)
        if (reaction->type == "NAPLdissolution")
            return true;
    return false;
}
