// The kinetic configuration: binds the reactions, the settings and the blob
// classes read from the kinetic reaction file to the model, once, after the
// processes exist and before the first step. The driver runs KRConfig,
// ConfigureKinBlobs and CheckKinBlobs when the model has MASS_TRANSPORT
// processes.
#pragma once

#include <string>

namespace GEOLIB
{
class GEOObjects;
}

// With a settings object (a kinetic reaction file was read): checks that
// every species that a reaction names is the first primary variable of a
// MASS_TRANSPORT process (all missing ones are reported, then the run ends)
// and that every component whose phase volume the rates use has a transport
// phase of 0 to 3; resolves species names to component indices; sets the
// type flags, the counts, the bacteria and production tables and
// species_value_index; applies the isotope factor to the rate constants;
// warns about zero bio-phase and solid volume fractions; marks the nodes
// without reactions and the switched-off nodes of each reaction; computes
// node_foc; prepares the node deactivation and names the debug file.
// Without a mesh the run ends ("No mesh in KRConfig").
void KRConfig(const GEOLIB::GEOObjects& geo, const std::string& geo_name);

// Spreads the interfacial areas of every blob class onto the nodes of the
// first mesh: -1 (no value) everywhere, then each entry in order (POINT:
// the nearest node, POLYLINE and SURFACE: their nodes, DOMAIN: all), a later
// entry overwriting an earlier one.
void ConfigureKinBlobs(const GEOLIB::GEOObjects& geo, const std::string& geo_name);
