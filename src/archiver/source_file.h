#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "archiver/archiver_status.h"

namespace brennik {

// The file being packed: a regular file only (no link followed, no pipe waited on), and
// one that nobody changes while it is read.
class SourceFile {
  public:
    explicit SourceFile(std::string path) : path_(std::move(path)) {}
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    ArchiverOutcome open();
    // Fills buffer as far as the file goes; the count read, or -1 with outcome set.
    long long read(unsigned char* buffer, std::size_t size, ArchiverOutcome& outcome);
    // Whether the file still is what it was when opened and all of it was read.
    ArchiverOutcome checkUnchanged(std::uint64_t bytesRead) const;

    std::uint64_t size() const { return size_; }
    mode_t permissions() const { return permissions_; }
    std::int64_t modified() const { return modified_; }

  private:
    struct Identity {
        std::uint64_t size = 0;
        std::int64_t modifiedSeconds = 0;
        long modifiedNanoseconds = 0;
        std::int64_t changedSeconds = 0;
        long changedNanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };
    bool identify(Identity& identity) const;

    std::string path_;
    int fd_ = -1;
    Identity opened_;
    std::uint64_t size_ = 0;
    mode_t permissions_ = 0;
    std::int64_t modified_ = 0;
};

}  // namespace brennik
