#include "platform/processes/process_starter.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/files/file_system.h"
#include "platform/files/path_mapper.h"
#include "platform/processes/secrets.h"

extern char** environ;

namespace brennik {

namespace {

constexpr int kSignalledExit = 128;

}  // namespace

std::optional<int> signalThatEnded(int exitCode) {
    int signal = exitCode - kSignalledExit;
    if (signal <= 0 || signal >= NSIG) return std::nullopt;
    return signal;
}

std::string signalName(int signal) {
    const char* name = ::sigabbrev_np(signal);
    return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

namespace {

// The split pieces of a line, which may carry a password, are wiped before they are freed.
class WipedArguments {
  public:
    explicit WipedArguments(std::vector<std::string>& arguments) : arguments_(arguments) {}
    ~WipedArguments() {
        for (std::string& argument : arguments_) wipe(argument);
    }
    WipedArguments(const WipedArguments&) = delete;
    WipedArguments& operator=(const WipedArguments&) = delete;

  private:
    std::vector<std::string>& arguments_;
};

}  // namespace

std::vector<std::string> splitCommandLine(const std::string& line) {
    // A line may carry a password: room for every piece up front, so that no growing buffer
    // leaves a copy of part of it behind, and the working copy wiped at the end.
    std::vector<std::string> arguments;
    arguments.reserve(line.size() / 2 + 1);
    std::string current;
    current.reserve(line.size());
    WipedAtScopeEnd currentWiped(current);
    bool inArgument = false;
    bool quoted = false;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            std::size_t run = 0;
            while (i < line.size() && line[i] == '\\') {
                ++run;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                current.append(run / 2, '\\');
                if (run % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(run, '\\');
            }
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument) arguments.push_back(current);
    return arguments;
}

std::string quoteArgument(const std::string& text, bool alwaysQuoted) {
    if (!alwaysQuoted && !text.empty() && text.find_first_of(" \t\"") == std::string::npos) {
        return text;
    }
    // Room for the worst case: a growing buffer would leave copies of a password behind.
    std::string quoted;
    quoted.reserve(2 * text.size() + 2);
    quoted += '"';
    std::size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string findIn(const std::string& folder, const std::string& name) {
    std::string exact = folder + "/" + name;
    if (isExecutableFile(exact)) return exact;
    std::string program = withoutExeEnding(name).value_or(name);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return "";
    std::string found;
    while (dirent* d = ::readdir(dir)) {
        std::string entry = d->d_name;
        if ((equalsIgnoringCase(entry, name) || equalsIgnoringCase(entry, program)) &&
            isExecutableFile(folder + "/" + entry)) {
            found = folder + "/" + entry;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

HostProcessStarter::HostProcessStarter(std::string programFolder)
    : programFolder_(std::move(programFolder)) {}

std::string HostProcessStarter::findProgram(const std::string& name) const {
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) return "";
    std::vector<std::string> folders{programFolder_, "."};
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t colon = rest.find(':', start);
        if (colon == std::string::npos) colon = rest.size();
        if (colon > start) folders.push_back(rest.substr(start, colon - start));
        start = colon + 1;
    }
    for (const auto& folder : folders) {
        std::string found = findIn(folder, name);
        if (!found.empty()) return found;
    }
    return "";
}

namespace {

// Tells the parent a number through a pipe. A failed write is not told: the parent then reads
// the pipe's end.
void tell(int pipe, int value) {
    ssize_t written = ::write(pipe, &value, sizeof value);
    static_cast<void>(written);
}

// Closes every descriptor from 3 on but the ones kept (at most three, -1 for none).
void closeAllBut(std::array<int, 3> kept) {
    std::sort(kept.begin(), kept.end());
    unsigned from = 3;
    for (int fd : kept) {
        if (fd < static_cast<int>(from)) continue;
        if (static_cast<unsigned>(fd) > from) ::close_range(from, static_cast<unsigned>(fd) - 1, 0);
        from = static_cast<unsigned>(fd) + 1;
    }
    ::close_range(from, ~0U, 0);
}

// In the started program's process, before its exec: the secret's pipe becomes
// kHandedSecretDescriptor, kept across the exec; report, which it may have to leave, is returned
// where it now is.
int placeSecret(int secret, int report) {
    if (secret < 0) return report;
    if (report == kHandedSecretDescriptor) {
        report = ::fcntl(report, F_DUPFD_CLOEXEC, kHandedSecretDescriptor + 1);
    }
    if (secret == kHandedSecretDescriptor) {
        ::fcntl(secret, F_SETFD, 0);
    } else {
        ::dup2(secret, kHandedSecretDescriptor);
        ::close(secret);
    }
    return report;
}

// The watcher's life, in the forked child: it keeps only its pipes, starts the program in a
// session of its own, reports a failed start through report and the program's exit code
// through exitCode, and ends.
[[noreturn]] void watchProgram(const std::string& program, std::vector<char*>& argv, int report,
                               int exitCode, int secret) {
    closeAllBut({report, exitCode, secret});
    pid_t started = ::fork();
    if (started == 0) {
        ::setsid();
        report = placeSecret(secret, report);
        ::execve(program.c_str(), argv.data(), environ);
        tell(report, errno);
        ::_exit(127);
    }
    if (secret >= 0) ::close(secret);
    if (started < 0) {
        tell(report, errno);
        ::_exit(0);
    }
    ::close(report);
    // This copy of the parent's memory lives as long as the program runs: the arguments go.
    for (char** argument = argv.data(); *argument; ++argument) {
        volatile char* bytes = *argument;
        while (*bytes) *bytes++ = '\0';
    }
    int status = 0;
    while (::waitpid(started, &status, 0) < 0 && errno == EINTR) {
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalledExit + WTERMSIG(status);
    tell(exitCode, code);
    ::_exit(0);
}

// A pipe that holds the whole secret, its writing end closed: the reading end, or -1 with
// errno set. Written before the program runs, so it must fit the pipe at once.
int pipeHolding(const std::string& secret) {
    if (secret.size() > kLongestHandedSecret) {
        errno = E2BIG;
        return -1;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    ssize_t written;
    do {
        written = ::write(ends[1], secret.data(), secret.size());
    } while (written < 0 && errno == EINTR);
    int failure =
        written == static_cast<ssize_t>(secret.size()) ? 0 : (written < 0 ? errno : E2BIG);
    ::close(ends[1]);
    // The program reads as programs do, waiting for what is not there yet.
    if (failure == 0 && ::fcntl(ends[0], F_SETFL, 0) != 0) failure = errno;
    if (failure != 0) {
        ::close(ends[0]);
        errno = failure;
        return -1;
    }
    return ends[0];
}

// What the watcher reported of the start: 0 when the program runs, else the errno of the exec.
int readStartReport(int report) {
    int failure = 0;
    ssize_t n;
    do {
        n = ::read(report, &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    ::close(report);
    return n == static_cast<ssize_t>(sizeof failure) ? failure : 0;
}

}  // namespace

ErrorNumber HostProcessStarter::start(const std::string& commandLine, const std::string* secret) {
    std::vector<std::string> arguments = splitCommandLine(commandLine);
    WipedArguments argumentsWiped(arguments);
    if (arguments.empty()) return ErrorNumber::FileNotFound;
    std::string program = findProgram(arguments[0]);
    if (program.empty()) return ErrorNumber::FileNotFound;
    forgetLastStart();

    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The started program is no child of ours: a watcher process starts it, waits for it and
    // writes its exit code into a pipe. A second pipe, closed by the exec, tells whether the
    // start worked; a third holds the secret.
    int secretPipe = secret ? pipeHolding(*secret) : -1;
    if (secret && secretPipe < 0) return errorFromErrno(errno, program);
    int report[2];
    int exitCode[2];
    auto closeAll = [&](std::initializer_list<int> fds) {
        for (int fd : fds) {
            if (fd >= 0) ::close(fd);
        }
    };
    if (::pipe2(report, O_CLOEXEC) != 0) {
        int failure = errno;
        closeAll({secretPipe});
        return errorFromErrno(failure, program);
    }
    if (::pipe2(exitCode, O_CLOEXEC) != 0) {
        int failure = errno;
        closeAll({report[0], report[1], secretPipe});
        return errorFromErrno(failure, program);
    }
    pid_t watcher = ::fork();
    if (watcher < 0) {
        int failure = errno;
        closeAll({report[0], report[1], exitCode[0], exitCode[1], secretPipe});
        return errorFromErrno(failure, program);
    }
    if (watcher == 0) {
        ::close(report[0]);
        ::close(exitCode[0]);
        watchProgram(program, argv, report[1], exitCode[1], secretPipe);
    }
    closeAll({report[1], exitCode[1], secretPipe});
    watcher_ = watcher;
    exitPipe_ = exitCode[0];
    int failure = readStartReport(report[0]);
    if (failure != 0) {
        forgetLastStart();
        return errorFromErrno(failure, program);
    }
    return ErrorNumber::None;
}

std::optional<int> HostProcessStarter::lastExitCode(int waitMilliseconds) {
    if (exitPipe_ < 0) return std::nullopt;
    pollfd ready{exitPipe_, POLLIN, 0};
    int polled;
    do {
        polled = ::poll(&ready, 1, waitMilliseconds);
    } while (polled < 0 && errno == EINTR);
    if (polled <= 0) return std::nullopt;
    int code = 0;
    ssize_t n;
    do {
        n = ::read(exitPipe_, &code, sizeof code);
    } while (n < 0 && errno == EINTR);
    // The watcher ends right after writing (or has ended, closing the pipe): reaped here.
    if (watcher_ > 0) {
        int status = 0;
        while (::waitpid(static_cast<pid_t>(watcher_), &status, 0) < 0 && errno == EINTR) {
        }
        watcher_ = 0;
    }
    forgetLastStart();
    if (n != static_cast<ssize_t>(sizeof code)) return std::nullopt;
    return code;
}

void HostProcessStarter::forgetLastStart() {
    if (exitPipe_ >= 0) ::close(exitPipe_);
    exitPipe_ = -1;
    if (watcher_ > 0) {
        // The watcher ends with the started program; one still waiting is let go unreaped
        // rather than waited for.
        int status = 0;
        ::waitpid(static_cast<pid_t>(watcher_), &status, WNOHANG);
    }
    watcher_ = 0;
}

HostProcessStarter::~HostProcessStarter() { forgetLastStart(); }

}  // namespace brennik
