/*
 * Splits and quotes command lines, finds programs and starts them detached. start splits the line,
 * looks up its first argument with findProgram and launches the result through two forks, with a
 * failed launch reported as an errno through a pipe. splitCommandLine and quoteArgument follow the
 * same escape rules from opposite sides, so they must change together.
 */
#include "platform/process_starter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_system.h"
#include "platform/path_mapper.h"

extern char** environ;

namespace brennik {

std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> arguments;
    std::string current;
    // Tells an empty quoted argument from none: in a "" b the quotes set this while current stays
    // empty, so three arguments result.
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
                // Three backslashes and a quote give one backslash and a literal quote. Two give
                // one backslash, and the quote stays at i to be read next as a toggle.
                current.append(run / 2, '\\');
                if (run % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                // With no quote after them backslashes are plain, so C:\Docs\a.txt comes through
                // unchanged.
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
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : text) {
        // Held back until the next character shows whether they must be doubled.
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote is written as three, which splitCommandLine reads as one
        // backslash and a literal quote.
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
    // Folders may carry the execute bit too, hence the test for a regular file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string findIn(const std::string& folder, const std::string& name) {
    std::string exact = folder + "/" + name;
    if (isExecutableFile(exact)) return exact;
    // For "NAME.exe" this is "NAME"; for a name without that ending it is the name itself.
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
    // Only bare names are searched for; one with a path in it is refused.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) return "";
    std::vector<std::string> folders{programFolder_, "."};
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    std::size_t start = 0;
    // The last part sets colon to the size, so start passes it and the loop ends. Empty parts add
    // no folder, and neither does an unset PATH.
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

ErrorNumber HostProcessStarter::start(const std::string& commandLine) {
    std::vector<std::string> arguments = splitCommandLine(commandLine);
    if (arguments.empty()) return ErrorNumber::FileNotFound;
    std::string program = findProgram(arguments[0]);
    if (program.empty()) return ErrorNumber::FileNotFound;

    std::vector<char*> argv;
    // argv points into arguments, which must stay untouched until execve. The program sees its
    // name as typed, not the path found.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The started program must not stay our child: a middle process starts it and ends at once,
    // and a pipe that closes on exec tells whether the start worked.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errorFromErrno(errno, program);
    pid_t middle = ::fork();
    if (middle < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return errorFromErrno(errno, program);
    }
    if (middle == 0) {
        ::close(report[0]);
        pid_t started = ::fork();
        if (started == 0) {
            ::setsid();
            ::execve(program.c_str(), argv.data(), environ);
            // Saved at once, since write may change errno.
            int failure = errno;
            (void)::write(report[1], &failure, sizeof failure);
            ::_exit(127);
        }
        if (started < 0) {
            int failure = errno;
            (void)::write(report[1], &failure, sizeof failure);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    // Collects the middle process, which would otherwise stay behind as a zombie. It ends right
    // after its fork, so the wait is short.
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int failure = 0;
    ssize_t n;
    do {
        // A successful exec closes the last write end and gives 0 bytes; a failed one sends its
        // errno first. This process must have closed its own write end by now, or the read would
        // never end.
        n = ::read(report[0], &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    return n == static_cast<ssize_t>(sizeof failure) ? errorFromErrno(failure, program)
                                                     : ErrorNumber::None;
}

long currentProcessId() { return static_cast<long>(::getpid()); }

bool processIsRunning(long id) {
    // kill takes 0 and negative numbers as process groups, not as one process. Signal 0 below
    // sends nothing and only checks.
    if (id <= 0) return false;
    // Another user's process answers EPERM: it runs.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace brennik
