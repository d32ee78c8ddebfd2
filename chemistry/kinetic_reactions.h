// The kinetic (bio)reactions of a model: the reaction records, their rate
// terms, the reader of one "#REACTION" block, the equation parser and the
// consistency check.
//
// Three reaction types exist: "monod" (microbially mediated degradation with
// Monod, inhibition and production terms, optional thresholds and isotope
// fractionation), "exchange" (sorption of a species: "linear", "langmuir",
// "freundlich") and "NAPLdissolution" (a non-aqueous phase dissolving into
// water, tied to a blob class). A reaction of type "NULL" is a placeholder
// that the reaction database replaces (kinetic_file.h).
//
// What the file gives stays as read. The kinetic configuration
// (kinetic_config.h) fills the fields marked "configuration": component
// indices, type flags, the production table and the switched-off nodes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/base/keyword_file.h"
#include "solvers/index_range.h"

namespace GEOLIB
{
class GEOObjects;
}

// One term of a rate law (a Monod, inhibition or production term, or one
// entry of the production stoichiometry). The defaults -1.0e9 and -99.0
// mark values that a term line did not give.
struct CKinRateTerm
{
    static constexpr double kUnreadConcentration = -1.0e9;
    static constexpr double kUnreadOrder = -99.0;

    std::string species = "blubb";
    int species_number = -1;  // component index (configuration)
    // Half-saturation, inhibition or production concentration; the
    // stoichiometric coefficient of a production-stoichiometry entry.
    double concentration = kUnreadConcentration;
    double order = kUnreadOrder;
    // Component index of the isotope partner of species (configuration).
    int isotope_couple_number = -1;
    // A threshold line named this Monod species.
    bool threshhold = false;
    double threshhold_concentration = kUnreadConcentration;
    double threshhold_order = kUnreadOrder;
};

class CKinReact
{
public:
    CKinReact() = default;

    // Reads one "#REACTION" block from the line after its mark up to the
    // line that ends it (one holding '#', or the end of the file) and
    // returns where the file loop goes on. Points and polylines of
    // $SWITCH_OFF_GEOMETRY are looked up among the geometry stored under
    // geo_name; one that is not there ends the run.
    KeywordFile::Position Read(KeywordFile& file, const GEOLIB::GEOObjects& geo,
                               const std::string& geo_name);

    // Splits "2 A + B = C" into the partners A, B, C with the signed
    // coefficients -2, -1, +1 (negative left of " = "). Terms are separated
    // by " + ", " - " or " = " with their blanks; a term is "coefficient
    // name" or a name alone (coefficient 1). number_reactionpartner counts
    // the " + " separators plus 2, so a " - " always leaves the counts
    // unequal (and the reaction fails CheckConsistency).
    void ParseEquation(const std::string& line);

    // 1 when the reaction can be used, 0 otherwise, with the reasons on
    // standard output; lowers the term counts to the lengths of their lists.
    int CheckConsistency();

    // The echo record (kinetic_echo.cpp).
    void WriteEcho(std::ostream& os) const;

    // --- Rates at a node (kinetic_rates.cpp) ---
    // The rate of a monod reaction in the phase of its bacteria at
    // current_node: c the concentrations (1..n), biomass the sum of the
    // bacteria for the capacity factor, skip the position of a Monod term
    // left out (-1: none).
    double MonodRate(const OdeVector& c, double biomass, int skip) const;
    // Whether the reaction takes part at the node (not switched off there).
    bool ActiveAt(long node) const
    {
        return switched_off_node.empty() ||
               !switched_off_node[static_cast<std::size_t>(node)];
    }

    // --- Phase volumes, densities and velocities at a node
    // (kinetic_phase_volumes.cpp) ---
    // Volume fraction of a phase at a node of the first mesh: the
    // inverse-centroid-distance mean of the element values, each element
    // with the medium of its material group. Phases: 0 water (porosity with
    // time weight theta), 1 solid ($VOL_MAT), 2 bio-phase ($VOL_BIO), 3 a
    // phase of volume fraction 1. A node at an element's centroid takes that
    // element's value; a node without elements gives 0.
    static double GetPhaseVolumeAtNode(long node, double theta, int phase);
    // The volume fraction of the component's transport phase: in water the
    // porosity times the water saturation of the first flow process.
    static double GetComponentPhaseVolume(int component, long node);
    // The density of the component's phase: the first fluid's in water, the
    // first solid's in the solid phase, 0 in any other phase.
    static double GetComponentDensity(int component, long node);
    // The length of the mean pore-water velocity at the node: the element
    // velocities of the TWO_PHASE_FLOW process (else the first flow process)
    // over each element's porosity, averaged as the phase volumes, over the
    // water saturation.
    static double GetPoreVelocityAtNode(long node);

