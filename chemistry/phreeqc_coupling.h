// The coupling to the outside equilibrium chemistry program PHREEQC.
//
// A model uses it exactly when its template file (base path + ".pqc")
// exists: a PHREEQC input file in which marked lines carry the species that
// the mass-transport processes transport. Each exchange copies the template
// once per active node into "phinp.dat" with the node's current values, runs
//     phreeqc phinp.dat phinp.out phreeqc.dat
// (found along PATH, in the working directory) and reads the numbers of its
// selected-output file back into the processes: at the driver set-up into
// the old time level (the initial equilibrium), after every mass-transport
// step into the new one.
//
// Template markers (substrings of a line):
//   "#STOP"                 end of the template
//   "SOLUTION", "EQUILIBRIUM_PHASES", "EXCHANGE", "GAS_PHASE",
//   "SELECTED_OUTPUT", "PRINT", "USER_PUNCH", "KNOBS"
//                           start of a block, which ends at a line holding
//                           "#ende"
//   "# comp"                a species line: its first word is the species,
//                           the first primary variable of a MASS_TRANSPORT
//                           process; in SOLUTION the words "pH" and "pe"
//                           start the pH and pe lines (a pH line holding
//                           "charge" makes the written one carry it), any
//                           other species is a master species
//   "# temp", "temp"        in SOLUTION: the temperature line (the node's
//                           temperature with heat transport; otherwise its
//                           second word is the fixed temperature)
//   "-file"                 in SELECTED_OUTPUT: the selected-output file
//   "-steps"                the reaction steps: "-steps <length> <count>"
//                           (or "... in <count> steps"); each simulation
//                           writes count rows before its result row
//   "-pressure", "-volume", "-temperature"
//                           in GAS_PHASE: regenerated from the node state
//
// Species are exchanged in a fixed order that the input writer and the
// reader of the selected output share: the master species in template
// order, then "pH", "H+", "pe", then the equilibrium phases, the exchangers
// and the gas species, each in template order.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class KeywordFile;

class CPhreeqcCoupling
{
public:
    CPhreeqcCoupling() = default;
    virtual ~CPhreeqcCoupling() = default;
    CPhreeqcCoupling(const CPhreeqcCoupling&) = delete;
    CPhreeqcCoupling& operator=(const CPhreeqcCoupling&) = delete;

    // --- Set-up (phreeqc_coupling.cpp) ---
    // pqc_file_name = base path + ".pqc"; active when that file opens.
    void CheckPqcFile(const std::string& base_path);
    // Counts the MASS_TRANSPORT processes and notes heat transport, takes
    // the corner-node count of the first mesh and sizes the tables (a mesh
    // without nodes ends the run).
    void AllocateArrays();
    // The node concentrations of every component (a negative one is
    // reported above 2.220446e-16 and taken as 0 in the table; "pe" may be
    // negative) and the old-level temperature; every node flagged.
    void LoadConcentrations();
    // Binds the template's species to their processes (the exchange order
    // above) and notes the temperature, the pH charge and the
    // selected-output file; answers 1. A species without its process ends
    // the run.
    int ReadPqcModel(KeywordFile& file);
    // Releases the tables at the end of the run.
    void FreeArrays();

    // --- Exchange (phreeqc_exchange.cpp) ---
    // One equilibrium run over the flagged nodes, its results into the node
    // values.
    virtual void ExecuteReactionsPHREEQCNew();
    // Appends the simulation of the node (index row) to the input file;
    // answers 1.
    int WriteInputPhreeqc(long row, std::ostream& out);
    // Reads the selected output into the processes; 0 when the file is not
    // there. A row of the wrong length or with a value that is not a number
    // ends the run, naming the file and the node.
    int ReadSelectedOutput();
    // From step 2 on leaves out the nodes where the kinetic settings switch
    // reactions off (node 0 always stays); answers 1.
    int CheckNoReactionNodes();

    // The value of exchanged species k at the node (new level).
    double SpeciesValue(std::size_t k, long node) const;
    // The node's temperature in degrees Celsius (a heat-transport value of
    // 273 or more is taken as Kelvin); fixed_temperature without heat
    // transport.
    double NodeTemperature(long node) const;
    // The step length that "-steps" carries: the step just taken, at the
    // set-up the first time control's proposal for its start; found once per
    // exchange.
    double StepsLength(KeywordFile& file);
    // The USER_PUNCH block whose columns ReadSelectedOutput reads.
    void WriteUserPunch(std::ostream& out) const;

    // --- Tables: one slot per component (slot n: component n), plus the
    // temperature slot "temp" with heat transport; per slot one value per
    // node ---
    std::vector<std::string> component_names;
    std::vector<std::vector<double>> concentration;
    std::vector<std::vector<double>> concentration_old;
    std::vector<std::vector<double>> concentration_work;
    // Per node: 1 PHREEQC runs there, 0 the node has no reactions.
    std::vector<int> node_flags;
    int number_components = 0;  // MASS_TRANSPORT processes
    int heat_transport = 0;     // 1 with a HEAT_TRANSPORT process
    long node_count = 0;        // corner nodes of the first mesh
    bool active = false;        // the template file opened
    bool node_check_done = false;
    double fixed_temperature = -1.0;  // "temp" of the template without heat transport
    int number_master_species = 0;    // SOLUTION species without pH and pe
    int number_equilibrium_phases = 0;
    int number_exchangers = 0;
    int number_gas_species = 0;
    int temperature_from_heat = 0;  // a "# temp" line and heat transport
    int steps = 1;                  // rows per simulation before its result row
    int pH_charge = 0;
    std::string pqc_file_name;
    std::string input_file_name = "phinp.dat";
    std::string selected_output_file_name = "phout_sel.dat";
    // Per exchanged species, in exchange order: its name, the new-level
    // node-value column of its process and the process's position in
    // process_list (-1 and -1 for a missing H+).
    std::vector<std::string> pqc_names;
    std::vector<int> pqc_index;
    std::vector<int> pqc_process;
    // Activity coefficient of H+: negative without an H+ process (pH is
    // exchanged directly); otherwise the pH written is -log10([H+] gamma).
    double gamma_Hplus = -1.0;
    // The length "-steps" carries in the current exchange; negative until
    // asked for.
    double steps_length = -1.0;
};

// Only the first entry is used.
extern std::vector<std::unique_ptr<CPhreeqcCoupling>> phreeqc_couplings;

// The first coupling; null when there is none.
CPhreeqcCoupling* FirstPhreeqcCoupling();

// Makes the coupling of the model (the only entry of phreeqc_couplings) when
// its template (base path + ".pqc") exists; silent.
void PQCRead(const std::string& base_path);
