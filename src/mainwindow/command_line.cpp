/*
 * Sorts the arguments into options and files in one pass, then judges the number of files, and
 * supplies the texts for help and version.
 */
#include "mainwindow/command_line.h"

namespace brennik {

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            // Returning at once makes the first deciding option win: "--help --bad" gives the
            // help, "--bad --help" the usage error.
            return {CommandKind::Help, "", ""};
        } else if (!optionsEnded && argument == "--version") {
            return {CommandKind::Version, "", ""};
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is one character long, so it falls through and counts as a file name.
            return {CommandKind::Usage, "", "unknown option '" + argument + "'"};
        } else {
            files.push_back(argument);
        }
    }
    // Checked after the loop, so an unknown option is reported ahead of a surplus file.
    if (files.size() > 1) return {CommandKind::Usage, "", "one file at a time"};
    if (files.size() == 1) {
        if (files[0].empty()) return {CommandKind::Usage, "", "an empty file name"};
        line = {CommandKind::File, files[0], ""};
    }
    // With no file the line still has its default kind, Window.
    return line;
}

std::string helpText() {
    return "Usage: brennik [FILE]\n"
           "Keeps single files in a password-locked safe.\n"
           "\n"
           "Without FILE, the window opens. With FILE, the window opens and takes the file as\n"
           "a file dropped on the safe: a plain file is locked, a safe file that the safe list\n"
           "holds is unlocked.\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "\n"
           "Exit status: 0, or 2 for a command line it does not take.\n";
}

// The pieces join at compile time, so BRENNIK_VERSION must be defined as a quoted string.
std::string versionText() { return "brennik " BRENNIK_VERSION "\n"; }

}  // namespace brennik