    // --- From the #REACTION block ---
    std::string name = "NULL";
    // "monod", "exchange", "NAPLdissolution"; "NULL": the database gives it.
    std::string type = "NULL";
    int number_reactionpartner = 0;
    std::vector<std::string> reactionpartner;  // in equation order
    // Negative on the left of the equation, positive on the right.
    std::vector<double> stoichiometric_coefficients;
    // For a monod reaction with isotope fractionation the configuration
    // multiplies it by 1 + fractionation_factor / 1000.
    double rateconstant = 0.0;
    double rateorder = 0.0;
    int number_monod = 0;
    int number_inhibit = 0;
    int number_production = 0;
    int number_isotope_couples = 0;  // $ISOTOPE_FRACTIONATION keywords read
    std::vector<CKinRateTerm> monod_terms;  // a term may carry a threshold
    std::vector<CKinRateTerm> inhibition_terms;
    std::vector<CKinRateTerm> production_terms;
    int grow = -1;  // $GROWTH
    std::string bacteria_name = "NULL";
    int bacteria_number = -1;  // component index (configuration)
    // One entry per component: the production coefficient (configuration).
    std::vector<double> ProductionStoch;
    // $PRODUCTIONSTOCH: the species and, in concentration, the coefficient.
    std::vector<CKinRateTerm> production_stoch_terms;
    std::string isotope_light;
    std::string isotope_heavy;
    std::string subtype = "NULL";  // "isotope_fractionation"
    double fractionation_factor = 0.0;  // per mil
    // $SWITCH_OFF_GEOMETRY entries; the index is that of a point or a
    // polyline, -1 for other types.
    std::vector<std::string> switch_off_geo_name;
    std::vector<long> switch_off_geo_index;
    std::vector<std::string> switch_off_geo_type;
    // One flag per mesh node, true where this reaction is switched off; empty
    // without switch-off geometry (active everywhere) (configuration).
    std::vector<bool> switched_off_node;
    // The partners of an exchange or NAPL dissolution reaction and their
    // component indices: the sorbed or NAPL species first, the dissolved one
    // second (configuration).
    std::vector<std::string> exSpecies_names;
    std::vector<int> exSpecies;
    std::vector<double> ex_param;  // $EXCHANGE_PARAMETERS
    int exSurfaceID = -1;  // exchange surface (0 to 2) of a langmuir exchange
    std::string sorption_type = "NULL";  // "linear", "langmuir", "freundlich"
    std::string blob_name = "NULL";  // $NAPL_PROPERTIES
    int blob_ID = -1;  // position of the blob class in kinetic_blobs (configuration)
    double Csat_pure = 0.0;  // solubility of the pure NAPL component
    double current_Csat = 0.0;  // saturation concentration at the node (kinetic step)
    double Density_NAPL = 0.0;
    // 1 when the reaction is of that type, sorption type or subtype
    // (configuration).
    int typeflag_monod = 0;
    int typeflag_exchange = 0;
    int typeflag_exchange_linear = 0;
    int typeflag_exchange_langmuir = 0;
    int typeflag_exchange_freundlich = 0;
    int typeflag_napldissolution = 0;
    int typeflag_iso_fract = 0;
    int current_node = -1;  // node of the rate being evaluated (kinetic step)
};

// The reactions of the run in file order (after the database lookup and the
// consistency check).
extern std::vector<std::unique_ptr<CKinReact>> kinetic_reactions;

// Calls f(reaction) for every reaction of the type flag (typeflag_monod,
// typeflag_exchange, ...) that takes part at the node, in list order.
template <typename F>
void ForEachReactionAt(long node, int CKinReact::*type, F f)
{
    for (const std::unique_ptr<CKinReact>& r : kinetic_reactions)
        if ((*r).*type && r->ActiveAt(node))
            f(*r);
}

// Destroys every reaction and empties the list.
void KRCClearReactions();

// Some reaction has the type "NAPLdissolution" (exactly, case-sensitive).
bool HasNAPLDissolution();
