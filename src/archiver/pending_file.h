#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "archiver/archiver_status.h"

namespace brennik {

// What a pending file becomes: its temporary's name, where one is needed, says so.
enum class PendingKind { Archive, PlainText };

// A file being written in a folder, owner-only: anonymous until it is committed under its
// name, so that a failure or a kill leaves nothing behind. Where the file system has no
// anonymous files it has a short hidden name that the next run removes.
class PendingFile {
  public:
    PendingFile(std::string folder, std::string name, PendingKind kind);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    ArchiverOutcome open();
    ArchiverOutcome append(const void* data, std::size_t size);
    ArchiverOutcome writeAt(const void* data, std::size_t size, std::uint64_t offset);
    bool readAt(std::uint64_t offset, void* data, std::size_t size) const;
    // Has the system start writing what was written there to the disk, without waiting.
    void startWriteBack(std::uint64_t offset, std::size_t size);
    std::uint64_t size() const { return size_; }
    // Sets the permission bits and the modification time, and flushes the file to the disk.
    ArchiverOutcome finish(mode_t mode, std::optional<std::int64_t> modified);
    // Puts the file in place under its name, over a file that stands there.
    ArchiverOutcome commit();

    std::string target() const { return folder_ + "/" + name_; }

  private:
    std::string temporaryName() const;

    std::string folder_;
    std::string name_;
    PendingKind kind_;
    std::string named_;  // the temporary's name while it has one
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Removes the temporaries of earlier runs in folder whose process has ended.
void removeStaleTemporaries(const std::string& folder);

// Flushes a folder's entries to the disk.
ArchiverOutcome syncFolder(const std::string& folder);

}  // namespace brennik
