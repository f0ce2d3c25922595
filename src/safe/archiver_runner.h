#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/app_state.h"
#include "common/program_services.h"
#include "platform/processes/archiver_contract.h"
#include "safe/help_pages.h"

// The outside archiver: its command lines, its start, and the wait for its window to go.
namespace brennik {

enum class ArchiverKind { Add, Extract };

// The archiver executable's expected byte length. No build of ours is empty, so a working
// archiver always gets the long suffix, whatever its size after a rebuild or an upgrade; the
// short one serves only when the archiver is missing.
inline constexpr std::uint64_t ArchiverBuildLength = 0;
// The short suffix's character: a letter, which every command line and archiver carries as it is.
inline constexpr char kShortPasswordSuffixCode = 107;
inline constexpr const char* kLongPasswordSuffix = "wR8&";
// The settings keys that hold the suffixes (section OPTIONS).
inline constexpr const char* kShortSuffixKey = "SHORTSUFFIX";
inline constexpr const char* kLongSuffixKey = "LONGSUFFIX";
inline constexpr const char* kBusyCaption = " Processing - One moment please...";
inline constexpr const char* kArchiverWindowTitle = "pkzip25";

// The command line of an add (archive without extension, file) or an extract (archive with
// ".ZIP"); the password is handed over beside it.
std::string archiverCommandLine(ArchiverKind kind, const std::string& archive,
                                const std::string& file = "");

// What the archiver's end says, for a message: "code 6: the disk is full".
std::string archiverEndText(std::optional<int> exitCode);
// The signal that ended the archiver before it was done; nothing where it ended by itself or
// its end could not be told.
std::optional<int> signalThatEndedArchiver(std::optional<int> exitCode);

// How a run of the archiver ended, by the one rule for both operations: it worked when the
// archiver said so (exit 0) and the file it was to write stands, new.
enum class ArchiverEnd {
    Done,
    Failed,  // the archiver said it failed, or its end could not be told
    NoFile,  // it said it worked, yet the file is not there
};

struct ArchiverRun {
    ArchiverEnd end = ArchiverEnd::Done;
    std::optional<int> exitCode;
};

class ArchiverRunner {
  public:
    ArchiverRunner(AppState& state, ProgramServices& services);

    // Starts the archiver and returns at once: true when it counts as started (its file in the
    // program folder could be measured and the start worked).
    bool StartArchiver(ArchiverKind kind, const std::string& password, const std::string& archive,
                       const std::string& file = "");
    // Returns when the archiver's window is gone; never before 3000 ms.
    void WaitForArchiver();
    // The archiver's exit code once it has ended, after its window went; waits a little for
    // the end, keeping the window painted. Nothing when the end cannot be told.
    std::optional<int> archiverExitCode();
    // After the wait: how the run ended, by its exit code and the file it was to write (a Windows
    // path), which must differ from before where something stood there.
    ArchiverRun judgeRun(const std::string& expectedFile,
                         const std::optional<FileIdentity>& before);
    // Puts the archiver's shortcut on the desktop and shows the "Whoopsie!" page of the
    // operation that could not run.
    void ReportMissingArchiver(HelpPages& help, ArchiverKind kind);

    // The suffix for an archiver file of this length (or none that could be measured).
    std::string suffixFor(bool measured, std::uint64_t length);

  private:
    std::string storedSuffix(const char* key, const std::string& fallback);

    AppState& state_;
    ProgramServices& services_;
};

}  // namespace brennik
