// The rates of the kinetic reactions at a node and their Jacobian.
#include "chemistry/kinetic_rates.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "chemistry/kinetic_blobs.h"
#include "chemistry/kinetic_reactions.h"
#include "chemistry/kinetic_settings.h"
#include "control/base/messages.h"
#include "materials/component_properties.h"
#include "processes/process.h"

namespace
{
// Computes dc/dt at a node and the matrix of its derivatives by walking the node's reactions type
// by type and adding their shares to the rows of the components they change. Both entry points get
// the node state through NodeState, which calls PrepareKineticNode when the node has changed; the
// first preparation also checks the reactions and marks which components need a phase volume or
// density. That state and its gradient work vector lie in one settings object, so evaluations must
// not run side by side. The two functions repeat the same formulas and cuts, and a change to one
// needs its match in the other.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Below these the bacteria, a biomass sum, a production coefficient and a
// derivative entry count as absent.
constexpr double kNoBacteria = 1e-40;
constexpr double kNoAmount = 1e-30;
// The concentration below which a Monod term takes its value at 0, and the
// smallest phase volume a rate may divide by.
constexpr double kSmall = 1e-20;

// The settings are the first entry of the list; an empty list or a null first entry ends the run
// with the caller's name in the message.
CKinReactData& Settings(const char* caller)
{
    if (kinetic_reaction_data.empty() || !kinetic_reaction_data.front())
        ExitWithError(std::string("Error in ") + caller + ": no kinetic settings");
    return *kinetic_reaction_data.front();
}

[[noreturn]] void ReactionInputError(const CKinReact& r, const std::string& text)
{
    ExitWithError("Error in the kinetic reactions: reaction " + r.name + ": " + text);
}

bool ValidComponent(int index, int n)
{
    return index >= 0 && index < n;
}

// Every index and parameter the rates read must exist.
void CheckReactionInputs(int n)
{
    // BindUses runs this before the indices are used, so that the rate loops can index without
    // tests of their own. The loops over terms also need number_monod and number_inhibit to be no
    // larger than their lists, which CKinReact::CheckConsistency brings about.
    for (const std::unique_ptr<CKinReact>& p : kinetic_reactions)
    {
        const CKinReact& r = *p;
        if (r.typeflag_monod)
        {
            if (!ValidComponent(r.bacteria_number, n))
                ReactionInputError(r, "a monod reaction needs its bacteria ($BACTERIANAME)");
            // The rate loops read ProductionStoch[i] for i = 0 to n - 1, so a shorter table would
            // be read past its end.
            if (static_cast<int>(r.ProductionStoch.size()) != n)
                ReactionInputError(r, "the production table does not cover the components");
            for (int j = 0; j < r.number_monod; ++j)
                if (!ValidComponent(r.monod_terms[j].species_number, n))
                    ReactionInputError(r, "Monod species " + r.monod_terms[j].species +
                                              " is no component");
            for (int j = 0; j < r.number_inhibit; ++j)
                if (!ValidComponent(r.inhibition_terms[j].species_number, n))
                    ReactionInputError(r, "inhibition species " + r.inhibition_terms[j].species +
                                              " is no component");
        }
        if (r.typeflag_exchange || r.typeflag_napldissolution)
            if (r.exSpecies.size() < 2 || !ValidComponent(r.exSpecies[0], n) ||
                !ValidComponent(r.exSpecies[1], n))
                ReactionInputError(r, "its two partners must be components");
        if (r.typeflag_exchange)
        {
            // ex_param holds k and Kd for a linear exchange, k and k_d for a langmuir one, and k,
            // Kf and the exponent p for a freundlich one, hence the third value.
            const std::size_t needed = r.typeflag_exchange_freundlich ? 3 : 2;
            if (r.ex_param.size() < needed)
                ReactionInputError(r, "sorption type " + r.sorption_type + " needs " +
                                          std::to_string(needed) +
                                          " values of $EXCHANGE_PARAMETERS");
            // The surface number indexes the fixed-size occupation array as well as ex_surface, so
            // it has to lie inside both before a rate is formed.
            if (r.typeflag_exchange_langmuir &&
                (r.exSurfaceID < 0 || r.exSurfaceID >= CKinReactData::kMaxSurfaces))
                ReactionInputError(r, "a langmuir exchange needs its surface (the third value "
                                      "of $EXCHANGE_PARAMETERS)");
        }
        if (r.typeflag_napldissolution)
        {
            if (r.blob_ID < 0 || r.blob_ID >= static_cast<int>(kinetic_blobs.size()))
                ReactionInputError(r, "blob class " + r.blob_name + " does not exist");
            const CompProperties* napl = ComponentOfIndex(r.exSpecies[0]);
            // Written as a negated comparison so that a NaN density is refused along with 0 and
            // negative ones.
            if (!napl || !(napl->molar_density.value > 0.0))
                ReactionInputError(r, "NAPL species " + r.exSpecies_names[0] +
                                          " needs a positive $MOLAR_DENSITY");
        }
    }
}

// Which components' phase volumes and densities the rates use.
void BindUses(KineticNodeState& s, int n)
{
    // The check comes first because the marks below are written at the reactions' own indices.
    CheckReactionInputs(n);
    s.uses_volume.assign(static_cast<std::size_t>(n), 0);
    s.uses_density.assign(static_cast<std::size_t>(n), 0);
    s.phase_volume.assign(static_cast<std::size_t>(n), 0.0);
    s.density.assign(static_cast<std::size_t>(n), 0.0);
    for (const std::unique_ptr<CKinReact>& p : kinetic_reactions)
    {
        const CKinReact& r = *p;
        if (r.typeflag_monod)
        {
            s.uses_volume[static_cast<std::size_t>(r.bacteria_number)] = 1;
            // The limit for a coefficient must stay the one by which the rate loops skip it. If
            // they let smaller coefficients through, they would divide by the volume of a
            // component that is not marked here.
            for (int i = 0; i < n; ++i)
                if (std::fabs(r.ProductionStoch[static_cast<std::size_t>(i)]) > kNoAmount)
                    s.uses_volume[static_cast<std::size_t>(i)] = 1;
        }
        if (r.typeflag_exchange || r.typeflag_napldissolution)
            for (int k = 0; k < 2; ++k)
                s.uses_volume[static_cast<std::size_t>(r.exSpecies[k])] = 1;
        // The density of the sorbed partner enters through the factor theta_S rho_S / theta_D; the
        // langmuir exchange is formed without a density and needs no mark.
        if (r.typeflag_exchange && (r.typeflag_exchange_linear || r.typeflag_exchange_freundlich))
            s.uses_density[static_cast<std::size_t>(r.exSpecies[0])] = 1;
    }
}

[[noreturn]] void ZeroVolumeError(double theta, int component, const CKinReact& r, long node,
                                  const char* caller)
{
    ExitWithError(std::string("Error in ") + caller + ": node " + std::to_string(node) +
                  ": reaction " + r.name + " divides by the volume fraction " + DoubleText(theta) +
                  " of the phase of component " + ComponentPropertyName(component));
}

// 1 / theta of the component's phase; a volume below 1e-20 ends the run.
inline double InverseVolume(const KineticNodeState& s, int component, const CKinReact& r,
                            long node, const char* caller)
{
    const double theta = s.phase_volume[static_cast<std::size_t>(component)];
    // The negated comparison also catches a NaN volume, which would pass a plain test for theta <
    // 1e-20.
    if (!(theta >= kSmall))
        ZeroVolumeError(theta, component, r, node, caller);
    return 1.0 / theta;
}

// Reaction data number the components from 0 while the vectors start at 1, so component 0 is c[1].
double Value(const OdeVector& c, int component)
{
    return c[component + 1];
}

// B: the sum of the bacteria when a bacteria capacity is set, else 0.
double BiomassSum(const CKinReactData& d, const OdeVector& c, int n)
{
    // Without a capacity the sum stays 0, and that 0 is what makes CapacityApplies leave the
    // factor out.
    double sum = 0.0;
    if (d.bacteria_capacity > kNoAmount)
        for (int i = 0; i < n; ++i)
            if (d.is_a_bacterium[static_cast<std::size_t>(i)])
                sum += Value(c, i);
    return sum;
}

// The capacity factor C / (B + C) applies.
bool CapacityApplies(const CKinReact& r, double biomass)
{
    // With C = 3 and B = 1 the factor is 3 / 4. The rate and the Jacobian both ask here, so they
    // agree on whether the factor is present.
    return biomass > kNoAmount && r.rateconstant > 0.0;
}

// (x / (K + x))^m for x > 0, ((x / 1000) / K)^m otherwise.
double MonodFactor(double x, double K, double m)
{
    // The second form meets the first at 0 and keeps clear of the pole of x / (K + x) at x = -K.
    // With K = 2 and m = 1, x = 2 gives 0.5 and x = -2 gives -0.001, so a negative concentration
    // yields a small factor of its own sign.
    const double base = x > 0.0 ? x / (K + x) : (x / 1000.0) / K;
    return m == 1.0 ? base : std::pow(base, m);
}

// A rate that would remove more of the sorbed or NAPL species than there is
// within the step removes exactly that.
double LimitRemoval(double r, double available, double dt)
{
    // With r = -5, 2 available and dt = 0.5 the step would take 2.5, so the rate becomes -4 and
    // takes exactly 2. A gain passes unchanged as long as the available amount is not negative,
    // and a step length of 0 turns the limit off.
    if (dt > 0.0 && -r * dt > available)
        return -available / dt;
    return r;
}

// The occupation of each Langmuir surface: the sorbed species of the
// reactions on it.
std::array<double, CKinReactData::kMaxSurfaces> LangmuirOccupation(const CKinReactData& d,
                                                                   const OdeVector& c, long node)
{
    std::array<double, CKinReactData::kMaxSurfaces> occupation{};
    if (d.number_langmuir > 0)
        ForEachReactionAt(node, &CKinReact::typeflag_exchange_langmuir, [&](const CKinReact& r) {
            // Two reactions on one surface with sorbed concentrations 0.2 and 0.3 give it the
            // occupation 0.5. The sum runs over reactions, not species, and the inner walk of the
            // Jacobian differentiates it in the same way.
            occupation[static_cast<std::size_t>(r.exSurfaceID)] += Value(c, r.exSpecies[0]);
        });
    return occupation;
}

// The inhibition concentration; that of "Fe3" scales with the porosity.
double InhibitionConcentration(const CKinRateTerm& term, long node)
{
    static const std::string iron = "Fe3";
    if (term.species != iron)
        return term.concentration;
    // A caller of MonodRate need not have gone through NodeState, so the node is compared here
    // again before its porosity is used.
    KineticNodeState& s = Settings("CKinReact::MonodRate").node_state;
    if (s.node != node)
        PrepareKineticNode(node);
    // PrepareKineticNode resets the porosity to -1 and the first Fe3 term at the node fetches it,
    // so nodes without such a term need no lookup and later terms reuse the value. A concentration
    // of 0.1 at porosity 0.25 becomes 0.4.
    if (s.porosity < 0.0)
    {
        s.porosity = CKinReact::GetPhaseVolumeAtNode(node, 1.0, 0);
        if (!(s.porosity >= kSmall))
            ExitWithError("Error in CKinReact::MonodRate: node " + std::to_string(node) +
                          ": the inhibition concentration of Fe3 divides by the porosity " +
                          DoubleText(s.porosity));
    }
    return term.concentration / s.porosity;
}

KineticNodeState& NodeState(CKinReactData& d, long node)
{
    if (d.node_state.node != node)
        PrepareKineticNode(node);
    return d.node_state;
}
}  // namespace

