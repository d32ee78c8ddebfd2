// The coupling to the outside equilibrium chemistry program as the
// mass-transport step sees it: its active flag and one exchange step.
//
// This build reads no chemistry coupling file (PQCRead refuses one), so the
// list stays empty in a run; an exchange step ends the run with a message.
#pragma once

#include <memory>
#include <vector>

class CPhreeqcCoupling
{
public:
    CPhreeqcCoupling() = default;
    virtual ~CPhreeqcCoupling() = default;
    CPhreeqcCoupling(const CPhreeqcCoupling&) = delete;
    CPhreeqcCoupling& operator=(const CPhreeqcCoupling&) = delete;

    // One equilibrium run over all nodes; the results go back into the node
    // concentrations.
    virtual void ExecuteReactionsPHREEQCNew();

    // The coupling takes part in the run.
    bool active = false;
};

// Only the first entry is used.
extern std::vector<std::unique_ptr<CPhreeqcCoupling>> phreeqc_couplings;

// The first coupling; null when there is none.
CPhreeqcCoupling* FirstPhreeqcCoupling();
