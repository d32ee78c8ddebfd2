// The "#REACTION" block of the kinetic reaction file (read as every block
// of the file is, kinetic_block.h), the equation parser and the consistency
// check.
#include "chemistry/kinetic_reactions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "chemistry/kinetic_block.h"
#include "chemistry/kinetic_blobs.h"
#include "chemistry/kinetic_geometry.h"
#include "chemistry/kinetic_settings.h"
#include "control/base/messages.h"

// Holds the list of kinetic reactions and reads a reaction from its block, where a table leads
// from the keyword to the reader that stores its values. Two orders within a block matter:
// $MONODTERMS before $THRESHHOLDTERMS, as a threshold attaches to a term already read, and
// $SORPTION_TYPE before $EXCHANGE_PARAMETERS, as the type decides how many values are taken.
// ParseEquation splits the equation into partners and signed coefficients. CheckConsistency
// belongs after the reading: it reports bad input and trims the term counts to the lists, which
// the rate loops rely on.
std::vector<std::unique_ptr<CKinReact>> kinetic_reactions;

// The list owns its reactions, so clearing it destroys them and leaves pointers and references to
// them dangling.
void KRCClearReactions()
{
    kinetic_reactions.clear();
}

bool HasNAPLDissolution()
{
    // Compares the type as it was read, so the answer does not depend on typeflag_napldissolution
    // being set.
    for (const std::unique_ptr<CKinReact>& reaction : kinetic_reactions)
        if (reaction->type == "NAPLdissolution")
            return true;
    return false;
}

