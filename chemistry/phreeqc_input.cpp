// The PHREEQC input file: one simulation per node, made from the template
// with the node's values.
#include <cmath>
#include <iomanip>
#include <iostream>
#include <ostream>

#include "chemistry/phreeqc_coupling.h"
#include "chemistry/phreeqc_template.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "control/time_control.h"
#include "materials/fluid_properties.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"

namespace
{
// Values below this are written as 0.
constexpr double kTrace = 1.0e-19;
// Pa per atmosphere; the gas constant in J / (mol K).
constexpr double kAtmosphere = 101325.0;
constexpr double kGasConstant = 8.314472;

// Negative values also fall below the limit and become 0, which suits concentrations and amounts
// but not pe, so pe is written without this step. For example -3e-12 and 5e-20 both give 0, while
// 2e-19 stays.
double Written(double value)
{
    return value < kTrace ? 0.0 : value;
}
}  // namespace

// k counts through pqc_names, pqc_process and pqc_index alike, so the three lists must run in the
// same order. Masters come first at 0 to M - 1, then pH at M, H+ at M + 1 and pe at M + 2, then
// phases, exchangers and gases.
double CPhreeqcCoupling::SpeciesValue(std::size_t k, long node) const
{
    const int process = pqc_process[k];
    if (process < 0 || static_cast<std::size_t>(process) >= process_list.size())
        ExitWithError("Error in CPhreeqcCoupling: species " + pqc_names[k] +
                      " has no MASS_TRANSPORT process");
    return process_list[static_cast<std::size_t>(process)]->FetchNodeValue(node, pqc_index[k]);
}

double CPhreeqcCoupling::NodeTemperature(long node) const
{
    CNQProcess* heat = FindProcessByType(HEAT_TRANSPORT);
    if (!heat)
        return fixed_temperature;
    // Degrees Celsius; a value of 273 or more is taken as Kelvin.
    const double T = heat->FetchNodeValue(
        node, heat->NodeValueColumn("TEMPERATURE1", "CPhreeqcCoupling::WriteInputPhreeqc"));
    return T < 273.0 ? T : T - 273.15;
}

// Works out the length once and keeps it in steps_length, where a negative value means not known
// yet. Nodes written after the first reuse it, so a new time step takes effect only after
// steps_length has been set negative again.
double CPhreeqcCoupling::StepsLength(KeywordFile& file)
{
    if (steps_length >= 0.0)
        return steps_length;
    if (time_controls.empty())
        file.Fail("-steps", "the reaction steps need the step length of a time control, but the "
                            "model has none");
    // The step just taken; at the set-up the first step's proposal.
    steps_length = time_step_number == 0
                       ? time_controls.front()->NextStepLength(time_controls.front()->start_time)
                       : time_step_size;
    return steps_length;
}

