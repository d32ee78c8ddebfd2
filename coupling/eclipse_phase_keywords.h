// The result keywords of each phase of an ECLIPSE deck, in the order in
// which the phases stand in the deck's phase list.
#pragma once

#include <string>

struct EclipsePhaseKeywords
{
    const char* phase;     // "WATER", "OIL", "GAS"
    const char* flows[3];  // flow out through the I+, J+, K+ sides, per day
    const char* pressure;
    const char* density_e100;  // of black-oil decks
    const char* saturation;    // read with more than one phase
    const char* density_e300;  // of compositional decks
};

extern const EclipsePhaseKeywords kEclipsePhaseKeywords[3];

// The keywords of the phase; null for a phase the coupling does not know.
const EclipsePhaseKeywords* FindPhaseKeywords(const std::string& phase);