namespace
{
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

using ReactionBlock = KineticBlock<CKinReact>;

void ReadEquation(ReactionBlock& b, BlockScan& scan)
{
    std::string data;
    if (scan.CommentFreeDataLine(data))
        b.object.ParseEquation(data);
}

void ReadRateConstant(ReactionBlock& b, BlockScan& scan)
{
    ReadKineticValues(scan, b.object.rateconstant, b.object.rateorder);
}

// One term per line: species, concentration, order. A line that leaves the
// concentration or the order unread is passed over with the message; the
// count ends as the number of terms kept.
template <std::vector<CKinRateTerm> CKinReact::*Terms, int CKinReact::*Count>
void ReadTerms(ReactionBlock& b, BlockScan& scan, const char* message)
{
    std::string data;
    while (scan.CommentFreeDataLine(data))
    {
        CKinRateTerm term;
        // The count goes up before the line is read and down again if the line is refused, so it
        // keeps step with the list. Of three lines whose second lacks its order, two terms are
        // kept and the count rises by 2.
        ++(b.object.*Count);
        scan.Values(data).ReadAll(term.species, term.concentration, term.order);
        if (term.order == CKinRateTerm::kUnreadOrder ||
            term.concentration == CKinRateTerm::kUnreadConcentration)
        {
            MsgLine(message);
            --(b.object.*Count);
            continue;
        }
        (b.object.*Terms).push_back(term);
    }
}

void ReadMonodTerms(ReactionBlock& b, BlockScan& scan)
{
    ReadTerms<&CKinReact::monod_terms, &CKinReact::number_monod>(
        b, scan, " ERROR reading Monod Terms  - skipping");
}

void ReadInhibitionTerms(ReactionBlock& b, BlockScan& scan)
{
    ReadTerms<&CKinReact::inhibition_terms, &CKinReact::number_inhibit>(
        b, scan, " ERROR reading Inhibition Terms  - skipping");
}

void ReadProductionTerms(ReactionBlock& b, BlockScan& scan)
{
    ReadTerms<&CKinReact::production_terms, &CKinReact::number_production>(
        b, scan, " ERROR reading Production Terms  - skipping");
}

// Threshold lines: species, concentration, order, given to the first of
// the Monod terms read so far that has the species.
void ReadThresholds(ReactionBlock& b, BlockScan& scan)
{
    CKinReact& r = b.object;
    std::string data;
    while (scan.CommentFreeDataLine(data))
    {
        std::string species;
        double concentration = CKinRateTerm::kUnreadConcentration;
        double order = CKinRateTerm::kUnreadOrder;
        scan.Values(data).ReadAll(species, concentration, order);
        if (order == CKinRateTerm::kUnreadOrder ||
            concentration == CKinRateTerm::kUnreadConcentration)
        {
            MsgLine(" ERROR reading Threshhold Terms  - skipping");
            continue;
        }
        // Bounded by both the count and the list, and a negative count is taken as 0 before the
        // conversion to an unsigned size, which would make it huge.
        const std::size_t monod =
            std::min(r.monod_terms.size(), static_cast<std::size_t>(std::max(r.number_monod, 0)));
        bool matched = false;
        // Stops at the first match. With terms A, B, A a threshold for A goes to the first A; a
        // second line for A overwrites that threshold and does not move on to the third term.
        for (std::size_t i = 0; i < monod && !matched; ++i)
        {
            CKinRateTerm& term = r.monod_terms[i];
            if (term.species != species)
                continue;
            term.threshhold = true;
            term.threshhold_concentration = concentration;
            term.threshhold_order = order;
            matched = true;
        }
        if (!matched)
            std::cout << " WARNING: no matching MONOD SPECIES found in reaction " << r.name
                      << " for THRESHHOLD TERM SPECIES " << species << std::endl;
    }
}

// Species and coefficient per line, kept as they are.
void ReadProductionStoich(ReactionBlock& b, BlockScan& scan)
{
    std::string data;
    while (scan.CommentFreeDataLine(data))
    {
        CKinRateTerm term;
        // The stoichiometric coefficient is kept in the concentration field of the term, and the
        // order is not read.
        scan.Values(data).ReadAll(term.species, term.concentration);
        b.object.production_stoch_terms.push_back(term);
    }
}

void ReadIsotopeFractionation(ReactionBlock& b, BlockScan& scan)
{
    CKinReact& r = b.object;
    ReadKineticValues(scan, r.isotope_light, r.isotope_heavy, r.fractionation_factor);
    // The keyword itself makes the reaction a fractionation reaction; no $TYPE entry is needed for
    // the subtype.
    r.subtype = "isotope_fractionation";
    ++r.number_isotope_couples;
}

// Two numbers, then by the sorption type given so far the surface of a
// langmuir exchange or the third number of a freundlich exchange (a
// missing number is 0).
void ReadExchangeParameters(ReactionBlock& b, BlockScan& scan)
{
    CKinReact& r = b.object;
    std::string data;
    if (!scan.CommentFreeDataLine(data))
        return;
    LineValues values = scan.Values(data);
    // Both numbers are stored even when the line is short, so ex_param grows by at least two
    // entries; the count in read tells whether they were really given.
    double first = 0.0, second = 0.0;
    int read = values.ReadAll(first, second);
    r.ex_param.push_back(first);
    r.ex_param.push_back(second);
    int wanted = 2;
    if (r.sorption_type == "langmuir")
    {
        ++wanted;
        // The value is counted inside the condition, before its range is tested, so a surface out
        // of range fails for its number and is not counted as missing.
        if (values.Read(r.exSurfaceID) && ++read &&
            (r.exSurfaceID < 0 || r.exSurfaceID >= CKinReactData::kMaxSurfaces))
            scan.Fail("surface " + std::to_string(r.exSurfaceID) +
                      " does not exist; the surfaces are 0 to " +
                      std::to_string(CKinReactData::kMaxSurfaces - 1));
    }
    else if (r.sorption_type == "freundlich")
    {
        ++wanted;
        double third = 0.0;
        read += values.Read(third) ? 1 : 0;
        // The freundlich line "0.5 2 0.8" leaves 0.5, 2 and 0.8 in ex_param, which the rates use
        // as k, Kf and the exponent. The line "0.5 2" stores 0 as the third value and then fails
        // below with 2 of 3 given.
        r.ex_param.push_back(third);
    }
    // The type is judged as it stands at this moment. If $SORPTION_TYPE freundlich follows later,
    // wanted is still 2, the third number stays unread and the warning points to the order of the
    // keywords.
    if (read < wanted)
        scan.Fail(std::to_string(wanted) + " values needed for sorption type " + r.sorption_type +
                  ", " + std::to_string(read) + " given");
    else if (!values.AtEnd())
        scan.Warn("the values after the first " + std::to_string(wanted) +
                  " are not read: sorption type " + r.sorption_type +
                  " (a $SORPTION_TYPE after this keyword comes too late)");
}

void ReadNaplProperties(ReactionBlock& b, BlockScan& scan)
{
    ReadKineticValues(scan, b.object.blob_name, b.object.Csat_pure, b.object.Density_NAPL);
}

// Geometry type and name per line; a point or polyline must exist.
void ReadSwitchOffGeometry(ReactionBlock& b, BlockScan& scan)
{
    CKinReact& r = b.object;
    ReadKineticGeometryList(
        scan, b.geo, b.geo_name,
        [](const std::string&, const std::string&) -> std::string {
            return "error in CKinReact::Read: point name not found!";
        },
        [](const std::string&, const std::string&) -> std::string {
            return "error in CKinReact::Read: polyline name not found!";
        },
        r.switch_off_geo_type, r.switch_off_geo_name, r.switch_off_geo_index);
}

// Tested in this order.
const KeywordTable<ReactionBlock> kReactionTable{{
    {"$NAME", ReadKineticMember<CKinReact, &CKinReact::name>},
    {"$TYPE", ReadKineticMember<CKinReact, &CKinReact::type>},
    {"$BACTERIANAME", ReadKineticMember<CKinReact, &CKinReact::bacteria_name>},
    {"$EQUATION", ReadEquation},
    {"$RATECONSTANT", ReadRateConstant},
    {"$GROWTH", ReadKineticMember<CKinReact, &CKinReact::grow>},
    {"$MONODTERMS", ReadMonodTerms},
    {"$THRESHHOLDTERMS", ReadThresholds},
    {"$INHIBITIONTERMS", ReadInhibitionTerms},
    {"$PRODUCTIONTERMS", ReadProductionTerms},
    {"$PRODUCTIONSTOCH", ReadProductionStoich},
    {"$ISOTOPE_FRACTIONATION", ReadIsotopeFractionation},
    {"$EXCHANGE_PARAMETERS", ReadExchangeParameters},
    {"$SORPTION_TYPE", ReadKineticMember<CKinReact, &CKinReact::sorption_type>},
    {"$NAPL_PROPERTIES", ReadNaplProperties},
    {"$SWITCH_OFF_GEOMETRY", ReadSwitchOffGeometry},
}};
}  // namespace