// Makes one pass through the template for one node. Species lines are matched by position, not by
// name: the n-th species line of a block gets the n-th entry of its range in pqc_names, so the
// template and the lists must agree in order. Lines outside the blocks handled here are dropped.
int CPhreeqcCoupling::WriteInputPhreeqc(long row, std::ostream& out)
{
    KeywordFile file(pqc_file_name, "WriteInputPhreeqc");
    if (!file.IsOpen())
        ExitWithError("! Error in ExecuteReactionsPHREEQCNew: no Input File (*.pqc) found ! (" +
                      pqc_file_name + ")");
    out << std::scientific << std::setprecision(12);
    // Numbers start at 1 here, so node 0 is solution 1; the same N ties the phases, exchangers and
    // gas to that solution.
    const long N = row + 1;
    const std::size_t M = static_cast<std::size_t>(number_master_species);
    // The three places skipped are pH, H+ and pe. With 4 masters, 2 phases and 1 exchanger the
    // phases take 7 and 8, the exchanger 9, and the gases start at 10.
    const std::size_t first_phase = M + 3;
    const std::size_t first_exchanger = first_phase + static_cast<std::size_t>(number_equilibrium_phases);
    const std::size_t first_gas = first_exchanger + static_cast<std::size_t>(number_exchangers);
    std::size_t phase = first_phase, exchanger = first_exchanger, gas = first_gas;

    // One line buffer serves the main loop and the block readers. After a block it holds the
    // "#ende" line, and the keyword tests that follow look at that line, not at the one that
    // opened the block.
    std::string line;
    // Hands every line of the block after its keyword line, up to and
    // including the "#ende" line, to handle; none when the keyword line
    // holds "#ende".
    auto for_block_lines = [&](const char* keyword, auto handle) {
        if (Holds(line, "#ende"))
            return;
        for (bool more = true; more;)
        {
            more = NextTemplateBlockLine(file, line, keyword);
            handle();
        }
    };
    while (file.GetLine(line) && !Holds(line, "#STOP"))
    {
        if (Holds(line, "SOLUTION"))
        {
            out << "SOLUTION " << N << " #New Version " << "\n" << "#GRID " << N << "\n";
            std::size_t master = 0;
            if (!Holds(line, "#ende"))
                while (NextTemplateBlockLine(file, line, "SOLUTION"))
                {
                    if (IsMasterSpeciesLine(line))
                    {
                        // Surplus lines are not written but still counted, so the check after the
                        // block notices too many lines as well as too few.
                        if (master < M)
                        {
                            const double value = SpeciesValue(master, row);
                            out << pqc_names[master] << "       "
                                << (pqc_names[master] == "pe" ? value : Written(value))
                                << "     # comp " << "\n";
                        }
                        ++master;
                    }
                    else if (Holds(line, "# temp"))
                    {
                        if (temperature_from_heat)
                            out << "temp " << NodeTemperature(row) << "  # temp " << "\n";
                    }
                    else if (!IsTemplateSpeciesLine(line) && !Holds(line, "pH") &&
                             !Holds(line, "pe"))
                        out << line << "\n";
                }
            if (master != M)
                std::cout << "Error in index of pqc_vectors !" << std::endl;
            // pH = -log10([H+] gamma) when an H+ process is exchanged.
            double pH = SpeciesValue(M, row);
            // With gamma_Hplus 0.9 and [H+] 1e-7 the result is -log10(9e-8), about 7.05. At zero
            // or below there is no logarithm to take, so the pH process's value stays in place.
            if (gamma_Hplus > 0.0)
            {
                const double hydrogen = SpeciesValue(M + 1, row);
                if (hydrogen > 0.0)
                    pH = -std::log10(hydrogen * gamma_Hplus);
                else
                    std::cout << "Warning in WriteInputPhreeqc: [H+] is " << hydrogen
                              << " at node " << row << "; the pH process's value is written"
                              << std::endl;
            }
            // The word charge lets PHREEQC adjust the pH until the solution is electrically
            // neutral.
            out << "pH" << "       " << pH << (pH_charge ? " charge " : "") << "       # comp "
                << "\n";
            out << "pe" << "       " << SpeciesValue(M + 2, row) << "       # comp " << "\n";
            out << line << "\n";
        }
        if (Holds(line, "EQUILIBRIUM_PHASES"))
        {
            out << "\n" << "EQUILIBRIUM_PHASES   " << N << "\n";
            for_block_lines("EQUILIBRIUM_PHASES", [&] {
                // Species lines beyond the number of phases are copied unchanged, which keeps
                // phase from running into the exchangers' range.
                if (!IsTemplateSpeciesLine(line) || phase >= first_exchanger)
                {
                    out << line << "\n";
                    return;
                }
                // name, saturation index, amount
                LineValues values(line, &file, "EQUILIBRIUM_PHASES");
                std::string name;
                double index = 0.0;
                // The template's name is read just to reach the index behind it; the name written
                // comes from pqc_names, while the index is the template's own.
                values.Read(name);
                values.Read(index);
                out << pqc_names[phase] << " " << index << "  " << Written(SpeciesValue(phase, row))
                    << "       # comp " << "\n";
                ++phase;
            });
        }
        if (Holds(line, "EXCHANGE"))
        {
            out << "\n" << "EXCHANGE   " << N << "\n";
            for_block_lines("EXCHANGE", [&] {
                if (!IsTemplateSpeciesLine(line) || exchanger >= first_gas)
                {
                    out << line << "\n";
                    return;
                }
                out << pqc_names[exchanger] << "       " << Written(SpeciesValue(exchanger, row))
                    << "       # comp " << "\n";
                ++exchanger;
            });
        }
        if (Holds(line, "GAS_PHASE"))
        {
            out << "\n" << "GAS_PHASE   " << N << "\n";
            // P = (h - z) rho g from the head of the flow; V = (T + 273.15) n R / P.
            CNQProcess* flow = FindProcessByType(GROUNDWATER_FLOW);
            if (!flow)
                file.Fail("GAS_PHASE", "the gas pressure needs the HEAD of a GROUNDWATER_FLOW "
                                       "process, but the model has none");
            if (fluid_properties.empty())
                file.Fail("GAS_PHASE", "the gas pressure needs the density of a fluid, but no "
                                       "fluid is given");
            const double head =
                flow->FetchNodeValue(row, flow->NodeValueColumn("HEAD", "WriteInputPhreeqc") + 1);
            const double z = all_meshes.front()->node_list[static_cast<std::size_t>(row)]->z;
            // For a head of 110 m, a node at 100 m, a density of 1000 and a gravity of 9.81 this
            // gives 98100 Pa, about 0.97 atm.
            const double P = (head - z) * fluid_properties.front()->Density() * gravity_constant;
            // The negated test makes NaN fail too. P is a divisor in the volume below, so zero
            // must not get past this point.
            if (!(P > 0.0))
                file.Fail("GAS_PHASE", "the gas pressure at node " + std::to_string(row) + " is " +
                                           DoubleText(P) + " Pa; it must be positive");
            const double T = temperature_from_heat ? NodeTemperature(row) : fixed_temperature;
            double amount = 0.0;
            for (std::size_t k = first_gas; k < pqc_names.size(); ++k)
                amount += SpeciesValue(k, row);
            // 2 mol at 25 degrees and 101325 Pa give about 0.0489 cubic metres, written as 48.9
            // after the factor 1000 to litres.
            const double V = (T + 273.15) * amount * kGasConstant / P;
            for_block_lines("GAS_PHASE", [&] {
                if (Holds(line, "-pressure"))
                    out << "        -pressure       " << P / kAtmosphere;
                else if (Holds(line, "-volume"))
                    out << "        -volume       " << V * 1000.0;
                else if (Holds(line, "-temperature"))
                    out << "        -temperature       " << T;
                else if (IsTemplateSpeciesLine(line) && gas < pqc_names.size())
                {
                    // The partial pressure amount P / n in atmospheres.
                    const double part = Written(SpeciesValue(gas, row));
                    // With 0.5 of 2 mol at 101325 Pa a gas gets 0.25 atm. When the total is not
                    // positive the share is set to 0, which avoids a division by zero.
                    out << "        " << pqc_names[gas] << "       "
                        << (amount > 0.0 ? part * P / amount : 0.0) / kAtmosphere << "       # comp ";
                    ++gas;
                }
                else
                    out << line;
                out << "\n";
            });
        }
        // The blocks that node 0 alone writes: copied up to their "#ende"
        // (the selected output with its file).
        auto copy_block = [&](const char* keyword, bool file_line) {
            out << "\n" << keyword << "\n";
            for_block_lines(keyword, [&] {
                if (file_line && Holds(line, "-file"))
                    out << "-file " << selected_output_file_name << "\n";
                else
                    out << line << "\n";
            });
        };
        // For other nodes the block is not read as a block: its lines go through the main loop one
        // by one and are dropped, unless one holds a keyword tested there.
        if (Holds(line, "SELECTED_OUTPUT") && row == 0)
            copy_block("SELECTED_OUTPUT", true);
        if (Holds(line, "PRINT") && row == 0)
            copy_block("PRINT", false);
        if (Holds(line, "USER_PUNCH"))
        {
            if (row == 0)
                WriteUserPunch(out);
            // The template's own lines are passed over.
            while (!Holds(line, "#ende") && !Holds(line, "END"))
                if (!file.GetLine(line))
                    file.Fail("USER_PUNCH",
                              "the block has no line holding \"#ende\" before the end of the file");
        }
        if (Holds(line, "-steps"))
        {
            // "-steps <length> <count> ..." or "-steps <length> in <count> steps"
            LineValues values(line);
            std::string word, count;
            double length = 0.0;
            values.Read(word);
            values.Read(length);
            values.Read(count);
            // In "-steps 100 in 5 steps" the third word is "in" and the count follows it; in
            // "-steps 100 5" the third word is the count itself.
            if (count == "in")
                values.Read(count);
            long parsed = 0;
            // A count that is no whole number leaves steps at the value it had.
            if (ParseLong(count, parsed))
            {
                if (parsed < 1 || parsed > 1000000)
                    file.Fail("-steps", "the step count " + count + " must lie in 1 to 1000000");
                steps = static_cast<int>(parsed);
            }
            out << "-steps " << StepsLength(file) << " in " << steps << " steps" << "\n";
        }
        if (Holds(line, "KNOBS") && row == 0)
            copy_block("KNOBS", false);
    }
    // END closes the simulation, so PHREEQC computes this node before it reads on.
    out << "END" << "\n" << "\n";
    return 1;
}

