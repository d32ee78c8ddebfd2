// The kinetic reactions as the driver sees them: the reaction list, whose
// reaction types tell whether NAPL dissolution takes place, and the kinetic
// step that runs after the mobile components of a mass-transport step.
//
// This build reads no kinetic reaction file (KRCRead refuses one), so both
// lists stay empty in a run; the kinetic step ends the run with a message.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One kinetic reaction of the reaction file.
class CKinReact
{
public:
    std::string name;
    // "monod", "exchange", "NAPLdissolution", ...
    std::string type;
};

// The settings and the node integration of all kinetic reactions.
class CKinReactData
{
public:
    CKinReactData() = default;
    virtual ~CKinReactData() = default;
    CKinReactData(const CKinReactData&) = delete;
    CKinReactData& operator=(const CKinReactData&) = delete;

    // Integrates the kinetic reactions at every active node over the step.
    virtual void ExecuteKineticReactions();
};

extern std::vector<std::unique_ptr<CKinReact>> kinetic_reactions;
// Only the first entry is used.
extern std::vector<std::unique_ptr<CKinReactData>> kinetic_reaction_data;

// Some kinetic reaction is of type "NAPLdissolution".
bool HasNAPLDissolution();
