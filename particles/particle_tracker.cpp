// The tracker's life, its files and its output schedule.
#include "particles/particle_tracker.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>

#include "control/base/keyword_file.h"
#include "control/base/messages.h"
#include "control/program_entry.h"
#include "mesh/mesh_list.h"
#include "output/output_request.h"
#include "particles/fluid_momentum.h"
#include "processes/process.h"

namespace
{
// Reads whitespace-separated numbers of a particle or velocity file; every
// failure ends the run through the file's message, naming its reader, the
// file, the line and what was being read.
class NumberReader
{
public:
    // Only a reference is kept, so the file must outlive the reader. Both share one read position:
    // the reader goes on after whatever was already taken from the file.
    explicit NumberReader(KeywordFile& file) : file_(file) {}

    // False at the end of the file; a token that is no number ends the run.
    bool Next(double& value, const std::string& what)
    {
        std::string token;
        if (!file_.NextWord(token))
            return false;
        // The finiteness test is separate because text such as "inf" or "nan" can parse as a
        // double, and such a coordinate or velocity would spread through the later arithmetic.
        if (!ParseDouble(token, value) || !std::isfinite(value))
            Fail(what, "\"" + token + "\" is no finite number");
        return true;
    }
    bool Next(int& value, const std::string& what)
    {
        std::string token;
        if (!file_.NextWord(token))
            return false;
        // The token is parsed into a long and range-checked before narrowing. Where long has 64
        // bits, 3000000000 is thus rejected instead of turning into some other int.
        long v = 0;
        if (!ParseLong(token, v) || v < INT32_MIN || v > INT32_MAX)
            Fail(what, "\"" + token + "\" is no integer");
        value = static_cast<int>(v);
        return true;
    }
    [[noreturn]] void Fail(const std::string& what, const std::string& why) const
    {
        file_.Fail(what, why);
    }

private:
    KeywordFile& file_;
};


// Reads the particle records after the seed line into the tracker.
void ReadParticleRecords(KeywordFile& file, ParticleTracker& tracker)
{
    NumberReader in(file);
    int count = 0;
    if (!in.Next(count, "the particle count"))
        return;
    if (count < 0)
        in.Fail("the particle count", std::to_string(count) + " is negative");
    // Without a flow mesh the element count is 0, so the check below accepts only lost particles
    // (-10).
    const CFEMesh* flow_mesh = GetFlowMeshForParticles();
    const long elements = flow_mesh ? static_cast<long>(flow_mesh->element_list.size()) : 0;
    for (int i = 0; i < count; ++i)
    {
        const std::string what =
            "particle " + std::to_string(i) + " of " + std::to_string(count);
        TrackedParticle p;
        // The chain of && fixes the file's column order: element, x, y, z, identity, release time,
        // three velocity components, conductivity. It stops at the first missing value, so nothing
        // after it is read.
        const bool complete = in.Next(p.element, what) && in.Next(p.x, what) &&
                              in.Next(p.y, what) && in.Next(p.z, what) &&
                              in.Next(p.identity, what) && in.Next(p.release_time, what) &&
                              in.Next(p.vx, what) && in.Next(p.vy, what) && in.Next(p.vz, what) &&
                              in.Next(p.conductivity, what);
        if (!complete)
            in.Fail(what, "the file ends before its ten values");
        if (p.element != TrackedParticle::kLost && (p.element < 0 || p.element >= elements))
            in.Fail(what, "element " + std::to_string(p.element) +
                              " is neither -10 nor an element of the flow mesh");
        if (p.identity < 0 || p.identity > 2)
            in.Fail(what, "identity " + std::to_string(p.identity) + " is not 0, 1 or 2");
        // Both states start equal. Fields the file doesn't supply, such as the dispersion tensor
        // and the particle time, keep their zero defaults.
        tracker.particles.push_back(ParticleStepPair{p, p});
        // One uniform number per particle, in file order, right after seeding.
        tracker.uniform_draws.push_back(std::rand() / (RAND_MAX + 1.0));
    }
    tracker.particle_count = count;
}
}  // namespace

// std::srand acts on the generator of the whole program, so constructing a tracker with mode 0 or
// 1 also restarts the sequence for every other user of std::rand.
ParticleTracker::ParticleTracker(int seed_mode)
{
    if (seed_mode == 0)
        std::srand(static_cast<unsigned>(std::time(nullptr)));
    else if (seed_mode == 1)
        std::srand(1);
    output_names = {"PARTICLES", "PARTICLE_CONCENTRATION"};
}

