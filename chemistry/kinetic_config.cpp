/*
 * Turns the kinetic reactions, blob classes and settings read from file into the index-based
 * tables that a rate calculation can use per node. KRConfig first checks the named species, then
 * resolves names to component indices and sets type flags. The phase checks, the counts and the
 * isotope scaling depend on those results. Node data follow from the first mesh: switched-off
 * nodes, averaged organic carbon and, if deactivation is on, neighbour lists. ConfigureKinBlobs
 * separately spreads interfacial areas over the nodes, and CheckKinBlobs must come after it.
 * KRConfig appends to lists, adds to counters and multiplies rate constants in place, so it
 * expects freshly read objects and a single call.
 */
#include "chemistry/kinetic_config.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <vector>

#include "chemistry/kinetic_blobs.h"
#include "chemistry/kinetic_geometry.h"
#include "chemistry/kinetic_reactions.h"
#include "chemistry/kinetic_settings.h"
#include "control/base/messages.h"
#include "control/program_entry.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"

namespace
{
// Volume fractions below this count as zero in the warnings, which spares an exact comparison of
// doubles.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The component index of a species name; -1 when no component has it.
int ComponentIndex(const std::string& name)
{
    // A lookup with find leaves the map as it is for an unknown name, where operator[] would add
    // an entry for it.
    const auto it = component_indices.find(name);
    return it == component_indices.end() ? -1 : it->second;
}

// Whether a MASS_TRANSPORT process has the species as its first variable;
// otherwise the warning " Warning: Component <name><reason>".
bool HasTransportProcess(const std::string& name, const char* reason)
{
    if (FindProcessByTypeNameAndFirstVariable("MASS_TRANSPORT", name))
        return true;
    std::cout << " Warning: Component " << name << reason << std::endl;
    return false;
}

// Every species a reaction names must be transported; all missing ones are
// reported before the run ends.
void CheckSpecies()
{
    bool complete = true;
    auto check = [&complete](const std::string& name, const char* reason) {
        // The call stands before the && so that it runs even when a species is already missing. In
        // the other order the short circuit would silence every warning after the first.
        complete = HasTransportProcess(name, reason) && complete;
    };
    for (const std::unique_ptr<CKinReact>& r : kinetic_reactions)
    {
        // The text "NULL" stands for a reaction without biomass, so it is not looked up as a
        // species.
        if (r->bacteria_name != "NULL")
            check(r->bacteria_name,
                  " specified in KinReact as biomass but not given as transport process ");
        // The loop is bounded by the count and by the list length, since the two are separate
        // members. A count of 3 with 2 stored terms checks 2 species and does not read past the
        // end.
        for (int i = 0; i < r->number_monod && i < static_cast<int>(r->monod_terms.size()); ++i)
            check(r->monod_terms[i].species,
                  " specified in KinReact as monod species but not given as transport process ");
        for (int i = 0;
             i < r->number_inhibit && i < static_cast<int>(r->inhibition_terms.size()); ++i)
            check(r->inhibition_terms[i].species,
                  " specified in KinReact as inhibition species but not given as transport "
                  "process ");
        // Produced species have no separate count here, so the whole list is checked.
        for (const CKinRateTerm& term : r->production_stoch_terms)
            check(term.species,
                  " specified in KinReact as produced species but not given as transport process ");
        // The rates index the partners of exchange and dissolution reactions.
        if (r->type == "exchange" || r->type == "NAPLdissolution")
            for (int i = 0; i < r->number_reactionpartner &&
                            i < static_cast<int>(r->reactionpartner.size());
                 ++i)
                check(r->reactionpartner[i],
                      " specified in KinReact as reaction partner but not given as transport "
                      "process ");
        // Both isotopes of a couple take part in the rates.
        for (int i = 0; i < r->number_isotope_couples; ++i)
            for (const std::string* isotope : {&r->isotope_light, &r->isotope_heavy})
                check(*isotope,
                      " specified in KinReact in isotope couple but not given as transport "
                      "process ");
    }
    if (!complete)
    {
        std::cout << " Components missing, Stopping" << std::endl;
        // The run ends before any index is bound. Later steps can therefore take it that each
        // species checked above has a transport process.
        ExitFatal();
    }
}

// The rates divide or multiply by the volume of the phase of these
// components, which exists for the transport phases 0 to 3 only.
void CheckPhaseVolumes()
{
    // An index for which there is no component passes without an error. A component in phase 4,
    // for example, ends the run with the message below.
    auto check = [](const CKinReact& r, int component) {
        const CompProperties* c = ComponentOfIndex(component);
        if (!c || (c->transport_phase >= 0 && c->transport_phase <= 3))
            return;
        ExitWithError("Error in KRConfig: reaction " + r.name + ": component " + c->name +
                      " has the transport phase " + std::to_string(c->transport_phase) +
                      "; its kinetic rates need the volume of its phase, which only the phases 0 "
                      "(water), 1 (solid), 2 (bio-phase) and 3 (volume fraction 1) have");
    };
    for (const std::unique_ptr<CKinReact>& r : kinetic_reactions)
    {
        if (r->type == "monod")
        {
            check(*r, r->bacteria_number);
            // The position in ProductionStoch is the component index itself. Components with a
            // zero coefficient take no part in the reaction, so their phase does not matter.
            for (std::size_t k = 0; k < r->ProductionStoch.size(); ++k)
                if (r->ProductionStoch[k] != 0.0)
                    check(*r, static_cast<int>(k));
        }
        if (r->type == "exchange")
            for (int component : r->exSpecies)
                check(*r, component);
        // Of a dissolution reaction only the second partner, the dissolved species, is tested. The
        // size test covers reactions that name fewer than two partners.
        if (r->type == "NAPLdissolution" && r->exSpecies.size() > 1)
            check(*r, r->exSpecies[1]);
    }
}

// Component indices, tables and type flags of every reaction.
void BindReactions(int components)
{
    for (const std::unique_ptr<CKinReact>& r : kinetic_reactions)
    {
        if (r->type == "monod")
        {
            // The short list of named terms becomes a dense array with one entry per component.
            // With 4 components and one term of coefficient 0.5 for component 2, the result is 0,
            // 0, 0.5, 0.
            r->ProductionStoch.assign(static_cast<std::size_t>(components), 0.0);
            for (const CKinRateTerm& term : r->production_stoch_terms)
            {
                // The coefficient is held in the term's concentration member. If a species is
                // named twice, the later term replaces the earlier one, and a species without a
                // component is passed over.
                const int k = ComponentIndex(term.species);
                if (k >= 0 && k < components)
                    r->ProductionStoch[static_cast<std::size_t>(k)] = term.concentration;
            }
            for (CKinRateTerm& term : r->monod_terms)
                term.species_number = ComponentIndex(term.species);
            for (CKinRateTerm& term : r->inhibition_terms)
                term.species_number = ComponentIndex(term.species);
            // CheckPhaseVolumes and CountReactions read this index, so both have to run after the
            // binding. It is -1 if the biomass name has no component, as with "NULL".
            r->bacteria_number = ComponentIndex(r->bacteria_name);
        }
        // Each isotope of a Monod term is coupled with the other one.
        if (r->subtype == "isotope_fractionation")
            for (CKinRateTerm& term : r->monod_terms)
            {
                // A term for the heavy isotope gets the index of the light one and the reverse. A
                // term that names neither keeps the couple number it had.
                if (term.species == r->isotope_heavy)
                    term.isotope_couple_number = ComponentIndex(r->isotope_light);
                else if (term.species == r->isotope_light)
                    term.isotope_couple_number = ComponentIndex(r->isotope_heavy);
            }
        if (r->type == "monod")
        {
            // KRConfig later scales the rate constant of reactions that carry both this flag and
            // typeflag_iso_fract. With a fractionation factor of -5 the constant is multiplied by
            // 0.995.
            r->typeflag_monod = 1;
            if (r->subtype == "isotope_fractionation")
                r->typeflag_iso_fract = 1;
        }
        else if (r->type == "exchange")
        {
            r->typeflag_exchange = 1;
            // The three comparisons exclude one another, so at most one isotherm flag is set. An
            // unknown sorption type leaves all three at zero.
            r->typeflag_exchange_linear = r->sorption_type == "linear";
            r->typeflag_exchange_langmuir = r->sorption_type == "langmuir";
            r->typeflag_exchange_freundlich = r->sorption_type == "freundlich";
        }
        else if (r->type == "NAPLdissolution")
            r->typeflag_napldissolution = 1;
        // The sorbed or NAPL species first, the dissolved one second.
        if (r->type == "exchange" || r->type == "NAPLdissolution")
            for (const std::string& partner : r->reactionpartner)
            {
                // Names and indices are appended in step, so the same position in both lists means
                // the same partner. A partner without a component is stored as -1 and not dropped,
                // because positions 0 and 1 carry a meaning.
                r->exSpecies_names.push_back(partner);
                r->exSpecies.push_back(ComponentIndex(partner));
            }
        // The position in kinetic_blobs is stored, or -1 if no class has the name. The order of
        // that list must not change afterwards.
        if (r->type == "NAPLdissolution")
            r->blob_ID = FindKinBlob(r->blob_name);
    }
}

// Each comparison adds 0 or 1 to a counter that is not reset here. The sorption counters go by
// sorption_type alone, the others by the reaction type. The bacterium flags need the indices set
// by BindReactions.
void CountReactions(CKinReactData& settings, int components)
{
    settings.is_a_bacterium.assign(static_cast<std::size_t>(components), 0);
    for (const std::unique_ptr<CKinReact>& r : kinetic_reactions)
    {
        settings.number_linear += r->sorption_type == "linear";
        settings.number_langmuir += r->sorption_type == "langmuir";
        settings.number_freundlich += r->sorption_type == "freundlich";
        settings.number_monod += r->type == "monod";
        settings.number_napl_dissolution += r->type == "NAPLdissolution";
        if (r->type == "monod" && r->bacteria_number >= 0 && r->bacteria_number < components)
            settings.is_a_bacterium[static_cast<std::size_t>(r->bacteria_number)] = 1;
    }
}

// The new-level concentration column of each component in its process; -1
// for a component without a process.
void IndexSpeciesValues(CKinReactData& settings)
{
    for (const auto& [index, component] : component_properties)
    {
        // A missing process gives -2, which ends up as -1 like any other negative column. A valid
        // column 4 is stored as 5, because the new time level lies one column after the old one.
        const CNQProcess* process = component->GetPcs();
        const int column = process ? process->GetNodeValueIndex(component->name) : -2;
        // One entry is appended for every component, even without a process, so that the list
        // keeps the order of component_properties without gaps.
        settings.species_value_index.push_back(column >= 0 ? column + 1 : -1);
    }
}

void WarnAboutVolumeFractions(const CKinReactData& settings)
{
    // NAPL dissolution counts with the sorption isotherms here, so it too triggers the warning
    // about the solid phase. The warnings do not stop the run.
    const bool sorption = settings.number_napl_dissolution + settings.number_freundlich +
                              settings.number_langmuir + settings.number_linear >
                          0;
    for (const std::unique_ptr<CMediumProperties>& medium : medium_properties)
    {
        if (settings.number_monod > 0 && medium->vol_bio < kEpsilon)
            std::cout << "Warning: Porosity of bio-phase is 0.0 ! Change Settings in *.mmp file "
                      << std::endl;
        if (sorption && medium->vol_mat < kEpsilon)
            std::cout << "Warning: Porosity of solid phase is 0.0 ! Change Settings in *.mmp file "
                      << std::endl;
    }
}

CFEMesh& FirstMesh()
{
    // The dereference below relies on the error call not returning. An empty list and an empty
    // first entry are both caught.
    if (all_meshes.empty() || !all_meshes.front())
        ExitWithError("No mesh in KRConfig");
    return *all_meshes.front();
}

// The flags of the nodes of geometry entries; other types are ignored.
void MarkGeometryNodes(CFEMesh& mesh, const std::vector<std::string>& types,
                       const std::vector<std::string>& names, const std::vector<long>& indices,
                       const GEOLIB::GEOObjects& geo, const std::string& geo_name,
                       const char* keyword, std::vector<bool>& flags)
{
    std::vector<long> nodes;
    // The four lists are parallel, entry i of each describing the same geometry. Flags are only
    // ever set to true, so the result is the union of all entries, and overlapping geometries do
    // no harm.
    for (std::size_t i = 0; i < types.size(); ++i)
    {
        nodes.clear();
        CollectKineticGeometryNodes(mesh, types[i], names[i], indices[i], geo, geo_name,
                                    "KRConfig", keyword, nodes);
        // Node numbers outside the flag vector are skipped, so the caller must size the vector to
        // the mesh beforehand. An empty one would take no marks.
        for (long node : nodes)
            if (node >= 0 && static_cast<std::size_t>(node) < flags.size())
                flags[static_cast<std::size_t>(node)] = true;
    }
}

// foc(node) = sum_e foc_e V_e / sum_e V_e over the elements at the node; a
// node without elements keeps 1.
void ComputeNodeOrganicCarbon(const CFEMesh& mesh, CKinReactData& settings)
{
    // The average is weighted by volume. Two elements of volume 2 and 1 with organic carbon 0.01
    // and 0.04 give (0.02 + 0.04) / 3 = 0.02 at their common node.
    settings.node_foc.assign(mesh.node_list.size(), 1.0);
    for (std::size_t n = 0; n < mesh.node_list.size(); ++n)
    {
        double weighted = 0.0, volume = 0.0;
        for (long e : mesh.node_list[n]->connected_elements)
        {
            const Mesh_Group::CElem& element = *mesh.element_list[static_cast<std::size_t>(e)];
            // The material group is used directly as a position in medium_properties, so it is
            // range-checked before the access.
            const int group = element.material_group;
            if (group < 0 || static_cast<std::size_t>(group) >= medium_properties.size())
                ExitWithError("Error in KRConfig: element " + std::to_string(e) +
                              " has the material group " + std::to_string(group) + ", but " +
                              std::to_string(medium_properties.size()) + " media are given");
            weighted += medium_properties[static_cast<std::size_t>(group)]->organic_carbon *
                        element.volume;
            volume += element.volume;
        }
        // The test avoids a division by zero when a node has no elements or its elements have no
        // volume.
        if (volume > 0.0)
            settings.node_foc[n] = weighted / volume;
    }
}

// Per node: the node and every node within two element layers, each once,
// in the order of discovery.
void PrepareDeactivation(const CFEMesh& mesh, CKinReactData& settings, int components)
{
    const std::size_t n_nodes = mesh.node_list.size();
    settings.node_deactivated.assign(n_nodes, false);
    settings.node_change_sum.assign(n_nodes, 0.0);
    settings.node_neighbours.assign(n_nodes, {});
    // listed_for[m] == n: node m is in the list of node n already.
    std::vector<std::size_t> listed_for(n_nodes, n_nodes);
    auto element = [&mesh](long e) -> const Mesh_Group::CElem& {
        return *mesh.element_list[static_cast<std::size_t>(e)];
    };
    // Only the leading corner entries of node_indices are visited. A negative count is raised to 0
    // before the cast, which would otherwise make it huge, and the count is also limited to the
    // length of the list.
    auto corner_count = [](const Mesh_Group::CElem& el) {
        return std::min(static_cast<std::size_t>(std::max(el.corner_node_count, 0)),
                        el.node_indices.size());
    };
    for (std::size_t n = 0; n < n_nodes; ++n)
    {
        std::vector<long>& list = settings.node_neighbours[n];
        // The first layer is the corners of the elements at n, the second the corners of the
        // elements at those nodes. In a chain of line elements numbered in order, node 3 gets the
        // nodes 1, 2, 3, 4 and 5.
        for (long e : mesh.node_list[n]->connected_elements)
            for (std::size_t i = 0; i < corner_count(element(e)); ++i)
            {
                const long m = element(e).node_indices[i];
                for (long f : mesh.node_list[static_cast<std::size_t>(m)]->connected_elements)
                    for (std::size_t j = 0; j < corner_count(element(f)); ++j)
                    {
                        const long k = element(f).node_indices[j];
                        // Marking a node with the owner n spares clearing the array for each list.
                        // A mark of 3 left on node 5 does not match n = 4, so node 5 can be listed
                        // again. The starting value n_nodes matches no node.
                        if (listed_for[static_cast<std::size_t>(k)] == n)
                            continue;
                        listed_for[static_cast<std::size_t>(k)] = n;
                        list.push_back(k);
                    }
            }
    }
    // One row per node with one zero per component, so that a previous value exists before the
    // first comparison.
    settings.node_previous_concentration.assign(
        n_nodes, std::vector<double>(static_cast<std::size_t>(components), 0.0));
}
}  // namespace