// Gives G before the production coefficients. biomass must be the BiomassSum of the same c, and
// current_node must be set beforehand because the Fe3 inhibition takes its porosity from there. A
// skip of 0 or more leaves out the Monod term of that index together with its threshold, as the
// Jacobian needs near x = 0; -1 gives the whole product. With k = 2, c_b = 0.1, no capacity factor
// and one first-order term at x = K, G is 0.1.
double CKinReact::MonodRate(const OdeVector& c, double biomass, int skip) const
{
    double rate = rateconstant * Value(c, bacteria_number);
    if (CapacityApplies(*this, biomass))
    {
        const double capacity = Settings("CKinReact::MonodRate").bacteria_capacity;
        rate *= capacity / (biomass + capacity);
    }
    for (int j = 0; j < number_monod; ++j)
    {
        if (j == skip)
            continue;
        const CKinRateTerm& term = monod_terms[static_cast<std::size_t>(j)];
        const double x = Value(c, term.species_number);
        if (typeflag_iso_fract == 1 && term.isotope_couple_number >= 0)
        {
            // (x / (K + x + c_P))^m with the isotope partner P.
            const double base = x > 0.0
                                    ? x / (term.concentration + x + Value(c, term.isotope_couple_number))
                                    : (x / 1000.0) / term.concentration;
            rate *= term.order == 1.0 ? base : std::pow(base, term.order);
            // An isotope term takes no threshold factor, since the loop goes on from here; the
            // Jacobian leaves the threshold out under the same condition.
            continue;
        }
        rate *= MonodFactor(x, term.concentration, term.order);
        if (term.threshhold)
            rate *= MonodFactor(x, term.threshhold_concentration, term.threshhold_order);
    }
    for (int j = 0; j < number_inhibit; ++j)
    {
        const CKinRateTerm& term = inhibition_terms[static_cast<std::size_t>(j)];
        const double x = Value(c, term.species_number);
        // K / (K + x) for x > 0.
        if (x > 0.0)
        {
            // At x <= 0 the factor stays 1, so a concentration that slips below 0 can neither
            // raise the rate nor reach the pole at x = -K.
            const double K = InhibitionConcentration(term, current_node);
            rate *= K / (K + x);
        }
    }
    return rate;
}

