/*
 * Tries one sound driver in a child process: it spawns this program afresh with the request in an
 * environment variable and reads the child's answer from a pipe on its standard output. The caller
 * calls update repeatedly. Each call drains the pipe, waits for the ready marker within kStartTime
 * and then for an answer line within kAnswerTime, and ends in Answered, Died or NoAnswer. end
 * closes the pipe and reaps the child, killing it first unless it answered or closed its output.
 */
#include "sound/driver_probe.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sound {

namespace {

int64_t ns(std::chrono::nanoseconds span)
{
    return span.count();
}

// The processes and threads the user runs now, as the process limit counts
// them (its processes' threads); read only where a limit is set.
long tasksOfUser()
{
    long tasks = 0;
    const uid_t user = ::getuid();
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return 0;
    while (const dirent* entry = ::readdir(proc)) {
        // Only entries that start with a digit from 1 to 9 are process directories; names such as
        // self are skipped.
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const std::string path = std::string("/proc/") + entry->d_name;
        struct stat owner;
        if (::stat(path.c_str(), &owner) != 0 || owner.st_uid != user)
            continue;
        std::ifstream stat(path + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The thread count is the 20th field, the 18th after the name.
        std::istringstream fields(text.substr(std::min(text.rfind(')'), text.size()) + 1));
        std::string field;
        for (int i = 0; i < 18 && fields >> field; ++i) {
        }
        // A process whose stat gave no fields still counts as one task, and any count read is
        // taken as at least one.
        tasks += field.empty() ? 1 : std::max(1L, std::strtol(field.c_str(), nullptr, 10));
    }
    ::closedir(proc);
    return tasks;
}

// A trial would leave the window too few processes under the user's limit.
bool nearProcessLimit()
{
    // Root is not held to the limit.
    rlimit limit{};
    if (::geteuid() == 0 || ::getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    return tasksOfUser() + DriverProbe::kProcessRoom > long(limit.rlim_cur);
}

} // namespace

std::unique_ptr<DriverProbe> DriverProbe::start(const probe::Request& request,
                                                const std::vector<std::string>& environment, int64_t nowNs,
                                                std::string& error)
{
    if (nearProcessLimit()) {
        error = "too near the process limit (ulimit -u)";
        return nullptr;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The sound libraries' own complaints there (sndio's, PipeWire's) are not
    // the user's: the sound thread says what came of the trial.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = environment;
    // The encoded request is appended to the caller's environment; the child, started from
    // /proc/self/exe, finds it at start-up and runs the trial.
    env.push_back(std::string(probe::kVariable) + "=" + probe::encode(request));
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        error = std::strerror(spawned);
        return nullptr;
    }
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    return std::unique_ptr<DriverProbe>(new DriverProbe(child, fds[0], nowNs));
}

DriverProbe::DriverProbe(pid_t pid, int fd, int64_t nowNs)
    : pid_(pid), fd_(fd), deadlineNs_(nowNs + ns(kStartTime))
{
}

DriverProbe::~DriverProbe()
{
    end(true);
}

void DriverProbe::end(bool kill)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (pid_ <= 0)
        return;
    if (kill)
        ::kill(pid_, SIGKILL);
    // waitpid is retried on EINTR so the child is reaped; with kill false, this waits for a child
    // that closed its output to exit.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
}

DriverProbe::State DriverProbe::update(int64_t nowNs)
{
    if (state_ != State::Running)
        return state_;
    bool gone = false;
    for (;;) {
        char buffer[512];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            text_.append(buffer, size_t(n));
            continue;
        }
        gone = n == 0;
        break;
    }
    // The ready marker must lead the output; once it is seen, the deadline moves to kAnswerTime
    // from now for the answer line.
    if (!ready_ && text_.starts_with(probe::kReady)) {
        ready_ = true;
        text_.erase(0, probe::kReady.size());
        deadlineNs_ = nowNs + ns(kAnswerTime);
    }
    if (const size_t line = text_.find('\n'); ready_ && line != std::string::npos) {
        if (const std::optional<probe::Report> report = probe::decodeReport(std::string_view(text_).substr(0, line))) {
            report_ = *report;
            state_ = State::Answered;
        } else {
            state_ = State::Died; // a garbled answer is no answer
        }
        // A garbled line gets the child killed, while a good answer lets it exit on its own and be
        // reaped here.
        end(state_ != State::Answered);
    } else if (gone) {
        state_ = State::Died;
        end(false);
    } else if (nowNs >= deadlineNs_) {
        state_ = State::NoAnswer;
        end(true);
    }
    return state_;
}

} // namespace sound