KeywordFile::Position CKinReact::Read(KeywordFile& file, const GEOLIB::GEOObjects& geo,
                                      const std::string& geo_name)
{
    return ScanKineticBlock(*this, file, geo, geo_name, kReactionTable);
}

// Fills reactionpartner and stoichiometric_coefficients in parallel, negative on the left and
// positive on the right. "2 A + B = 3 C" gives A, B, C with -2, -1, 3 and number_reactionpartner =
// 3. Both lists are cleared first, so a second $EQUATION replaces the first.
void CKinReact::ParseEquation(const std::string& line)
{
    stoichiometric_coefficients.clear();
    reactionpartner.clear();

    // The text before the comment with tabs as blanks, every run of blanks
    // one blank, no leading or trailing blank.
    std::string text;
    for (char c : StripComment(line))
    {
        if (c == '\t')
            c = ' ';
        // Single blanks matter because the separators are searched with exactly one blank on
        // either side, and a term is split at its first blank.
        if (c == ' ' && (text.empty() || text.back() == ' '))
            continue;
        text.push_back(c);
    }
    if (!text.empty() && text.back() == ' ')
        text.pop_back();

    const std::size_t equal_sign = text.find(" = ");
    // The parser goes on after the message; with no equal sign the terms count as products and get
    // positive coefficients.
    if (equal_sign == std::string::npos)
        MsgLine(" Error in keyword REACTION");

    // Starts at 2 for the two sides of the equal sign and adds one for each plus. A " - " also
    // separates terms but is not counted, so "A - B = C" yields three partners against a count of
    // 2 and is reported below.
    number_reactionpartner = 2;
    for (std::size_t at = text.find(" + "); at != std::string::npos; at = text.find(" + ", at + 3))
        ++number_reactionpartner;

    // Terms run to the nearest separator; a term that ends at or before the
    // " = " is on the left (negative coefficient).
    std::size_t start = 0;
    for (;;)
    {
        // npos is the largest value of its type, so a separator that does not occur loses against
        // one that does; if none is left, end stays npos and this is the last term.
        std::size_t end = std::string::npos;
        for (const char* separator : {" + ", " - ", " = "})
            end = std::min(end, text.find(separator, start));
        const std::string term = text.substr(start, end == std::string::npos ? end : end - start);
        const double sign =
            equal_sign != std::string::npos && (end != std::string::npos && end <= equal_sign)
                ? -1.0
                : 1.0;
        double coefficient = 1.0;
        std::string species = term;
        // A term without a blank is a bare species with coefficient 1. Otherwise the text before
        // the first blank is the number and the rest is the species, further blanks included.
        const std::size_t blank = term.find(' ');
        if (blank != std::string::npos)
        {
            const std::string number = term.substr(0, blank);
            species = term.substr(blank + 1);
            // The number that the text begins with; 0 for none.
            coefficient = std::strtod(number.c_str(), nullptr);
            if (!std::isfinite(coefficient))
                coefficient = 0.0;
            double whole = 0.0;
            // strtod accepts a number followed by other text, so "2x A" counts as 2 A. The second,
            // stricter parse is there to bring up the warning; the coefficient stays the one found
            // above.
            if (!ParseDouble(number, whole) || !std::isfinite(whole))
            {
                std::cout << " Warning: the coefficient \"" << number << "\" of " << species
                          << " in the equation \"" << text << "\" is not a number; it is taken as "
                          << coefficient << std::endl;
            }
        }
        stoichiometric_coefficients.push_back(sign * coefficient);
        reactionpartner.push_back(species);
        if (end == std::string::npos)
            break;
        // The three separators are each three characters long, so this lands on the first
        // character of the next term.
        start = end + 3;
    }
    // Only a message here; CheckConsistency repeats the comparison and rejects the reaction.
    if (static_cast<int>(reactionpartner.size()) != number_reactionpartner)
        std::cout << "Error: Parser for kinetic equations found varying number of reaction partners"
                  << std::endl;
}

