// The whole program on a steady 3-D groundwater model, as a user runs it:
// a box of 100 m split into n^3 hexahedra (n = 25, 50, 70, 100), hydraulic
// conductivity 1e-4 m/s, the head held at 1 m on every node of x = 0 and at
// 0 m on every node of x = 100 m (one "$MSH_TYPE NODE" condition per node),
// CG without preconditioner to 1e-10 relative to |b|, storage model 2, 2 x 2
// x 2 Gauss points, one VTU output of HEAD.
//
// Each run is a child process that runs the program entry on the model with
// a phase recorder installed. Printed per run on standard error: every
// phase's wall time, its time per element, its peak resident memory (the
// high-water mark while the phase ran) and the resident memory when it last
// ended, the solver's iterations and the peak of the whole run per node. The counters carry the
// figures the issue of the scale of the flow road asks for.
//
//   build-rel/bench/pmx_bench --benchmark_filter=FlowRoad
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "control/base/run_phases.h"
#include "control/program_entry.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"

namespace
{
double MonotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// ---------------------------------------------------------------------------
// The model files.

// A buffered writer of numbers and text (the mesh of n = 100 has 2 million
// lines).
class FileText
{
public:
    explicit FileText(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}
    ~FileText()
    {
        Flush();
        if (file_) std::fclose(file_);
    }
    bool IsOpen() const { return file_ != nullptr; }
    FileText& operator<<(const char* text)
    {
        for (; *text; ++text) Put(*text);
        return *this;
    }
    FileText& operator<<(long value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        for (const char* c = digits; c != end; ++c) Put(*c);
        return *this;
    }
    FileText& operator<<(double value)
    {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        for (const char* c = digits; c != end; ++c) Put(*c);
        return *this;
    }

private:
    void Put(char c)
    {
        if (used_ == buffer_.size()) Flush();
        buffer_[used_++] = c;
    }
    void Flush()
    {
        if (file_ && used_) std::fwrite(buffer_.data(), 1, used_, file_);
        used_ = 0;
    }
    std::FILE* file_;
    std::array<char, 1 << 16> buffer_{};
    std::size_t used_ = 0;
};

constexpr double kBoxLength = 100.0;

void WriteBoxModel(long n, const std::string& base)
{
    const long m = n + 1;
    auto node = [m](long i, long j, long k) { return i + m * (j + m * k); };
    {
        FileText f(base + ".msh");
        f << "#FEM_MSH\n$PCS_TYPE\n GROUNDWATER_FLOW\n$NODES\n" << m * m * m << "\n";
        const double h = kBoxLength / static_cast<double>(n);
        for (long k = 0; k < m; ++k)
            for (long j = 0; j < m; ++j)
                for (long i = 0; i < m; ++i)
                    f << node(i, j, k) << " " << static_cast<double>(i) * h << " "
                      << static_cast<double>(j) * h << " " << static_cast<double>(k) * h << "\n";
        f << "$ELEMENTS\n" << n * n * n << "\n";
        long id = 0;
        for (long k = 0; k < n; ++k)
            for (long j = 0; j < n; ++j)
                for (long i = 0; i < n; ++i)
                    f << id++ << " 0 hex " << node(i, j, k) << " " << node(i + 1, j, k) << " "
                      << node(i + 1, j + 1, k) << " " << node(i, j + 1, k) << " "
                      << node(i, j, k + 1) << " " << node(i + 1, j, k + 1) << " "
                      << node(i + 1, j + 1, k + 1) << " " << node(i, j + 1, k + 1) << "\n";
        f << "#STOP\n";
    }
    {
        FileText f(base + ".bc");
        for (long k = 0; k < m; ++k)
            for (long j = 0; j < m; ++j)
                for (long i : {0L, n})
                    f << "#BOUNDARY_CONDITION\n $PCS_TYPE\n  GROUNDWATER_FLOW\n"
                         " $PRIMARY_VARIABLE\n  HEAD\n $MSH_TYPE\n  NODE "
                      << node(i, j, k) << "\n $DIS_TYPE\n  CONSTANT " << (i == 0 ? "1" : "0")
                      << "\n";
        f << "#STOP\n";
    }
    FileText(base + ".pcs") << "#PROCESS\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $TIM_TYPE\n"
                               "  STEADY\n#STOP\n";
    // CG (5), criterion 1, 1e-10, no preconditioner (0), storage model 2
    FileText(base + ".num") << "#NUMERICS\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $LINEAR_SOLVER\n"
                               "  5 1 1e-10 10000 1.0 0 2\n $ELE_GAUSS_POINTS\n  2\n#STOP\n";
    FileText(base + ".tim") << "#TIME_STEPPING\n $PCS_TYPE\n  GROUNDWATER_FLOW\n $TIME_START\n"
                               "  0\n $TIME_END\n  1\n $TIME_STEPS\n  1 1.0\n#STOP\n";
    FileText(base + ".mmp") << "#MEDIUM_PROPERTIES\n $GEOMETRY_DIMENSION\n  3\n $POROSITY\n"
                               "  1 0.25\n $STORAGE\n  1 0.0\n $PERMEABILITY_TENSOR\n"
                               "  ISOTROPIC 1.0e-4\n#STOP\n";
    FileText(base + ".out") << "#OUTPUT\n $NOD_VALUES\n  HEAD\n $PCS_TYPE\n  GROUNDWATER_FLOW\n"
                               " $DAT_TYPE\n  PVD\n $TIM_TYPE\n  1.0\n#STOP\n";
}

// ---------------------------------------------------------------------------
// The child: the program with a phase recorder.

// What the child sends back: per phase the seconds, the peak resident
// kilobytes and the resident kilobytes when it last ended, the start of the
// teardown on the monotonic clock, and the iterations of the linear solver.
struct PhaseFigures
{
    double seconds[kRunPhaseCount] = {};
    long peak_kb[kRunPhaseCount] = {};
    long end_kb[kRunPhaseCount] = {};
    double teardown_start = 0.0;
    long iterations = -1;
    int exit_code = -1;
};

PhaseFigures child_figures;
RunPhase child_phase = RunPhase::Other;
double child_phase_start = 0.0;
int child_pipe = -1;

// The high-water mark of the resident memory since the last reset and the
// resident memory now, in kilobytes; read without allocating.
void ResidentKilobytes(long& high_water, long& now)
{
    high_water = now = 0;
    char text[4096];
    const int fd = open("/proc/self/status", O_RDONLY);
    if (fd < 0) return;
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return;
    text[got] = '\0';
    if (const char* at = std::strstr(text, "VmHWM:")) high_water = std::strtol(at + 6, nullptr, 10);
    if (const char* at = std::strstr(text, "VmRSS:")) now = std::strtol(at + 6, nullptr, 10);
}

void ResetHighWater()
{
    const int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) return;
    if (write(fd, "5", 1) < 0)
    {
    }
    close(fd);
}

