// The echo records of the reactions, the blob classes and the settings, and
// the echo file. Numbers are written in the default stream format; every
// item stands on its own line.
#include "chemistry/kinetic_echo.h"

#include <fstream>
#include <iostream>

#include "chemistry/kinetic_blobs.h"
#include "chemistry/kinetic_reactions.h"
#include "chemistry/kinetic_settings.h"

// The sections follow the type: a "monod" reaction adds its rate, growth and term lists, an
// "exchange" reaction its sorption type and parameters, while another type leaves only name, type
// and equation.
void CKinReact::WriteEcho(std::ostream& os) const
{
    os << "#REACTION\n$NAME\n" << name << "\n$TYPE\n" << type << "\n";
    if (type == "monod")
        os << "$BACTERIANAME\n" << bacteria_name << "\n";
    if (type == "exchange")
        os << "$SORPTION_TYPE\n" << sorption_type << "\n";
    // The equation rebuilt from the partners: " 2 A + 1 B = 1 C".
    os << "$EQUATION\n";
    // Turns true at the first product, so that this one is joined with " = " and later products
    // with " + ". Coefficients -2, -1 and 1 for A, B and C give the equation shown above.
    bool right_side = false;
    // Both lists are read with the same index; the shorter one ends the loop, so neither is read
    // past its end.
    for (std::size_t i = 0; i < reactionpartner.size() && i < stoichiometric_coefficients.size(); ++i)
    {
        const double c = stoichiometric_coefficients[i];
        // A negative coefficient marks a consumed partner and is written without its sign; a
        // coefficient of zero leaves the partner out of the equation.
        if (c < 0.0)
            os << (i == 0 ? " " : " + ") << -c << " " << reactionpartner[i];
        else if (c > 0.0)
        {
            os << (right_side ? " + " : " = ") << c << " " << reactionpartner[i];
            right_side = true;
        }
    }
    os << "\n";
    if (type == "monod")
    {
        os << "$RATECONSTANT\n" << rateconstant << "   " << rateorder << "\n";
        os << "$GROWTH\n" << grow << "\n";
        os << "$MONODTERMS\n";
        // Bounded by the count and by the list itself, so a count larger than the list does no
        // harm. The size is cast because the count is a signed int.
        for (int i = 0; i < number_monod && i < static_cast<int>(monod_terms.size()); ++i)
            os << monod_terms[i].species << "  " << monod_terms[i].concentration << "  "
               << monod_terms[i].order << "\n";
        os << "$INHIBITIONTERMS\n";
        for (int i = 0; i < number_inhibit && i < static_cast<int>(inhibition_terms.size()); ++i)
            os << inhibition_terms[i].species << "  " << inhibition_terms[i].concentration << "  "
               << inhibition_terms[i].order << "\n";
        os << "$PRODUCTIONSTOCH\n";
        for (const CKinRateTerm& term : production_stoch_terms)
            os << term.species << "  " << term.concentration << "  \n";
        if (subtype == "isotope_fractionation")
            os << "$ISOTOPE_FRACTIONATION\n"
               << isotope_light << "  " << isotope_heavy << "  " << fractionation_factor << "\n";
    }
    if (type == "exchange")
    {
        os << "EXCHANGE_PARAMETERS\n";
        for (double value : ex_param)
            os << value << "  ";
        os << "\n";
    }
    os << "\n";
}

// Entry i of the interfacial areas is spread over three parallel lists. The loop runs over the
// values, so the type and name lists must be at least as long.
void CKinBlob::WriteEcho(std::ostream& os) const
{
    os << "\n#BLOB_PROPERTIES\n$NAME\n" << name << "\n$D50\n" << d50 << "\n";
    os << "$CALC_SHERWOOD\n Sh_factor : " << Sh_factor << "\n Re_expo   : " << Re_expo
       << "\n Sc_expo   : " << Sc_expo << "\n";
    os << "$GEOMETRY\n" << Geometry_expo << "\n$INTERFACIAL_AREA\n";
    for (std::size_t i = 0; i < interfacial_area_value.size(); ++i)
        os << " Geotype : " << interfacial_area_geo_type[i] << "   Geoname : "
           << interfacial_area_geo_name[i] << "   Value   : " << interfacial_area_value[i] << "\n";
    os << "\n";
}

void CKinReactData::WriteEcho(std::ostream& os) const
{
    os << "\n#KINREACTIONDATA\n";
    os << "$SOLVER_TYPE\n" << solver_type << "\n";
    os << "$RELATIVE_ERROR\n" << relative_error << "\n";
    os << "$MIN_TIMESTEP\n" << min_timestep << "\n";
    os << "$INITIAL_TIMESTEP\n" << initial_timestep << "\n";
    os << "$BACTERIACAPACITY\n" << bacteria_capacity << "\n";
    // Surfaces are numbered from 1 here, from 0 in the input.
    os << "$SURFACES\n";
    // The surface stored at index 0 is written as number 1.
    for (std::size_t i = 0; i < ex_surface.size(); ++i)
        os << i + 1 << "  " << ex_surface[i] << "\n";
    os << "NO_REACTIONS\n";
    for (std::size_t i = 0; i < no_reaction_geo_type.size(); ++i)
        os << no_reaction_geo_type[i] << "  " << no_reaction_geo_name[i] << "\n";
    os << "$REACTION_DEACTIVATION\t\n"
       << deactivation_mode << " " << deactivation_threshold << " " << write_deactivated_nodes
       << "\n";
    os << "$DEBUG_OUTPUT\t\n" << (debug_output ? 1 : 0) << "\n\n";
}

bool KRCWriteEcho(const std::string& base_path)
{
    // Answered before the stream is opened, so an input without kinetic data does not create an
    // echo file.
    if (kinetic_reactions.empty() && kinetic_blobs.empty() && kinetic_reaction_data.empty())
        return true;
    // Append mode keeps what the file already holds; a second call adds a second echo behind the
    // first.
    std::ofstream os(base_path + "_echo", std::ios::app);
    if (!os)
        return false;
    os << "\n; Reactions " << std::string(65, '-') << " \n";
    for (const std::unique_ptr<CKinReact>& reaction : kinetic_reactions)
        reaction->WriteEcho(os);
    for (const std::unique_ptr<CKinBlob>& blob : kinetic_blobs)
    {
        blob->WriteEcho(os);
        blob->WriteEcho(std::cout);
    }
    if (!kinetic_reaction_data.empty())
        kinetic_reaction_data.front()->WriteEcho(os);
    // The state of the stream is the answer, so a write that has failed by now also gives false,
    // not only a failed opening.
    return static_cast<bool>(os);
}
