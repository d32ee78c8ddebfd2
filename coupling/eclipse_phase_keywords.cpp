/*
 * A fixed table of result keywords, searched by exact, case-sensitive phase name; the pointer
 * handed out refers to the table itself, so the caller must not free it.
 */
#include "coupling/eclipse_phase_keywords.h"

const EclipsePhaseKeywords kEclipsePhaseKeywords[3] = {
    {"WATER", {"FLOWATI+", "FLOWATJ+", "FLOWATK+"}, "PWAT", "WAT_DEN", "SWAT", "DENW"},
    {"OIL", {"FLOOILI+", "FLOOILJ+", "FLOOILK+"}, "POIL", "OIL_DEN", "SOIL", "DENO"},
    {"GAS", {"FLOGASI+", "FLOGASJ+", "FLOGASK+"}, "PGAS", "GAS_DEN", "SGAS", "DENG"},
};

const EclipsePhaseKeywords* FindPhaseKeywords(const std::string& phase)
{
    for (const EclipsePhaseKeywords& k : kEclipsePhaseKeywords)
        if (phase == k.phase) return &k;
    return nullptr;
}