void KRConfig(const GEOLIB::GEOObjects& geo, const std::string& geo_name)
{
    // Without a settings object nothing is configured, and the reactions are not checked either.
    if (kinetic_reaction_data.empty())
        return;
    CKinReactData& settings = *kinetic_reaction_data.front();
    settings.number_reactions = static_cast<int>(kinetic_reactions.size());
    const int components = static_cast<int>(component_properties.size());

    // The order of these calls matters. Missing species are reported by name first, BindReactions
    // then fills the indices and coefficient arrays, and the phase check and the counts read them.
    CheckSpecies();
    BindReactions(components);
    CheckPhaseVolumes();
    CountReactions(settings, components);
    IndexSpeciesValues(settings);
    // A monod reaction of the heavy isotope runs at (1 + f / 1000) times
    // the rate.
    for (const std::unique_ptr<CKinReact>& r : kinetic_reactions)
        if (r->typeflag_monod && r->typeflag_iso_fract)
            r->rateconstant *= r->fractionation_factor / 1000.0 + 1.0;
    WarnAboutVolumeFractions(settings);

    CFEMesh& mesh = FirstMesh();
    const std::size_t n_nodes = mesh.node_list.size();
    // The vector gets its full length before the marking, which ignores nodes beyond its end.
    settings.no_reaction_node.assign(n_nodes, false);
    MarkGeometryNodes(mesh, settings.no_reaction_geo_type, settings.no_reaction_geo_name,
                      settings.no_reaction_geo_index, geo, geo_name, "$NO_REACTIONS",
                      settings.no_reaction_node);
    for (const std::unique_ptr<CKinReact>& r : kinetic_reactions)
    {
        // For a reaction without switch-off geometry the node flags are not sized here, so a
        // reader must not index them without checking.
        if (r->switch_off_geo_name.empty())
            continue;
        r->switched_off_node.assign(n_nodes, false);
        MarkGeometryNodes(mesh, r->switch_off_geo_type, r->switch_off_geo_name,
                          r->switch_off_geo_index, geo, geo_name, "$SWITCH_OFF_GEOMETRY",
                          r->switched_off_node);
    }
    ComputeNodeOrganicCarbon(mesh, settings);
    // A threshold of zero turns deactivation on, and only a negative one leaves it off. The
    // neighbour lists and concentration tables are built only when it is on.
    settings.reaction_deactivation = settings.deactivation_threshold >= 0.0;
    if (settings.reaction_deactivation)
        PrepareDeactivation(mesh, settings, components);
    if (settings.debug_output)
        settings.debug_file_name = model_base_name + "_KR_Debug_out.txt";
}

