/*
 * Runs the outside archiver in steps that build on each other: StartArchiver hands over the
 * command line and the suffixed password, WaitForArchiver sleeps until the archiver's window is
 * gone, and judgeRun weighs the exit code and the written file. The runner keeps no record of a
 * run itself; processes, windows, files and the clock are reached through the shared services_.
 * The free functions turn a kind into a command line and an exit code into words.
 */
#include "safe/archiver_runner.h"

#include "platform/processes/process_starter.h"
#include "platform/processes/secrets.h"

namespace brennik {

namespace {

constexpr int kFirstPause = 3000;
constexpr int kPollInterval = 1000;
// The archiver lets go of its window as its last step; its end follows at once.
constexpr int kLongestEndWait = 5000;
constexpr int kEndPoll = 50;

// A suffix is a run of printable characters without blanks or quotes, as the command line once
// carried it; any other stands for the default, as it always has.
bool isUsableSuffix(const std::string& suffix) {
    if (suffix.empty()) return false;
    for (char c : suffix) {
        if (c <= ' ' || c == '"' || c == 127) return false;
    }
    return true;
}

}  // namespace

std::optional<int> signalThatEndedArchiver(std::optional<int> exitCode) {
    // No code of its own: something else ended it.
    if (!exitCode || archiverExitFor(*exitCode)) return std::nullopt;
    // A code the archiver gives by itself was sorted out above, so it is never read as a signal
    // here.
    return signalThatEnded(*exitCode);
}

std::string archiverEndText(std::optional<int> exitCode) {
    if (!exitCode) return "its end could not be told";
    if (auto signal = signalThatEndedArchiver(exitCode)) {
        return "it was ended by " + signalName(*signal) + " before it was done";
    }
    std::string code = "code " + std::to_string(*exitCode);
    auto exit = archiverExitFor(*exitCode);
    // A code that archiverExitFor does not know, or the general Failed, adds no description: the
    // bare code is the message.
    if (!exit || *exit == ArchiverExit::Failed) return code;
    return code + ": " + describeArchiverExit(*exit);
}

std::string archiverCommandLine(ArchiverKind kind, const std::string& archive,
                                const std::string& file) {
    // The password goes through a pipe, which no other user can read, not the arguments.
    const std::string command =
        kind == ArchiverKind::Extract ? "PKZip25.exe -extract " : "PKZip25.exe -add ";
    std::string line = command + "-PASSWORD-FD=" + std::to_string(kHandedSecretDescriptor) + " " +
                       quoteArgument(archive, true);
    if (kind == ArchiverKind::Add) line += " " + quoteArgument(file, true);
    return line;
}

ArchiverRunner::ArchiverRunner(AppState& state, ProgramServices& services)
    : state_(state), services_(services) {}

std::string ArchiverRunner::storedSuffix(const char* key, const std::string& fallback) {
    std::string stored = services_.settings.ReadSetting(kOptions, key);
    return isUsableSuffix(stored) ? stored : fallback;
}

std::string ArchiverRunner::suffixFor(bool measured, std::uint64_t length) {
    // With ArchiverBuildLength at 0, a measured file of 40000 bytes takes the long suffix; an
    // unmeasured one takes the short suffix, whatever length says.
    if (!measured || length == ArchiverBuildLength) {
        return storedSuffix(kShortSuffixKey, std::string(1, kShortPasswordSuffixCode));
    }
    return storedSuffix(kLongSuffixKey, kLongPasswordSuffix);
}

bool ArchiverRunner::StartArchiver(ArchiverKind kind, const std::string& password,
                                   const std::string& archive, const std::string& file) {
    auto length = services_.files.programLength(state_.AppFolder + "pkzip25.exe");
    const std::string suffix = suffixFor(length.ok(), length.value);
    std::string fullPassword;
    // Room for both parts is taken first: an append that had to grow the string would leave a copy
    // of the password in the freed memory, where the wipe below does not reach.
    fullPassword.reserve(password.size() + suffix.size());
    fullPassword.append(password).append(suffix);
    WipedAtScopeEnd fullPasswordWiped(fullPassword);
    bool started =
        !failed(services_.processes.start(archiverCommandLine(kind, archive, file), &fullPassword));
    return length.ok() && started;
}

void ArchiverRunner::WaitForArchiver() {
    // The window need not be up right after the start; without this pause the first look could
    // miss it and end the wait too early.
    services_.clock.sleep(kFirstPause);
    while (services_.windows.exists(kArchiverWindowTitle)) services_.clock.sleep(kPollInterval);
}

std::optional<int> ArchiverRunner::archiverExitCode() {
    for (int waited = 0;; waited += kEndPoll) {
        // Asked before the time is checked, so a last look follows the final sleep: at 0, 50 and
        // so on to 5000 ms, 101 looks with 100 sleeps between them.
        if (auto code = services_.processes.lastExitCode(0)) return code;
        if (waited >= kLongestEndWait) return std::nullopt;
        services_.clock.sleep(kEndPoll);
    }
}

ArchiverRun ArchiverRunner::judgeRun(const std::string& expectedFile,
                                     const std::optional<FileIdentity>& before) {
    // Comes before the look at the file, since it waits for the process to end.
    std::optional<int> exitCode = archiverExitCode();
    auto now = services_.files.identity(expectedFile);
    bool made = now.ok() && (!before || now.value != *before);
    // An unknown exit code differs from Ok too, so it counts as Failed even when a new file
    // stands.
    if (exitCode != exitCodeOf(ArchiverExit::Ok)) return {ArchiverEnd::Failed, exitCode};
    return {made ? ArchiverEnd::Done : ArchiverEnd::NoFile, exitCode};
}

void ArchiverRunner::ReportMissingArchiver(HelpPages& help, ArchiverKind kind) {
    services_.files.copyFile(state_.AppFolder + "getpk.url",
                             "C:\\WINDOWS\\DESKTOP\\Get PKZip25.url");
    help.ShowHelpPage(
        helpPage(kind == ArchiverKind::Add ? HelpPageId::AddMissing : HelpPageId::ExtractMissing));
}

}  // namespace brennik
