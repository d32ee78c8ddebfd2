/*
 * Runs another program as a child process, feeds it its input and returns its exit code and, on
 * request, its captured output. RunProgram resolves the file, makes the pipes, forks, writes the
 * whole input, reads the captured streams until both end, then reads the report pipe and waits for
 * the child. The report pipe tells a child that failed at chdir or exec from a program that ran
 * and returned 127 itself. The time limit is tested while the streams are polled and while the
 * child is awaited.
 */
#include "control/base/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace
{
void WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Gives up without a message, for instance with EPIPE when the child closed its input
        // unread.
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline (-1: no deadline, wait for ever).
int MillisecondsLeft(bool limited, Clock::time_point deadline)
{
    if (!limited)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Rounds down and stops at 0: 0.7 ms left gives 0, and poll then returns at once.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool IsRegularFile(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The directories searched for a name without '/': those of PATH, else the
// system's default path. An empty entry is the current directory.
std::string SearchPath()
{
    // A PATH that is set but empty is returned as it is; ResolveExecutable then searches the
    // current directory alone.
    if (const char* path = std::getenv("PATH"))
        return path;
    const std::size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size == 0)
        return "/bin:/usr/bin";
    std::string path(size, '\0');
    confstr(_CS_PATH, path.data(), size);
    // confstr counts the terminating null character, which must not stay in the string.
    path.resize(size - 1);
    return path;
}

// The file that runs for the name: the name itself when it holds '/',
// else the first executable regular file of that name along the search
// path. Empty, with the reason, when there is none.
std::string ResolveExecutable(const std::string& name, std::string& reason)
{
    if (name.empty())
    {
        reason = "no program name";
        return std::string();
    }
    if (name.find('/') != std::string::npos)
    {
        if (access(name.c_str(), F_OK) != 0)
            reason = "no such file";
        else if (!IsRegularFile(name) || access(name.c_str(), X_OK) != 0)
            reason = "not an executable file";
        else
            return name;
        return std::string();
    }
    const std::string path = SearchPath();
    std::string not_executable;
    // The <= lets a trailing colon count as an empty entry: for "/bin:" the second round starts at
    // 5, the size, and tries "./" plus the name.
    for (std::size_t start = 0; start <= path.size();)
    {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string directory = path.substr(start, end - start);
        const std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + name;
        if (IsRegularFile(candidate))
        {
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
            // Only the first such file is kept for the message; the search goes on, since a later
            // directory may hold an executable one.
            if (not_executable.empty())
                not_executable = candidate;
        }
        start = end + 1;
    }
    reason = not_executable.empty() ? "not found in the directories of PATH"
                                    : "found as " + not_executable + ", which is not executable";
    return std::string();
}

// The result of a program that did not start, reported on standard error.
ProgramResult NotStarted(const std::string& name, const std::string& reason)
{
    ProgramResult result;
    result.exit_code = 127;
    result.start_error = reason;
    std::cerr << "Error: cannot run " << name << ": " << reason << std::endl;
    return result;
}

void ClosePair(int pair[2])
{
    // -1 marks an end that was not opened, so this also works after only some of the pipes were
    // made.
    for (int k = 0; k < 2; ++k)
        if (pair[k] >= 0)
            close(pair[k]);
}
}  // namespace

ProgramResult RunProgram(const std::string& executable, const std::vector<std::string>& args,
                         const ProgramOptions& options)
{
    std::string reason;
    const std::string file = ResolveExecutable(executable, reason);
    if (file.empty())
        return NotStarted(executable, reason);

    ProgramResult result;
    // in: the child's standard input; out, err: captured streams; report:
    // closed on a successful exec, else carries the child's errno and where
    // it failed.
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
    int report_pipe[2] = {-1, -1};
    if (pipe(in_pipe) != 0 || pipe2(report_pipe, O_CLOEXEC) != 0 ||
        (options.capture && (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)))
    {
        // Taken before ClosePair, because close can overwrite errno.
        const std::string why = std::strerror(errno);
        for (int* pair : {in_pipe, report_pipe, out_pipe, err_pipe})
            ClosePair(pair);
        return NotStarted(executable, "cannot make its pipes: " + why);
    }
    // The program sees the name as the caller gave it, not the resolved path. argv points into
    // argv_text, which must not change from here until exec.
    std::vector<std::string> argv_text;
    argv_text.push_back(executable);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Empties the buffers before the fork, so earlier text comes out ahead of what the child
    // writes to the same streams.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0)
    {
        const std::string why = std::strerror(errno);
        for (int* pair : {in_pipe, report_pipe, out_pipe, err_pipe})
            ClosePair(pair);
        return NotStarted(executable, "cannot fork: " + why);
    }
    if (pid == 0)
    {
        // Child: the failure code 1 says chdir, 2 exec; then the errno.
        auto fail = [&](int where) {
            const int code[2] = {where, errno};
            ssize_t ignored = write(report_pipe[1], code, sizeof code);
            (void)ignored;
            // _exit skips the exit handlers and stream buffers copied from the parent.
            _exit(127);
        };
        close(report_pipe[0]);
        dup2(in_pipe[0], STDIN_FILENO);
        close(in_pipe[0]);
        // While the child held this write end, it would never see the end of its own input.
        close(in_pipe[1]);
        if (options.capture)
        {
            dup2(out_pipe[1], STDOUT_FILENO);
            dup2(err_pipe[1], STDERR_FILENO);
            close(out_pipe[0]);
            close(out_pipe[1]);
            close(err_pipe[0]);
            close(err_pipe[1]);
        }
        if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0)
            fail(1);
        // Returns only on failure; on success O_CLOEXEC closes the report pipe and the parent
        // reads the end of file.
        execv(file.c_str(), argv.data());
        fail(2);
    }
    close(in_pipe[0]);
    // The parent's copy must go, or the read of the report pipe would not end after a successful
    // exec.
    close(report_pipe[1]);
    const bool limited = options.time_limit > 0.0;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(limited ? options.time_limit : 0.0));
    const auto kill_at_deadline = [&]()
    {
        // timed_out also limits this to one kill. The child has not been reaped when this runs, so
        // pid still belongs to it.
        if (limited && !result.timed_out && Clock::now() >= deadline)
        {
            kill(pid, SIGKILL);
            result.timed_out = true;
        }
    };
    // The child may not read its input; a closed pipe must not end this run.
    void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
    WriteAll(in_pipe[1], options.input);
    close(in_pipe[1]);
    // The signal was ignored only after the fork, because an ignored signal stays ignored across
    // exec and the child would inherit it.
    signal(SIGPIPE, previous);

    if (options.capture)
    {
        // End of file arrives only when every write end is closed, the parent's included.
        close(out_pipe[1]);
        close(err_pipe[1]);
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
        std::string* sinks[2] = {&result.output, &result.errors};
        int open_count = 2;
        char buffer[4096];
        while (open_count > 0)
        {
            // After the kill there is no time left, and a timeout of 0 would make the loop spin;
            // -1 waits for the streams instead.
            const int ready = poll(fds, 2, result.timed_out ? -1 : MillisecondsLeft(limited, deadline));
            if (ready == 0)
            {
                kill_at_deadline();
                continue;
            }
            if (ready < 0)
            {
                if (errno == EINTR)
                    continue;
                break;
            }
            for (int i = 0; i < 2; ++i)
            {
                // POLLHUP without POLLIN must be read too: the read that returns 0 is what closes
                // the stream here.
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0)
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                else if (n == 0 || errno != EINTR)
                {
                    close(fds[i].fd);
                    // poll skips negative descriptors, so the other stream goes on alone.
                    fds[i].fd = -1;
                    --open_count;
                }
            }
        }
    }
    int code[2] = {0, 0};
    ssize_t got = 0;
    // Blocks until exec closes the pipe (got = 0) or the failure code arrives (got = 8 with 4-byte
    // ints).
    while ((got = read(report_pipe[0], code, sizeof code)) < 0 && errno == EINTR)
    {
    }
    close(report_pipe[0]);
    int status = 0;
    for (;;)
    {
        // While a limit is running, the child is asked about every 10 ms so that the deadline can
        // be tested; otherwise waitpid blocks.
        const pid_t done = waitpid(pid, &status, limited && !result.timed_out ? WNOHANG : 0);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            break;
        if (done == 0)
        {
            kill_at_deadline();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (got == static_cast<ssize_t>(sizeof code))
    {
        ProgramResult failed =
            NotStarted(executable, (code[0] == 1 ? "cannot change to the directory " +
                                                       options.working_directory + ": "
                                                 : std::string()) +
                                       std::strerror(code[1]));
        failed.output = std::move(result.output);
        failed.errors = std::move(result.errors);
        return failed;
    }
    result.started = true;
    // A signal is reported the way shells do it: a child ended by SIGKILL (9) gives 128 + 9 = 137.
    if (WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exit_code = 128 + WTERMSIG(status);
    return result;
}
