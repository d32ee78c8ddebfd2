// The component file: CPRead, the block reader of CompProperties, the two
// component maps and the binding of components to mass-transport processes.
//
// Every line of a block is tested for every keyword of the table; each
// keyword found reads the next data line.
#include <iostream>
#include <string>

#include "control/base/messages.h"
#include "materials/component_properties.h"
#include "materials/fluid_properties.h"
#include "materials/model_input.h"
#include "processes/process.h"

// Sole owner of the components. The fluids hold raw pointers to the same objects, so entries must
// be dropped through CPClear, which empties the fluid lists first.
std::map<int, std::unique_ptr<CompProperties>> component_properties;
// A repeated name overwrites its entry, which leaves this map smaller than component_properties;
// CPRead relies on that difference to detect duplicates.
std::map<std::string, int> component_indices;

namespace
{
// The fluids must be loaded before the components, because the phase number is checked against
// fluid_properties and the component is entered in that fluid's list.
void ReadFluidPhase(CompProperties& c, BlockScan& scan)
{
    LineValues(ReadValueLine(scan), &scan.file, scan.keyword).Read(c.fluid_phase);
    if (c.fluid_phase < 0 || c.fluid_phase >= static_cast<int>(fluid_properties.size()))
        scan.Fail("Error! Corresponding fluid phase not found!!! Terminate program... "
                           "(phase " +
                               std::to_string(c.fluid_phase) + " of component " + c.name +
                               "; the fluid file gives " +
                               std::to_string(fluid_properties.size()) + " fluids)");
    // The raw pointer stays valid when CPRead later moves the unique_ptr into the map, since the
    // object itself keeps its address.
    fluid_properties[static_cast<std::size_t>(c.fluid_phase)]->components.push_back(&c);
}

// The member is a template argument so that each instance has the two-parameter signature the
// keyword table stores. A failed read leaves the member as it was.
template <GivenValue CompProperties::*Member>
void ReadGiven(CompProperties& c, BlockScan& scan)
{
    double value = 0.0;
    if (LineValues(ReadValueLine(scan), &scan.file, scan.keyword).Read(value)) (c.*Member).Set(value);
}

// A value that must be positive: 1.0 after the message.
template <GivenValue CompProperties::*Member>
void ReadPositive(CompProperties& c, BlockScan& scan, const char* message)
{
    double value = 0.0;
    if (!LineValues(ReadValueLine(scan), &scan.file, scan.keyword).Read(value)) return;
    // Zero is rejected like a negative number: 0 or -2 is stored as 1.0 and counts as given.
    if (value <= 0.0)
    {
        MsgLine(message);
        value = 1.0;
    }
    (c.*Member).Set(value);
}

void ReadMolarDensity(CompProperties& c, BlockScan& scan)
{
    ReadPositive<&CompProperties::molar_density>(
        c, scan, "Error in MOLAR_DENSITY - setting molar_density to 1.0!");
}

void ReadMolarWeight(CompProperties& c, BlockScan& scan)
{
    ReadPositive<&CompProperties::molar_weight>(
        c, scan, "Error in MOLAR_WEIGHT - setting molar_weight to 1.0!");
}

void ReadSolubility(CompProperties& c, BlockScan& scan)
{
    ReadPositive<&CompProperties::max_solubility>(
        c, scan, ": Error in MAXIMUM_AQUEOUS_SOLUBILITY - setting max_solubility to 1.0!");
}

// The count of a model's values; a negative count ends the run with the
// family's message, a count beyond the family's array is refused.
int CheckedCount(int count, int capacity, const char* stop, const BlockScan& scan, int model)
{
    // Diffusion model 12, for example, has the count -1 and stops here, before the count can serve
    // as a loop bound.
    if (count < 0)
    {
        MsgLine(stop);
        scan.Fail("model " + std::to_string(model) + " is unknown");
    }
    // Keeps the stored count within the fixed array it belongs to. Isotherm model -11 gives 11
    // against a capacity of 10 and is refused.
    if (count > capacity)
        scan.Fail("model " + std::to_string(model) + " names " + std::to_string(count) +
                               " values; at most " + std::to_string(capacity) + " are kept");
    return count;
}

// The model number of a family and then its curve (model 0) or its value
// count (a model without a count ends the run with the family's message).
// True when the values follow on the line (a positive model).
bool ReadModelHead(LineValues& v, int& model, int& curve, int& count, int (*counter)(int),
                   int capacity, const char* stop, const BlockScan& scan)
{
    v.Read(model);
    // Model 0 takes a curve number in place of values, so the counter is not asked and the value
    // count keeps its earlier content, 0 by default.
    if (model == 0)
    {
        v.Read(curve);
        return false;
    }
    count = CheckedCount(counter(model), capacity, stop, scan, model);
    // A negative model keeps its count but takes no values from the line: isotherm model -3 stores
    // the count 3 and leaves its values untouched.
    return model > 0;
}

// A short line is tolerated here. Model 5 expects two numbers; given one, it warns, leaves
// diffusion_values[1] at its default 0.0 and still keeps the count 2.
void ReadDiffusion(CompProperties& c, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    const bool values = ReadModelHead(v, c.diffusion_model, c.diffusion_curve,
                                      c.diffusion_value_count,
                                      &CompProperties::DiffusionParameterCount,
                                      CompProperties::kDiffusionValues,
                                      " Unknown Diffusion model - program stops !", scan);
    if (values)
        for (int i = 0; i < c.diffusion_value_count; ++i)
        {
            if (v.AtEnd())
            {
                std::cout << "Warning: Missing diffusion model values for component " << c.name
                          << std::endl;
                break;
            }
            v.Read(c.diffusion_values[i]);
            if (c.diffusion_model == 1 && i == 0 &&
                (c.diffusion_values[0] < 0.0 || c.diffusion_values[0] > 100000.0))
                std::cout << "Warning: Funny diffusion model values specified" << std::endl;
        }
    // Model -1 has the valid count 0 and so gets this far; the message appears and the run goes on
    // with a diffusion coefficient of 0.
    if (c.diffusion_model < 0) MsgLine("Error: Diffusion model must be larger than or 0");
}

void ReadDecay(CompProperties& c, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    if (ReadModelHead(v, c.decay_model, c.decay_curve, c.decay_value_count,
                      &CompProperties::DecayParameterCount, CompProperties::kDecayValues,
                      " Unknown Aqueous Decay model - program stops !", scan))
        for (int i = 0; i < c.decay_value_count; ++i) v.Read(c.decay_values[i]);
}

// An isotherm number above 5 does not end the run: its count 0 passes the check, no values are
// read, and SorptionCoefficient later returns 1.0 for it.
void ReadIsotherm(CompProperties& c, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    if (ReadModelHead(v, c.isotherm_model, c.isotherm_curve, c.isotherm_value_count,
                      &CompProperties::IsothermParameterCount, CompProperties::kIsothermValues,
                      " Unknown Isotherm model - program stops !", scan))
        for (int i = 0; i < c.isotherm_value_count; ++i) v.Read(c.isotherm_values[i]);
    if (c.isotherm_model < 0) MsgLine("Error: Isotherm model must be larger than or 0");
}

void ReadBubbleVelocity(CompProperties& c, BlockScan& scan)
{
    LineValues v(ReadValueLine(scan), &scan.file, scan.keyword);
    v.Read(c.bubble_velocity_model);
    if (c.bubble_velocity_model == 1)
        v.ReadAll(c.bubble_velocity[0], c.bubble_velocity[1], c.bubble_velocity[2]);
}

// Tested in this order, every keyword a line holds.
const KeywordTable<CompProperties> kComponentTable{{
    {"$NAME", ReadMaterialMember<CompProperties, &CompProperties::name>},
    {"$MOBILE", ReadMaterialMember<CompProperties, &CompProperties::mobile>},
    {"$TRANSPORT_PHASE", ReadMaterialMember<CompProperties, &CompProperties::transport_phase>},
    {"$FLUID_PHASE", ReadFluidPhase},
    {"$MOL_MASS", ReadGiven<&CompProperties::molar_mass>},
    {"$CRITICAL_PRESSURE", ReadGiven<&CompProperties::critical_pressure>},
    {"$CRITICAL_TEMPERATURE", ReadGiven<&CompProperties::critical_temperature>},
    {"$CRITICAL_VOLUME", ReadGiven<&CompProperties::critical_volume>},
    {"$CRITICAL_DENSITY", ReadGiven<&CompProperties::critical_density>},
    {"$ACENTRIC_FACTOR", ReadGiven<&CompProperties::acentric_factor>},
    {"$COMP_CAPACITY", ReadGiven<&CompProperties::heat_capacity>},
    {"$COMP_CONDUCTIVITY", ReadGiven<&CompProperties::heat_conductivity>},
    {"$DIFFUSION", ReadDiffusion},
    {"$DECAY", ReadDecay},
    {"$ISOTHERM", ReadIsotherm},
    {"$BUBBLE_VELOCITY", ReadBubbleVelocity},
    {"$MOLAR_DENSITY", ReadMolarDensity},
    {"$MOLAR_WEIGHT", ReadMolarWeight},
    {"$MAXIMUM_AQUEOUS_SOLUBILITY", ReadSolubility},
}, BlockEnd::DataMark, KeywordText::Stripped, KeywordTests::EveryMatch};
}  // namespace