void ReadParticleFile(const std::string& base_path)
{
    if (all_meshes.empty())
        return;
    KeywordFile file(base_path + ".pct", "ReadParticleFile");
    // Seed mode: the first integer of the first line; 1 (the generator's own
    // start) without one.
    int seed_mode = 1;
    std::string line;
    if (file.IsOpen() && file.GetLine(line))
    {
        std::string first;
        long value = 0;
        // GetLine has consumed the seed line, so the records are read from the next one. A first
        // word that is no integer, or one outside the int range, leaves mode 1 in place.
        LineValues(line).Read(first);
        if (ParseLong(first, value) && value >= INT32_MIN && value <= INT32_MAX)
            seed_mode = static_cast<int>(value);
    }
    // The tracker has to be constructed before the records are read: its constructor seeds the
    // generator from which each record takes a draw.
    auto tracker = std::make_unique<ParticleTracker>(seed_mode);
    if (file.IsOpen())
        ReadParticleRecords(file, *tracker);
    all_meshes.front()->particle_tracker =
        ParticleTrackerPtr(tracker.release(), ParticleTrackerDeleter{DestroyParticleTracker});
}

void DestroyParticleTracker(ParticleTracker* tracker)
{
    delete tracker;
}

bool IsParticleFlowType(ProcessTypeId type)
{
    return type == RICHARDS_FLOW || type == LIQUID_FLOW || type == GROUNDWATER_FLOW;
}

CFEMesh* GetFlowMeshForParticles()
{
    CFEMesh* flow_mesh = nullptr;
    // The loop has no break, so a later match replaces an earlier one: with LIQUID_FLOW listed
    // before RICHARDS_FLOW, the lookup for RICHARDS_FLOW decides the result.
    for (const auto& process : process_list)
        if (IsParticleFlowType(process->GetPcsType()))
            flow_mesh = MSHFindByProcessName(process->TypeName());
    return flow_mesh;
}

ParticleTracker* FirstMeshParticleTracker()
{
    return all_meshes.empty() ? nullptr : all_meshes.front()->particle_tracker.get();
}

// Looks up both pointers again even when they are set, so a changed process list is picked up.
// Callers may dereference mesh and momentum_process afterwards.
void ParticleTracker::BindFlowMesh(const char* caller)
{
    mesh = GetFlowMeshForParticles();
    if (!mesh)
        ExitWithError(std::string("Error in ParticleTracker::") + caller +
                      ": the particles need a RICHARDS_FLOW, LIQUID_FLOW or GROUNDWATER_FLOW "
                      "process with a mesh");
    momentum_process = FindProcessByType(FLUID_MOMENTUM);
    if (!momentum_process)
        ExitWithError(std::string("Error in ParticleTracker::") + caller +
                      ": the particles need a FLUID_MOMENTUM process");
}

void ParticleTracker::EnsureFlowMesh(const char* caller)
{
    if (!mesh || !momentum_process)
        BindFlowMesh(caller);
}

// A lost particle's index (-10) fails this check too, so callers must sort out lost particles
// first.
Mesh_Group::CElem& ParticleTracker::ElementOf(int element, const char* caller) const
{
    if (!mesh || element < 0 || element >= static_cast<int>(mesh->element_list.size()))
        ExitWithError(std::string("Error in ParticleTracker::") + caller + ": element " +
                      std::to_string(element) + " is not an element of the flow mesh");
    return *mesh->element_list[static_cast<std::size_t>(element)];
}

// Needs momentum_process bound. The lookup and its checks run only when that pointer differs from
// the cached one; otherwise the stored columns are returned directly.
const std::array<int, 3>& ParticleTracker::VelocityColumns()
{
    if (velocity_columns_process_ != momentum_process)
    {
        velocity_columns_ = NewVelocityColumns(*momentum_process, "ParticleTracker");
        // Every node of the flow mesh has its row in the table.
        const std::size_t rows = mesh ? mesh->node_list.size() : 0;
        // The count is tested for being positive first, because a negative one cast to size_t
        // would become a huge number in the next comparison.
        if (momentum_process->node_value_count <= 0 ||
            momentum_process->node_values.Columns() <
                static_cast<std::size_t>(momentum_process->node_value_count) ||
            momentum_process->node_values.Rows() < rows)
            ExitWithError("Error in ParticleTracker: the FLUID_MOMENTUM process has no node values "
                          "for every node of the flow mesh");
        for (int column : velocity_columns_)
            if (column >= momentum_process->node_value_count)
                ExitWithError("Error in ParticleTracker: no new level of the FLUID_MOMENTUM "
                              "velocities");
        // Set only after the checks, so a cached process always stands for checked columns.
        velocity_columns_process_ = momentum_process;
    }
    return velocity_columns_;
}

