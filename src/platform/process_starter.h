#pragma once

#include <string>
#include <vector>

#include "platform/error_number.h"

// Starting a command line as a new process without waiting: stands in for the platform's
// process start. The line is split as Windows splits it; the program is searched in the program
// folder, then the current folder, then PATH, where "NAME.exe" also finds the host's "NAME".
namespace brennik {

// The arguments of a command line by the Windows rules (blanks separate outside quotes; 2n
// backslashes before a quote give n and the quote toggles quoting; 2n+1 give n and a quote).
std::vector<std::string> splitCommandLine(const std::string& commandLine);

// The text that splitCommandLine reads back as the one argument text: unchanged when it holds no
// blank, tab or quote (unless alwaysQuoted), else in quotes with the Windows escapes.
std::string quoteArgument(const std::string& text, bool alwaysQuoted = false);

class ProcessStarter {
  public:
    virtual ~ProcessStarter() = default;
    // Starts the command line and returns at once; FileNotFound when no program of that name is
    // found, or the error of the start. Nothing of the process is kept.
    virtual ErrorNumber start(const std::string& commandLine) = 0;
};

class HostProcessStarter final : public ProcessStarter {
  public:
    // programFolder is the host folder searched first.
    explicit HostProcessStarter(std::string programFolder);
    ErrorNumber start(const std::string& commandLine) override;

    // The host path of the program, "" when none is found.
    std::string findProgram(const std::string& name) const;

  private:
    std::string programFolder_;
};

// This process's id, which names its temporary files.
long currentProcessId();
// Whether a process of this id still runs (a temporary named after a dead one is left over).
bool processIsRunning(long id);

}  // namespace brennik