// The component starts without a process; CPRead supplies it through SetPcs once all blocks are
// read.
CompProperties::CompProperties() : ProcessInfo(MASS_TRANSPORT, CONCENTRATION1, nullptr) {}

int CompProperties::DiffusionParameterCount(int model)
{
    if (model == -1) return 0;
    if (model < -1 || model > 9) return -1;
    // Models 5, 7, 8 and 9 have two values, models 0 to 4 and 6 have one.
    return model == 5 || model >= 7 ? 2 : 1;
}

int CompProperties::DecayParameterCount(int model)
{
    if (model == -1) return 0;
    if (model == 0) return 1;
    if (model == 1 || model == 2) return 2;
    if (model > 2) MsgLine(" Error: Unknown model for decay  ");
    return -1;
}

int CompProperties::IsothermParameterCount(int model)
{
    switch (model)
    {
        case -1:
        case 0:
        case 1:
        case 4:
            return 1;
        case 2:
        case 3:
            return 2;
        case 5:
            return 3;
        default:
            // The number itself carries the count, so -4 means four values; -1 is caught above and
            // means one.
            if (model <= -2) return -model;
            MsgLine(" Error - this ISOTHERM model found ");
            return 0;
    }
}

KeywordFile::Position CompProperties::Read(KeywordFile& file)
{
    return ScanBlock(*this, file, kComponentTable);
}

