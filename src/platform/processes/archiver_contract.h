#pragma once

#include <optional>
#include <string>

// What the outside archiver and the program that starts it agree on: its exit codes and the
// names of the temporaries it may leave behind. Both sides include this one table.
namespace brennik {

// How an archiver run ended; the value is its exit code.
enum class ArchiverExit : int {
    Ok = 0,
    Usage = 2,
    MissingInput = 3,
    // Cut, grown or its records broken (whatever the password), or its content does not match
    // its authentication code.
    DamagedArchive = 4,
    WrongPassword = 5,
    DiskFull = 6,
    NoWriteAccess = 7,
    Failed = 8,
    NotASafeFile = 9,        // not one enciphered file under the archive's own name
    SourceChanged = 10,      // another program wrote the file while it was packed
    NotARegularFile = 11,    // the file to pack is a link, a pipe, a folder or a device
    NoWindowEntry = 12,      // the window that the caller waits for could not be made
    UnsupportedMethod = 13,  // a safe file packed by a method this archiver does not unpack
    TooLarge = 14,           // past the largest file its file system holds, or a size limit
    NoReadAccess = 15,       // the file to pack or the archive to unpack may not be read
};

// Every code, in order, for a usage text or a table.
inline constexpr ArchiverExit kArchiverExits[] = {
    ArchiverExit::Ok,
    ArchiverExit::Usage,
    ArchiverExit::MissingInput,
    ArchiverExit::DamagedArchive,
    ArchiverExit::WrongPassword,
    ArchiverExit::DiskFull,
    ArchiverExit::NoWriteAccess,
    ArchiverExit::Failed,
    ArchiverExit::NotASafeFile,
    ArchiverExit::SourceChanged,
    ArchiverExit::NotARegularFile,
    ArchiverExit::NoWindowEntry,
    ArchiverExit::UnsupportedMethod,
    ArchiverExit::TooLarge,
    ArchiverExit::NoReadAccess,
};

inline int exitCodeOf(ArchiverExit exit) { return static_cast<int>(exit); }

// The exit as the table knows it; nothing for a code outside it.
std::optional<ArchiverExit> archiverExitFor(int code);

// What the exit means, in a few words for a message: "the disk is full".
const char* describeArchiverExit(ArchiverExit exit);

// What a temporary of the archiver becomes once it is complete.
enum class TemporaryKind { Archive, PlainText };

// The hidden name that run process gives a file while it is written, on file systems without
// anonymous files: ".pkzip25-<process>.tmp" for an archive, ".part" for an extracted file.
std::string archiverTemporaryName(long process, TemporaryKind kind);

struct ArchiverTemporary {
    long owner = 0;
    TemporaryKind kind = TemporaryKind::Archive;
};

// The run and the kind that a name of archiverTemporaryName's form stands for; nothing for
// any other name.
std::optional<ArchiverTemporary> parseArchiverTemporary(const std::string& name);

}  // namespace brennik
