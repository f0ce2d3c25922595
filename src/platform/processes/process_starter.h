#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/basics/error_number.h"
#include "platform/processes/secrets.h"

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
    // found, or the error of the start. A secret, when given, reaches the program through a pipe
    // that it alone holds, on kHandedSecretDescriptor: unlike its arguments and environment, no
    // other user can read that.
    virtual ErrorNumber start(const std::string& commandLine, const std::string* secret) = 0;
    // The exit code of the program started last, once it has ended, waiting for that at most
    // waitMilliseconds; nothing when it has not ended by then, was not started, or its end
    // cannot be told.
    virtual std::optional<int> lastExitCode(int waitMilliseconds) = 0;
};

// A program that a signal ended has the exit code 128 + the signal's number, as a shell gives
// it. The signal of such an exit code, or nothing for one the program gave itself.
std::optional<int> signalThatEnded(int exitCode);
// The signal's name, "SIGKILL"; "signal 70" for one without.
std::string signalName(int signal);

class HostProcessStarter final : public ProcessStarter {
  public:
    // programFolder is the host folder searched first.
    explicit HostProcessStarter(std::string programFolder);
    ~HostProcessStarter() override;
    HostProcessStarter(const HostProcessStarter&) = delete;
    HostProcessStarter& operator=(const HostProcessStarter&) = delete;
    ErrorNumber start(const std::string& commandLine, const std::string* secret) override;
    std::optional<int> lastExitCode(int waitMilliseconds) override;

    // The host path of the program, "" when none is found.
    std::string findProgram(const std::string& name) const;

  private:
    // Lets go of the last start's watcher, reaping it.
    void forgetLastStart();

    std::string programFolder_;
    // A small process of ours that waits for the started program and writes its exit code.
    long watcher_ = 0;
    int exitPipe_ = -1;
};

}  // namespace brennik
