#include "archiver/archiver_program.h"

#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "archiver/safe_file_codec.h"
#include "archiver/safe_file_policy.h"
#include "platform/basics/memory.h"
#include "platform/files/file_services.h"
#include "platform/files/host_path.h"
#include "platform/files/path_mapper.h"
#include "platform/host_platform.h"
#include "platform/processes/secrets.h"
#include "platform/processes/size_limit.h"
#include "platform/processes/window_registry.h"

namespace brennik {

namespace {

constexpr const char* kPasswordSwitch = "-PASSWORD=";
constexpr const char* kPasswordDescriptorSwitch = "-PASSWORD-FD=";
constexpr const char* kWindowTitle = "pkzip25";

struct CommandLine {
    bool add = false;
    std::string password;
    std::string archive;
    std::string file;
};

// Copies a password argument and blanks it in the process's own arguments, which other users
// can read. False when the argument is no password.
bool takePassword(char* argument, std::string& password) {
    std::size_t prefix = std::strlen(kPasswordSwitch);
    if (std::strlen(argument) < prefix ||
        !equalsIgnoringCase(std::string(argument, prefix), kPasswordSwitch)) {
        return false;
    }
    password = argument + prefix;
    std::memset(argument + prefix, '*', std::strlen(argument + prefix));
    return true;
}

// The descriptor a "-PASSWORD-FD=<n>" argument names; nothing for any other argument.
std::optional<int> passwordDescriptor(const std::string& argument) {
    std::size_t prefix = std::strlen(kPasswordDescriptorSwitch);
    if (argument.size() <= prefix || argument.size() > prefix + 4 ||
        !equalsIgnoringCase(argument.substr(0, prefix), kPasswordDescriptorSwitch)) {
        return std::nullopt;
    }
    int descriptor = 0;
    for (char c : argument.substr(prefix)) {
        if (c < '0' || c > '9') return std::nullopt;
        descriptor = descriptor * 10 + (c - '0');
    }
    return descriptor;
}

bool parse(int argc, char** argv, CommandLine& line) {
    // Every password leaves the visible arguments first, whatever else is wrong with the line;
    // one out of place is wiped as soon as it is read.
    std::string misplaced;
    WipedAtScopeEnd misplacedWiped(misplaced);
    bool passwordSecond = false;
    for (int i = 1; i < argc; ++i) {
        std::string& into = i == 2 ? line.password : misplaced;
        wipe(into);
        if (takePassword(argv[i], into) && i == 2) passwordSecond = true;
    }
    // The program's own channel: a pipe no other user can read, unlike the arguments.
    if (auto descriptor = argc > 2 ? passwordDescriptor(argv[2]) : std::nullopt) {
        passwordSecond = readHandedSecret(*descriptor, line.password);
    }
    // An empty password would make an archive that anyone opens.
    if (!passwordSecond || line.password.empty()) return false;
    std::string verb = argv[1];
    if (equalsIgnoringCase(verb, "-add") && argc == 5) {
        line.add = true;
        line.file = argv[4];
    } else if (!(equalsIgnoringCase(verb, "-extract") && argc == 4)) {
        return false;
    }
    line.archive = argv[3];
    return true;
}

void printUsage() {
    std::cerr << "usage: pkzip25 -add -PASSWORD-FD=<descriptor> \"<archive without extension>\" "
                 "\"<file>\"\n"
                 "       pkzip25 -extract -PASSWORD-FD=<descriptor> \"<archive>\"\n"
                 "The password is read from the descriptor up to its end (at most 4096 bytes,\n"
                 "not empty). -PASSWORD=<password> also serves, but other users can read the\n"
                 "arguments of a running program. An add or an extract takes an entry only\n"
                 "by its archive's name: "
              << kEntryNameRule
              << "\n"
                 "A path that starts with /, ./ or ../, or holds no backslash, is a path of this\n"
                 "machine, as a shell gives it; C:\\... is a path on a drive of Brennik's drive\n"
                 "table, and \\... one on the current drive.\n"
                 "exit codes:\n";
    for (ArchiverExit exit : kArchiverExits) {
        std::cerr << (exitCodeOf(exit) < 10 ? "   " : "  ") << exitCodeOf(exit) << " "
                  << describeArchiverExit(exit) << "\n";
    }
    std::cerr << "Nothing is written on any failure; a file of the same name is replaced only\n"
                 "by a complete and checked one.\n";
}

// Whether a path on the command line is a shell's: one that starts with "/", "./" or "../", or
// holds no backslash. The others are Windows paths ("C:\...", "\..."), as the program gives.
bool isShellPath(const std::string& path) {
    return path.starts_with('/') || path.starts_with("./") || path.starts_with("../") ||
           path.find('\\') == std::string::npos;
}

// The host path of a path on the command line, by its form.
Result<std::string> hostPathOf(const std::string& path, FileSystem& fs, FileServices& files) {
    if (!isShellPath(path)) return files.toHost(path);
    if (path.starts_with('/')) return {path, ErrorNumber::None};
    auto folder = fs.workingDirectory();
    if (!folder.ok()) return folder;
    return {folder.value + "/" + path, ErrorNumber::None};
}

ArchiverOutcome run(const CommandLine& line, FileSystem& fs, FileServices& files,
                    WindowRegistry::Entry& window) {
    SafeFileCodec codec(fs, [&window](std::uint64_t done, std::uint64_t total) {
        window.publishProgress(done, total);
    });
    auto archive = hostPathOf(line.archive, fs, files);
    if (!archive.ok()) {
        return {ArchiverExit::MissingInput, "the drive of " + line.archive + " is not ready", ""};
    }
    if (!line.add) {
        auto folder = fs.workingDirectory();
        if (!folder.ok()) {
            return {ArchiverExit::NoWriteAccess, "the current folder cannot be read", ""};
        }
        return codec.extract(archive.value, line.password, folder.value);
    }
    auto file = hostPathOf(line.file, fs, files);
    if (!file.ok()) {
        return {ArchiverExit::MissingInput, "the drive of " + line.file + " is not ready", ""};
    }
    return codec.pack(file.value, hostBaseName(file.value), archive.value + ".ZIP", line.password);
}

}  // namespace

int runArchiver(int argc, char** argv) {
    // Archives and temporaries are the user's alone, and the password leaves no core dump.
    keepSecretsInProcess();
    failWritesPastTheSizeLimit();
    // Each deflated piece keeps a buffer of its own size while it waits its turn.
    returnLargeBuffersWhenFreed();
    CommandLine line;
    if (!parse(argc, argv, line)) {
        printUsage();
        return static_cast<int>(ArchiverExit::Usage);
    }
    HostPlatform host;

    // The window that the starter waits for; let go of on every way out.
    WindowRegistry registry(host.folders.runtime + "/windows");
    auto window = failed(host.runtimeFolder) ? nullptr : registry.hold(kWindowTitle);
    ArchiverOutcome outcome;
    if (failed(host.runtimeFolder)) {
        outcome = {ArchiverExit::NoWindowEntry,
                   host.folders.runtime + " is not a private folder of this user", ""};
    } else if (!window) {
        // The caller would stop waiting while the work went on.
        outcome = {ArchiverExit::NoWindowEntry,
                   "cannot register the window in " + host.folders.runtime + "/windows", ""};
    } else {
        outcome = run(line, host.fs, host.files, *window);
    }
    wipe(line.password);
    if (!outcome.ok()) std::cerr << "pkzip25: " << outcome.message << "\n";
    if (!outcome.warning.empty()) std::cerr << "pkzip25: warning: " << outcome.warning << "\n";
    return static_cast<int>(outcome.status);
}

}  // namespace brennik