void SendFigures()
{
    const char* p = reinterpret_cast<const char*>(&child_figures);
    std::size_t left = sizeof child_figures;
    while (left > 0)
    {
        const ssize_t put = write(child_pipe, p, left);
        if (put <= 0) break;
        p += put;
        left -= static_cast<std::size_t>(put);
    }
    close(child_pipe);
    child_pipe = -1;
}

void RecordPhase(RunPhase starting)
{
    const double now = MonotonicSeconds();
    const int ending = static_cast<int>(child_phase);
    child_figures.seconds[ending] += now - child_phase_start;
    long high_water = 0, resident = 0;
    ResidentKilobytes(high_water, resident);
    child_figures.peak_kb[ending] = std::max(child_figures.peak_kb[ending], high_water);
    child_figures.end_kb[ending] = resident;
    ResetHighWater();
    child_phase = starting;
    child_phase_start = MonotonicSeconds();
    if (starting == RunPhase::Teardown)
    {
        // The processes still exist when the driver's end begins.
        if (!process_list.empty() && process_list.front()->equation_system)
            child_figures.iterations = process_list.front()->equation_system->iterations;
        child_figures.teardown_start = child_phase_start;
        SendFigures();
    }
}

[[noreturn]] void RunChild(const std::string& base, int pipe_out)
{
    child_pipe = pipe_out;
    const int log = open((base + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0)
    {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        close(log);
    }
    ResetHighWater();
    child_phase_start = MonotonicSeconds();
    SetRunPhaseRecorder(RecordPhase);
    std::string program = "pmx";
    std::string model = base;
    char* argv[] = {program.data(), model.data(), nullptr};
    const int code = RunPmx(2, argv);
    std::fflush(stdout);
    // The static lists (the meshes) are released on the way out, as in the
    // program.
    std::exit(code);
}

// Runs the program on the model; false when it did not end normally.
bool RunModel(const std::string& base, PhaseFigures& figures, long& peak_kb)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0)
    {
        close(fds[0]);
        RunChild(base, fds[1]);
    }
    close(fds[1]);
    char* p = reinterpret_cast<char*>(&figures);
    std::size_t left = sizeof figures;
    while (left > 0)
    {
        const ssize_t got = read(fds[0], p, left);
        if (got <= 0) break;
        p += got;
        left -= static_cast<std::size_t>(got);
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const double end = MonotonicSeconds();
    if (left != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    figures.seconds[static_cast<int>(RunPhase::Teardown)] = end - figures.teardown_start;
    // The high-water mark is reset at every change of phase, so the peak of
    // the run is the largest of the phases' peaks.
    peak_kb = 0;
    for (long kb : figures.peak_kb) peak_kb = std::max(peak_kb, kb);
    return true;
}

// ---------------------------------------------------------------------------

void BM_FlowRoad(benchmark::State& state)
{
    const long n = state.range(0);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("pmx_flow_road_" + std::to_string(n) + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string base = (dir / "box").string();
    WriteBoxModel(n, base);
    const double elements = static_cast<double>(n * n * n);
    const double nodes = static_cast<double>((n + 1) * (n + 1) * (n + 1));
    PhaseFigures figures;
    long peak_kb = 0;
    for (auto _ : state)
        if (!RunModel(base, figures, peak_kb))
        {
            state.SkipWithError("the program did not end normally (see the log next to the model)");
            return;
        }
    std::filesystem::remove_all(dir);

    double total = 0.0;
    for (double s : figures.seconds) total += s;
    std::fprintf(stderr, "\nbox n = %ld: %.0f elements, %.0f nodes, %ld CG iterations\n", n,
                 elements, nodes, figures.iterations);
    std::fprintf(stderr, "  %-10s %9s %7s %12s %10s %12s\n", "phase", "wall s", "share",
                 "us/element", "peak MB", "resident MB");
    for (int p = 0; p < kRunPhaseCount; ++p)
        std::fprintf(stderr, "  %-10s %9.3f %6.1f%% %12.3f %10.1f %12.1f\n",
                     RunPhaseName(static_cast<RunPhase>(p)), figures.seconds[p],
                     100.0 * figures.seconds[p] / total, 1e6 * figures.seconds[p] / elements,
                     figures.peak_kb[p] / 1024.0, figures.end_kb[p] / 1024.0);
    std::fprintf(stderr, "  %-10s %9.3f %7s %12.3f %10.1f  (%.0f bytes per node)\n", "whole", total,
                 "", 1e6 * total / elements, peak_kb / 1024.0, 1024.0 * peak_kb / nodes);
    auto seconds = [&figures](RunPhase p) { return figures.seconds[static_cast<int>(p)]; };
    state.counters["wall_s"] = total;
    state.counters["solve_share"] = seconds(RunPhase::Solve) / total;
    state.counters["dir_topo_down_share"] =
        (seconds(RunPhase::Dirichlet) + seconds(RunPhase::Topology) + seconds(RunPhase::Teardown)) /
        total;
    state.counters["iterations"] = static_cast<double>(figures.iterations);
    state.counters["bytes_per_node"] = 1024.0 * peak_kb / nodes;
}
}  // namespace

BENCHMARK(BM_FlowRoad)
    ->Arg(25)
    ->Arg(50)
    ->Arg(70)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