int ParticleTracker::ReadVelocityFile(const std::string& base_path)
{
    // Binding comes first because VelocityColumns and the node loop dereference both pointers.
    BindFlowMesh("ReadVelocityFile");
    const std::string path = base_path + ".vel";
    KeywordFile file(path, "ParticleTracker::ReadVelocityFile");
    if (!file.IsOpen())
        ExitWithError("Error in ParticleTracker::ReadVelocityFile: cannot open the velocity "
                      "file " +
                      path);
    NumberReader in(file);
    const std::array<int, 3>& columns = VelocityColumns();
    const long nodes = mesh->NodeCountByOrder();
    if (static_cast<long>(mesh->node_numbers.size()) < nodes)
        ExitWithError("Error in ParticleTracker::ReadVelocityFile: the flow mesh has no "
                      "equation-to-node table");
    for (long i = 0; i < nodes; ++i)
        for (int k = 0; k < 3; ++k)
        {
            const std::string what = "velocity component " + std::to_string(k) + " of node " +
                                     std::to_string(i) + " of " + std::to_string(nodes);
            double v = 0.0;
            if (!in.Next(v, what))
                in.Fail(what, "the file ends early");
            // The file follows equation order, not node order: if node_numbers[0] is 7, the first
            // three numbers go to node 7.
            momentum_process->StoreNodeValue(mesh->node_numbers[static_cast<std::size_t>(i)],
                                             columns[k], v);
        }
    return 1;
}

void ParticleTracker::WriteOutput(double time, int step)
{
    last_output_time = time;
    for (const std::string& name : output_names)
    {
        COutput* request = FindOutputForParticleValue(name);
        if (!request)
            continue;
        request->output_time = last_output_time;
        // Only PARTICLES produces a file; the other name still has its reached output times
        // consumed below.
        const bool writes = name == "PARTICLES";
        // 1. By step: steps 0 and 1 always, then every step_interval-th step
        // of a request without output times.
        const bool due_by_step = request->time_list.empty() && request->step_interval > 0 &&
                                 step % request->step_interval == 0;
        if (writes && (step == 0 || step == 1 || due_by_step))
            WriteParticlesVTK(step);
        // 2. By time: the first listed time reached is written and consumed.
        std::vector<double>& times = request->time_list;
        // Erasing invalidates the iterator, hence the break. One call consumes at most one time:
        // with times 10 and 20 and a current time of 25, this call takes 10 and the next takes 20.
        for (auto t = times.begin(); t != times.end(); ++t)
            if (*t <= last_output_time)
            {
                if (writes)
                    WriteParticlesVTK(step);
                times.erase(t);
                break;
            }
    }
}

void ParticleTracker::WriteParticlesVTK(int step)
{
    // The name depends on the step alone and the file is truncated, so a step due both by step and
    // by time ends up with one file.
    std::ofstream os(model_base_name + "RWPT_" + std::to_string(step) + ".particles.vtk",
                     std::ios::trunc);
    if (!os)
        return;
    const std::size_t n = particles.size();
    os << "# vtk DataFile Version 3.6.2\n";
    os << "Particle file: Tolvane->Paraview. Current time (s) = " << last_output_time << "\n";
    os << "ASCII\n\n";
    os << "DATASET POLYDATA\n";
    os << "POINTS " << n << " double\n";
    for (const ParticleStepPair& pair : particles)
        os << pair.current.x << " " << pair.current.y << " " << pair.current.z << "\n";
    // The second number counts the integers that follow: each vertex line holds a point count of 1
    // and an index, so 3 particles give "VERTICES 3 6".
    os << "VERTICES " << n << " " << 2 * n << "\n";
    for (std::size_t i = 0; i < n; ++i)
        os << "1 " << i << "\n";
    os << "\n";
    os << "POINT_DATA " << n << "\n";
    os << "SCALARS identity float 1\n";
    os << "LOOKUP_TABLE default\n";
    // Point data is matched to points by position, so this loop must keep the order of the
    // coordinates above.
    for (const ParticleStepPair& pair : particles)
        os << pair.current.identity << "\n";
}
