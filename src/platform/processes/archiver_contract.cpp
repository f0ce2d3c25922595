#include "platform/processes/archiver_contract.h"

#include <cstdlib>

namespace brennik {

namespace {

constexpr const char* kTemporaryPrefix = ".pkzip25-";
// Nine digits reach at most 999999999, below 2147483647, so atol cannot overflow even where long
// has 32 bits.
constexpr std::size_t kLongestProcessDigits = 9;

const char* endingOf(TemporaryKind kind) {
    return kind == TemporaryKind::Archive ? ".tmp" : ".part";
}

}  // namespace

std::optional<ArchiverExit> archiverExitFor(int code) {
    // Searched rather than cast, so a code without an entry, such as 1, gives nothing instead of
    // an invalid enum value.
    for (ArchiverExit exit : kArchiverExits) {
        if (exitCodeOf(exit) == code) return exit;
    }
    return std::nullopt;
}

const char* describeArchiverExit(ArchiverExit exit) {
    switch (exit) {
        case ArchiverExit::Ok:
            return "done";
        case ArchiverExit::Usage:
            return "not one of its two command lines, or no password could be read";
        case ArchiverExit::MissingInput:
            return "a file or its drive is missing";
        case ArchiverExit::DamagedArchive:
            return "the archive is damaged";
        case ArchiverExit::WrongPassword:
            return "the password is wrong";
        case ArchiverExit::DiskFull:
            return "the disk is full";
        case ArchiverExit::NoWriteAccess:
            return "there is no right to write there";
        case ArchiverExit::Failed:
            return "another failure";
        case ArchiverExit::NotASafeFile:
            return "it is no safe file";
        case ArchiverExit::SourceChanged:
            return "another program wrote the file meanwhile";
        case ArchiverExit::NotARegularFile:
            return "it is no plain file";
        case ArchiverExit::NoWindowEntry:
            return "the archiver could not show its window";
        case ArchiverExit::UnsupportedMethod:
            return "it was packed by a method this archiver does not unpack";
        case ArchiverExit::TooLarge:
            return "the file is too large for this file system";
        case ArchiverExit::NoReadAccess:
            return "there is no right to read the file";
    }
    return "";
}

std::string archiverTemporaryName(long process, TemporaryKind kind) {
    return kTemporaryPrefix + std::to_string(process) + endingOf(kind);
}

std::optional<ArchiverTemporary> parseArchiverTemporary(const std::string& name) {
    const std::string prefix = kTemporaryPrefix;
    if (!name.starts_with(prefix)) return std::nullopt;
    for (TemporaryKind kind : {TemporaryKind::Archive, TemporaryKind::PlainText}) {
        const std::string ending = endingOf(kind);
        // The length test demands at least one character between prefix and ending:
        // ".pkzip25-.tmp" has 9 + 4 = 13 and is refused.
        if (!name.ends_with(ending) || name.size() <= prefix.size() + ending.size()) continue;
        std::string digits =
            name.substr(prefix.size(), name.size() - prefix.size() - ending.size());
        // atol would accept a sign or leading blanks and stop at the first stray character, so
        // only pure digits go on to it.
        if (digits.size() > kLongestProcessDigits ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        long owner = std::atol(digits.c_str());
        if (owner <= 0) return std::nullopt;
        // ".pkzip25-4711.part" arrives here as owner 4711 and PlainText.
        return ArchiverTemporary{owner, kind};
    }
    return std::nullopt;
}

}  // namespace brennik