void PrepareKineticNode(long node)
{
    CKinReactData& d = Settings("PrepareKineticNode");
    KineticNodeState& s = d.node_state;
    const int n = static_cast<int>(component_properties.size());
    // The tables are empty before the first call, so the input checks and the marking run then and
    // not again while the number of components stays the same.
    if (static_cast<int>(s.uses_volume.size()) != n)
        BindUses(s, n);
    for (int i = 0; i < n; ++i)
    {
        const std::size_t k = static_cast<std::size_t>(i);
        // An unmarked component gets 0 without a lookup, and InverseVolume refuses that 0. A new
        // rate term that divides by another component's volume must therefore mark it in BindUses
        // first.
        s.phase_volume[k] = s.uses_volume[k] ? CKinReact::GetComponentPhaseVolume(i, node) : 0.0;
        s.density[k] = s.uses_density[k] ? CKinReact::GetComponentDensity(i, node) : 0.0;
    }
    s.porosity = -1.0;
    // Sized here so that the Jacobian can fill g[1] to g[n] without allocating.
    s.gradient.Resize(1, n);
    s.node = node;
}

void KineticDerivatives(double, const OdeVector& c, OdeVector& dcdt, int n, long node)
{
    const char* caller = "KineticDerivatives";
    CKinReactData& d = Settings(caller);
    const KineticNodeState& s = NodeState(d, node);
    // The reactions add to dcdt, so it has to start from 0, and a component that takes part in no
    // reaction keeps that 0.
    for (int i = 1; i <= n; ++i)
        dcdt[i] = 0.0;
    // The step length serves the removal limits; the rate laws themselves do not depend on it.
    const double dt = d.step_length;
    const double biomass = BiomassSum(d, c, n);

    // Monod reactions: G into the bacteria (when they grow) and, by the
    // production stoichiometry Y, Y_i G theta_b / theta_i into component i.
    ForEachReactionAt(node, &CKinReact::typeflag_monod, [&](CKinReact& r) {
        const int b = r.bacteria_number;
        // Leaves this reaction, not the function. The Jacobian makes the same cut, where it also
        // keeps G / c_b from dividing by 0.
        if (Value(c, b) <= kNoBacteria)
            return;
        r.current_node = static_cast<int>(node);
        const double G = r.MonodRate(c, biomass, -1);
        if (r.grow != 0)
            dcdt[b + 1] += G;
        // G counts per volume of the bacteria's phase, so G theta_b counts per volume of the node,
        // and dividing by theta_i brings it into the phase of component i. With G = 0.2, theta_b =
        // 0.1, Y = -0.5 and theta_i = 0.4 the component changes by -0.025.
        const double theta_b = s.phase_volume[static_cast<std::size_t>(b)];
        for (int i = 0; i < n; ++i)
        {
            const double Y = r.ProductionStoch[static_cast<std::size_t>(i)];
            if (std::fabs(Y) > kNoAmount)
                dcdt[i + 1] += Y * G * theta_b * InverseVolume(s, i, r, node, caller);
        }
    });

    // Exchange between the sorbed species S and the dissolved species D.
    const std::array<double, CKinReactData::kMaxSurfaces> occupation =
        LangmuirOccupation(d, c, node);
    ForEachReactionAt(node, &CKinReact::typeflag_exchange, [&](const CKinReact& r) {
        const int S = r.exSpecies[0], D = r.exSpecies[1];
        const double cS = Value(c, S), cD = Value(c, D);
        const double k = r.ex_param[0];
        const double rho_S = s.density[static_cast<std::size_t>(S)];
        // theta_S / theta_D: a rate in the phase of S in the phase of D.
        auto share = [&] {
            return s.phase_volume[static_cast<std::size_t>(S)] *
                   InverseVolume(s, D, r, node, caller);
        };
        if (r.typeflag_exchange_linear)
        {
            const double Kd = r.ex_param[1];
            if (std::fabs(Kd) < kEpsilon)
            {
                // r = k (c_D - c_S), in each species' own phase.
                const double rate = k * (cD - cS);
                // Multiplied by their own phase volumes the two changes are +rate and -rate, so
                // the exchange conserves the amount. No removal limit applies in this branch.
                dcdt[S + 1] += rate * InverseVolume(s, S, r, node, caller);
                dcdt[D + 1] -= rate * InverseVolume(s, D, r, node, caller);
            }
            else
            {
                // r = k (Kd' c_D - c_S), Kd' = Kd foc where the node has organic carbon.
                const double foc = d.node_foc[static_cast<std::size_t>(node)];
                // Kd = 10 with foc = 0.02 gives 0.2 at this node; a foc of 0 leaves Kd as it was
                // given.
                const double Kd_node = foc > kEpsilon ? Kd * foc : Kd;
                const double rate = LimitRemoval(k * (Kd_node * cD - cS), cS, dt);
                dcdt[S + 1] += rate;
                // The rate after the limit goes into both rows. With the unlimited rate here, a
                // cut step would give the dissolved species more than the sorbed one loses.
                dcdt[D + 1] -= rate * share() * rho_S;
            }
        }
        if (r.typeflag_exchange_freundlich)
        {
            // r = k (Kf q - c_S), q = c_D^p (its tangent at 1e-20 below it).
            const double Kf = r.ex_param[1], exponent = r.ex_param[2];
            // The tangent avoids a power of a negative number and, for p < 1, the infinite slope
            // at 0. At c_D = 1e-20 both forms give (1e-20)^p, so q has no jump. With p = 0.5 the
            // tangent runs from 5e-11 at c_D = 0 to 1e-10 at the joint.
            const double q = cD > kSmall ? std::pow(cD, exponent)
                                         : std::pow(kSmall, exponent) * (1.0 - exponent) +
                                               exponent * std::pow(kSmall, exponent - 1.0) * cD;
            const double rate = LimitRemoval(k * (Kf * q - cS), cS, dt);
            dcdt[S + 1] += rate;
            dcdt[D + 1] -= rate * share() * rho_S;
        }
        if (r.typeflag_exchange_langmuir)
        {
            // r = (Q - O_s) k c_D - k_d c_S on surface s.
            const std::size_t surface = static_cast<std::size_t>(r.exSurfaceID);
            // The bracket is the free part of the surface. With Q = 1, O_s = 0.4, k = 2, c_D =
            // 0.5, k_d = 0.1 and c_S = 0.4 the rate is 0.6 - 0.04 = 0.56; on a full surface the
            // desorption term remains.
            const double rate = LimitRemoval(
                (d.ex_surface[surface] - occupation[surface]) * k * cD - r.ex_param[1] * cS, cS,
                dt);
            dcdt[S + 1] += rate;
            dcdt[D + 1] -= rate * share();
        }
    });

    // NAPL dissolution: r = k A (Csat - c_D) from N into D.
    ForEachReactionAt(node, &CKinReact::typeflag_napldissolution, [&](const CKinReact& r) {
        const int N = r.exSpecies[0], D = r.exSpecies[1];
        const CKinBlob& blob = *kinetic_blobs[static_cast<std::size_t>(r.blob_ID)];
        const double a = blob.Masstransfer_k * blob.current_Interfacial_area;
        const double cN = Value(c, N);
        // A positive rate dissolves NAPL, a negative one, at c_D above Csat, forms it again. With
        // a = 0.2, Csat = 5 and c_D = 1 the rate is 0.8; for dt = 2 and c_N = 1 the limit below
        // cuts it to 0.5.
        double rate = a > 0.0 ? a * (r.current_Csat - Value(c, D)) : 0.0;
        // No more NAPL dissolves than there is.
        if (dt > 0.0 && rate * dt > cN)
            rate = cN / dt;
        // Dissolution needs NAPL to be present, but a negative rate builds it up and must pass
        // even at c_N = 0.
        if (rate < 0.0 || cN > kEpsilon)
        {
            dcdt[N + 1] -= rate;
            dcdt[D + 1] += rate * InverseVolume(s, D, r, node, caller);
        }
    });
}

