#pragma once

#include <string>
#include <vector>

// The program's command line: nothing (the window alone), one file (taken as a file dropped on
// the safe), or what GNU programs answer to.
namespace brennik {

enum class CommandKind {
    Window,   // no argument
    File,     // one file: locked, or unlocked when the safe list holds it
    Help,     // --help: the usage on standard output, exit 0
    Version,  // --version: the version on standard output, exit 0
    Usage,    // anything else: problem on standard error, exit kUsageExit
};

inline constexpr int kUsageExit = 2;

struct CommandLine {
    CommandKind kind = CommandKind::Window;
    std::string file;     // as given, for File
    std::string problem;  // for Usage
};

// Reads the arguments after the program's name. "--" ends the options: what follows is a file
// even when it starts with "-".
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string helpText();
std::string versionText();

}  // namespace brennik