// Entries are applied in file order and later ones win. DOMAIN 0.5 followed by a polyline with 2
// gives 2 on the polyline and 0.5 elsewhere, whereas the reverse order gives 0.5 everywhere.
void ConfigureKinBlobs(const GEOLIB::GEOObjects& geo, const std::string& geo_name)
{
    CFEMesh& mesh = FirstMesh();
    std::vector<long> nodes;
    for (const std::unique_ptr<CKinBlob>& blob : kinetic_blobs)
    {
        // The value -1 marks a node without a given area. CheckKinBlobs recognises it by its sign,
        // warns and sets it to 0, so it has to run after this function.
        blob->interfacial_area.assign(mesh.node_list.size(), -1.0);
        for (std::size_t k = 0; k < blob->interfacial_area_value.size(); ++k)
        {
            const double value = blob->interfacial_area_value[k];
            if (blob->interfacial_area_geo_type[k] == "DOMAIN")
            {
                // The whole vector is overwritten, including values that earlier entries set on
                // points or polylines.
                blob->interfacial_area.assign(mesh.node_list.size(), value);
                continue;
            }
            // The node list is shared by all entries and emptied for each, so that nodes of the
            // previous geometry do not receive this value.
            nodes.clear();
            CollectKineticGeometryNodes(mesh, blob->interfacial_area_geo_type[k],
                                        blob->interfacial_area_geo_name[k],
                                        blob->interfacial_area_geo_index[k], geo, geo_name,
                                        "ConfigureKinBlobs", "$INTERFACIAL_AREA", nodes);
            for (long node : nodes)
                if (node >= 0 && static_cast<std::size_t>(node) < blob->interfacial_area.size())
                    blob->interfacial_area[static_cast<std::size_t>(node)] = value;
        }
    }
}