// Returns 1 for a usable reaction and 0 otherwise. The tests do not stop at the first failure, so
// one run shows the user the faults together. It also changes the reaction by lowering its term
// counts.
int CKinReact::CheckConsistency()
{
    int ok = 1;
    // Asked of monod reactions alone because their rate starts from rateconstant, whereas the
    // exchange rates use ex_param and the NAPL rate uses the blob's values.
    if (std::fabs(rateconstant) < kEpsilon && type == "monod")
    {
        std::cout << " Rateconstant is zero" << std::endl;
        ok = 0;
    }
    if (static_cast<int>(reactionpartner.size()) != number_reactionpartner)
    {
        std::cout << " Not enough reaction partners" << std::endl;
        for (const std::string& partner : reactionpartner)
            std::cout << partner << "  ";
        std::cout << std::endl;
        ok = 0;
    }
    if (stoichiometric_coefficients.size() != reactionpartner.size())
    {
        std::cout << " Not enough stochieometric coefficients for reaction partners" << std::endl;
        for (double coefficient : stoichiometric_coefficients)
            std::cout << coefficient << "  ";
        std::cout << std::endl;
        ok = 0;
    }
    if (type != "monod" && type != "exchange" && type != "NAPLdissolution")
    {
        std::cout << "Unknown reaction type" << std::endl;
        ok = 0;
    }
    // The rate loops run to these counts and index the lists without a test, so a count above the
    // list size would read past the end. A count below it is kept.
    number_monod = std::min(number_monod, static_cast<int>(monod_terms.size()));
    number_inhibit = std::min(number_inhibit, static_cast<int>(inhibition_terms.size()));
    number_production = std::min(number_production, static_cast<int>(production_terms.size()));
    // K is a divisor in the Monod factor at x <= 0 and in its derivative near 0, so 0 is refused
    // along with negative values.
    for (const CKinRateTerm& term : monod_terms)
        if (term.concentration < kEpsilon)
        {
            std::cout << " Monod Concentration of reaction " << name << " smaller than 0.0  "
                      << std::endl;
            ok = 0;
        }
    // K / (K + x) would be 0 at K = 0 for a positive x however small, and the Jacobian divides by
    // K at x = 0.
    for (const CKinRateTerm& term : inhibition_terms)
        if (term.concentration < kEpsilon)
        {
            std::cout << " Inhibition Concentration of reaction " << name << " smaller than 0.0  "
                      << std::endl;
            ok = 0;
        }
    if (type == "NAPLdissolution")
    {
        // A negative index means that no blob class has the name; the NAPL rate needs the class
        // for its transfer coefficient and interfacial area.
        if (FindKinBlob(blob_name) < 0)
        {
            std::cout << " Blob_Name " << blob_name << " defined in Reaction " << name
                      << " does not exist " << std::endl;
            ok = 0;
        }
        // A solubility of 0 is accepted, and so is a negative rounding error of up to about 2e-16;
        // the density below must be truly positive.
        if (Csat_pure < -kEpsilon)
        {
            std::cout << " Invalid maximum solubility Csat_pure: " << Csat_pure << " in Reaction "
                      << name << std::endl;
            ok = 0;
        }
        if (Density_NAPL < kEpsilon)
        {
            std::cout << " Invalid NAPL density Density_NAPL: " << Density_NAPL << " in Reaction "
                      << name << std::endl;
            ok = 0;
        }
    }
    return ok;
}