bool CPRead(const std::string& base_path)
{
    KeywordFile file(base_path + ".mcp", "CPRead");
    if (!file.IsOpen()) return false;
    // Clearing waits until the file is open, so a missing file leaves the earlier components in
    // place. It must precede the reading, because each index is taken from the size of the map.
    CPClear();
    std::cout << "CPRead" << std::endl;
    ReadBlocks(file, {"#COMPONENT_PROPERTIES"},
               [&]
               {
                   auto c = std::make_unique<CompProperties>();
                   c->file_base_path = base_path;
                   const KeywordFile::Position end = c->Read(file);
                   c->index = static_cast<int>(component_properties.size());
                   component_indices[c->name] = c->index;
                   // The key can still be read from c here: std::move is only a cast, and the
                   // pointer is handed over inside the assignment, after c->index has been
                   // evaluated.
                   component_properties[c->index] = std::move(c);
                   return end;
               });
    // Component i goes with the i-th MASS_TRANSPORT process, unless
    // particles carry the components.
    std::vector<CNQProcess*> transports;
    bool random_walk = false;
    for (const auto& p : process_list)
    {
        if (p->GetPcsType() == MASS_TRANSPORT) transports.push_back(p.get());
        if (p->GetPcsType() == RANDOM_WALK) random_walk = true;
    }
    // Returns before the counts are compared, so with particles the numbers of components and
    // MASS_TRANSPORT processes may differ and no component is bound.
    if (random_walk) return true;
    // Both maps must match the process count. Two blocks of one name with two processes give 2
    // components but 1 name, which ends the run.
    if (transports.size() != component_properties.size() ||
        transports.size() != component_indices.size())
    {
        MsgLine("Mass transport components and Mass transport processes do not fit!");
        ExitWithError("Error in CPRead: " + base_path + ".mcp gives " +
                      std::to_string(component_properties.size()) + " components (" +
                      std::to_string(component_indices.size()) + " names) for " +
                      std::to_string(transports.size()) + " MASS_TRANSPORT processes");
    }
    // The order of process_list decides the pairing. The keys 0 to size - 1 all exist after the
    // check above, so operator[] cannot insert a null entry.
    for (std::size_t i = 0; i < transports.size(); ++i)
        component_properties[static_cast<int>(i)]->SetPcs(transports[i]);
    return true;
}

void CPClear()
{
    // The fluids' raw pointers go first, so that none is left pointing to a destroyed component.
    for (const auto& fluid : fluid_properties) fluid->components.clear();
    component_properties.clear();
    component_indices.clear();
}

CompProperties* ComponentOfIndex(int index)
{
    // find is used because operator[] would insert a null entry for an unknown index and so change
    // the size from which CPRead derives indices.
    auto it = component_properties.find(index);
    return it == component_properties.end() ? nullptr : it->second.get();
}