void KineticJacobian(double, const OdeVector& c, OdeVector& dfdt, OdeMatrix& dfdc, int n,
                     long node)
{
    const char* caller = "KineticJacobian";
    CKinReactData& d = Settings(caller);
    KineticNodeState& s = NodeState(d, node);
    for (int i = 1; i <= n; ++i)
    {
        dfdt[i] = 0.0;
        for (int j = 1; j <= n; ++j)
            dfdc(i, j) = 0.0;
    }
    const double biomass = BiomassSum(d, c, n);
    OdeVector& g = s.gradient;

    // Monod reactions: g = dG/dc, into the bacteria's row and, through the
    // production stoichiometry, into the produced components' rows.
    ForEachReactionAt(node, &CKinReact::typeflag_monod, [&](CKinReact& r) {
        const int b = r.bacteria_number;
        const double cb = Value(c, b);
        if (cb <= kNoBacteria)
            return;
        r.current_node = static_cast<int>(node);
        // The whole product is formed once, and the entries of g follow from it by the rule that a
        // factor f(x) contributes G f'(x) / f(x). This is why an x near 0, where f vanishes, needs
        // a branch of its own.
        const double G = r.MonodRate(c, biomass, -1);
        for (int i = 1; i <= n; ++i)
            g[i] = 0.0;
        // The bacteria: G / c_b, with the capacity factor
        // G (I - c_b) / (I c_b) and -G / I for the other bacteria, I = C + B.
        if (CapacityApplies(r, biomass))
        {
            const double I = d.bacteria_capacity + biomass;
            for (int i = 0; i < n; ++i)
                if (i != b && d.is_a_bacterium[static_cast<std::size_t>(i)])
                    g[i + 1] = -G / I;
            g[b + 1] = G * (I - cb) / (I * cb);
        }
        else
            g[b + 1] = G / cb;
        for (int j = 0; j < r.number_monod; ++j)
        {
            const CKinRateTerm& term = r.monod_terms[static_cast<std::size_t>(j)];
            const int X = term.species_number;
            const double x = Value(c, X), K = term.concentration, m = term.order;
            // Dividing G by x would give 0 / 0 here. What is used instead is the exact slope at 0
            // of a first-order term with neither threshold nor isotope partner, since x / (K + x)
            // starts with the slope 1 / K.
            if (std::fabs(x) <= kSmall)
            {
                // The rate of the other factors over K.
                g[X + 1] += r.MonodRate(c, biomass, j) / K;
                continue;
            }
            const bool isotope = r.typeflag_iso_fract == 1 && term.isotope_couple_number >= 0;
            // Below 0 the factor is a plain power of x, so K and the 1000 cancel out of the
            // logarithmic derivative.
            if (x < 0.0)
            {
                // ((x / 1000) / K)^m: m G / x, for the threshold factor too.
                g[X + 1] += m * G / x;
                if (!isotope && term.threshhold)
                    g[X + 1] += term.threshhold_order * G / x;
                continue;
            }
            if (isotope)
            {
                // (x / Z)^m with Z = c_P + x + K.
                const int P = term.isotope_couple_number;
                const double cP = Value(c, P);
                const double Z = cP + x + K;
                // With x = 1, c_P = 2, K = 1, m = 1 and G = 0.2, Z is 4; the entry of X gains 0.15
                // and that of the partner loses 0.05, because more of the partner enlarges the
                // denominator alone.
                g[X + 1] += m * G * (cP + K) / (x * Z);
                g[P + 1] -= m * G / Z;
                continue;
            }
            // (x / (K + x))^m: m G K / (x (K + x)), the threshold alike.
            g[X + 1] += m * G * K / (x * (K + x));
            if (term.threshhold)
            {
                const double Kt = term.threshhold_concentration;
                // The threshold is a second factor in the same x, so by the product rule its share
                // is added to the entry the Monod factor has just made.
                g[X + 1] += term.threshhold_order * G * Kt / (x * (Kt + x));
            }
        }
        for (int j = 0; j < r.number_inhibit; ++j)
        {
            const CKinRateTerm& term = r.inhibition_terms[static_cast<std::size_t>(j)];
            const int X = term.species_number;
            const double x = Value(c, X);
            // K / (K + x): -G / (K + x); the factor is 1 below 0.
            if (x < -kSmall)
                continue;
            const double K = InhibitionConcentration(term, node);
            // The factor has a kink at 0; within 1e-20 of it the slope of the positive side, -G /
            // K, is taken.
            g[X + 1] -= x > 0.0 ? G / (K + x) : G / K;
        }
        // The bacteria's row takes g unscaled because G already counts in the bacteria's own
        // phase.
        if (r.grow != 0)
            for (int j = 1; j <= n; ++j)
                dfdc(b + 1, j) += g[j];
        const double theta_b = s.phase_volume[static_cast<std::size_t>(b)];
        for (int i = 0; i < n; ++i)
        {
            const double Y = r.ProductionStoch[static_cast<std::size_t>(i)];
            if (std::fabs(Y) <= kNoAmount)
                continue;
            const double factor = theta_b * Y * InverseVolume(s, i, r, node, caller);
            // The row needs i + 1 because i counts components from 0, while j already counts from
            // 1 as g does.
            for (int j = 1; j <= n; ++j)
                if (std::fabs(g[j]) > kNoAmount)
                    dfdc(i + 1, j) += factor * g[j];
        }
    });

    // Exchange.
    const std::array<double, CKinReactData::kMaxSurfaces> occupation =
        LangmuirOccupation(d, c, node);
    ForEachReactionAt(node, &CKinReact::typeflag_exchange, [&](const CKinReact& r) {
        // S and D are one-based here, unlike in KineticDerivatives, so that they index the matrix
        // directly; lookups in the zero-based node tables subtract 1.
        const int S = r.exSpecies[0] + 1, D = r.exSpecies[1] + 1;
        const double k = r.ex_param[0];
        const double rho_S = s.density[static_cast<std::size_t>(S - 1)];
        auto share = [&] {
            return s.phase_volume[static_cast<std::size_t>(S - 1)] *
                   InverseVolume(s, D - 1, r, node, caller);
        };
        if (r.typeflag_exchange_linear)
        {
            const double Kd = r.ex_param[1];
            if (std::fabs(Kd) < kEpsilon)
            {
                const double over_S = k * InverseVolume(s, S - 1, r, node, caller);
                const double over_D = k * InverseVolume(s, D - 1, r, node, caller);
                dfdc(S, S) -= over_S;
                dfdc(S, D) += over_S;
                dfdc(D, S) += over_D;
                dfdc(D, D) -= over_D;
            }
            else
            {
                const double foc = d.node_foc[static_cast<std::size_t>(node)];
                const double Kd_node = foc > kEpsilon ? Kd * foc : Kd;
                // dc_D/dt is -to_D times dc_S/dt, so the D row below is the S row times -to_D. A
                // new term in one row needs its counterpart in the other.
                const double to_D = share() * rho_S;
                dfdc(S, S) -= k;
                dfdc(S, D) += k * Kd_node;
                dfdc(D, S) += k * to_D;
                dfdc(D, D) -= k * Kd_node * to_D;
            }
        }
        if (r.typeflag_exchange_langmuir)
        {
            const std::size_t surface = static_cast<std::size_t>(r.exSurfaceID);
            const double k_d = r.ex_param[1];
            const double to_D = share();
            // The slope in c_D at fixed occupation: with Q = 1, O_s = 0.4 and k = 2 it is 1.2. How
            // the occupation itself varies is added by the walk below.
            const double a = (d.ex_surface[surface] - occupation[surface]) * k;
            const double cD = c[D];
            dfdc(S, S) -= k_d;
            dfdc(D, S) += k_d * to_D;
            dfdc(S, D) += a;
            dfdc(D, D) -= a * to_D;
            // The occupation of the surface: every sorbed species on it.
            ForEachReactionAt(node, &CKinReact::typeflag_exchange_langmuir,
                              [&](const CKinReact& q) {
                                  // The walk meets r itself as well, so its own sorbed species
                                  // gets -k c_D on top of the -k_d above. The constant k is that
                                  // of r, whose rate is being differentiated, not that of q.
                                  if (q.exSurfaceID != r.exSurfaceID)
                                      return;
                                  const int S_other = q.exSpecies[0] + 1;
                                  dfdc(S, S_other) -= cD * k;
                                  dfdc(D, S_other) += k * cD * to_D;
                              });
        }
        if (r.typeflag_exchange_freundlich)
        {
            const double Kf = r.ex_param[1], exponent = r.ex_param[2];
            // Holding x at 1e-20 gives the constant slope of the tangent that KineticDerivatives
            // uses there; for p < 1 the power would otherwise grow without bound as c_D falls to
            // 0.
            const double x = c[D] > kSmall ? c[D] : kSmall;
            const double slope = std::pow(x, exponent - 1.0) * Kf * k * exponent;
            const double to_D = share() * rho_S;
            dfdc(S, S) -= k;
            dfdc(D, S) += k * to_D;
            dfdc(S, D) += slope;
            dfdc(D, D) -= slope * to_D;
        }
    });

    // NAPL dissolution.
    ForEachReactionAt(node, &CKinReact::typeflag_napldissolution, [&](const CKinReact& r) {
        const int N = r.exSpecies[0] + 1, D = r.exSpecies[1] + 1;
        const CKinBlob& blob = *kinetic_blobs[static_cast<std::size_t>(r.blob_ID)];
        const double a = blob.current_Interfacial_area * blob.Masstransfer_k;
        // With a > 0, c_D above Csat is the case rate < 0 of KineticDerivatives, so a reaction
        // that is idle there for lack of NAPL leaves no entries here.
        if (a > 0.0 && (c[D] > r.current_Csat || c[N] > kEpsilon))
        {
            // The uncut rate depends on c_D and not on c_N, so column N stays empty; dc_N/dt = -a
            // (Csat - c_D) has the slope +a in c_D.
            dfdc(N, D) += a;
            dfdc(D, D) -= a * InverseVolume(s, D - 1, r, node, caller);
        }
    });
}
