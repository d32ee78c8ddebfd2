#include "control/base/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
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
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}
}  // namespace

ProgramResult RunProgram(const std::string& executable, const std::vector<std::string>& args,
                         const ProgramOptions& options)
{
    ProgramResult result;
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
    if (pipe(in_pipe) != 0)
        return result;
    if (options.capture && (pipe(out_pipe) != 0 || pipe(err_pipe) != 0))
    {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return result;
    }
    std::vector<std::string> argv_text;
    argv_text.push_back(executable);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0)
    {
        dup2(in_pipe[0], STDIN_FILENO);
        close(in_pipe[0]);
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
            _exit(127);
        execv(executable.c_str(), argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    const bool limited = options.time_limit > 0.0;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(limited ? options.time_limit : 0.0));
    const auto kill_at_deadline = [&]()
    {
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
    signal(SIGPIPE, previous);

    if (options.capture)
    {
        close(out_pipe[1]);
        close(err_pipe[1]);
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
        std::string* sinks[2] = {&result.output, &result.errors};
        int open_count = 2;
        char buffer[4096];
        while (open_count > 0)
        {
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
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0)
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                else if (n == 0 || errno != EINTR)
                {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open_count;
                }
            }
        }
    }
    int status = 0;
    for (;;)
    {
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
    if (WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exit_code = 128 + WTERMSIG(status);
    return result;
}