// Writes headings and punch items in the same order, because PHREEQC pairs them by position:
// masters, pH, H+, pe, phases, exchangers, gases. A change to one list needs the same change to
// the other.
void CPhreeqcCoupling::WriteUserPunch(std::ostream& out) const
{
    const std::size_t M = static_cast<std::size_t>(number_master_species);
    const std::size_t first_phase = M + 3;
    const std::size_t first_exchanger = first_phase + static_cast<std::size_t>(number_equilibrium_phases);
    const std::size_t first_gas = first_exchanger + static_cast<std::size_t>(number_exchangers);
    auto item = [&out](const char* function, const std::string& name) {
        out << " " << function << "(\"" << name << "\"),";
    };
    out << "\n" << "USER_PUNCH" << "\n" << "-head ";
    for (std::size_t k = 0; k < M; ++k)
        out << " " << pqc_names[k];
    out << " pH " << " H+ " << " pe ";
    for (std::size_t k = first_phase; k < pqc_names.size(); ++k)
        out << " " << pqc_names[k];
    out << "\n" << " 10 PUNCH ";
    // TOT gives the total of an element, while H+ is a single aqueous species and needs MOL for
    // its molality.
    for (std::size_t k = 0; k < M; ++k)
        item(pqc_names[k] == "H+" ? "MOL" : "TOT", pqc_names[k]);
    // -LA is the negative logarithm of the activity, which is the pH for H+ and the pe for e-.
    out << "\n" << " 20 PUNCH " << " -LA(\"H+\"), " << " MOL(\"H+\"), " << "  -LA(\"e-\")"
        << "\n";
    auto group = [&](const char* number, const char* function, std::size_t from, std::size_t to) {
        if (from >= to)
            return;
        out << " " << number << " PUNCH ";
        for (std::size_t k = from; k < to; ++k)
            item(function, pqc_names[k]);
        out << "\n";
    };
    // EQUI and GAS give moles, MOL gives molality. The line numbers rise because BASIC runs its
    // lines in numerical order.
    group("40", "EQUI", first_phase, first_exchanger);
    group("60", "MOL", first_exchanger, first_gas);
    group("70", "GAS", first_gas, pqc_names.size());
}
