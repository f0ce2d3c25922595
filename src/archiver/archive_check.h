#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "archiver/archiver_status.h"
#include "archiver/safe_file_policy.h"
#include "archiver/stream_digest.h"
#include "archiver/winzip_aes.h"
#include "archiver/worker_pool.h"
#include "platform/files/file_system.h"

namespace brennik {

// What the check after writing needs of each piece: its size and checksum under the cipher,
// the digest of its deflated bytes before it was enciphered (bytes that the deflate's own walk
// proved give the source's piece), and its plain size, for the progress.
struct PieceRecord {
    std::uint64_t storedSize = 0;
    std::size_t plainSize = 0;
    PieceDigest streamDigest{};
    std::uint32_t storedChecksum = 0;
};

// What was written, as the writer knows it.
struct WrittenEntry {
    const zip::EntryRecord& entry;
    const std::string& header;  // the local header, at the start
    const std::vector<unsigned char>& salt;
    const AesKeys& keys;
    std::uint64_t cipherStart = 0;  // where the enciphered stream starts in the archive
    const std::array<unsigned char, kAesAuthenticationSize>& code;
    const std::vector<PieceRecord>& pieces;
    const std::string& directory;  // the central directory and the end records, at the end
    std::uint64_t directoryAt = 0;
};

// The check of each piece, started once the piece is written and under way on the workers
// while the rest is packed. It reads through a view of the archive opened with it, at the
// start: where a file system serves that view wrong while the file grows (fusefat refuses every
// read of it), a check only fails to vouch for its piece, which the check after the last write
// then checks whole. start is called by one thread; the results are taken by one thread once no
// more are started. Every check is waited for before this goes, so that none outlives the
// archive or the keys it reads.
class PieceChecks {
  public:
    explicit PieceChecks(PendingFile& archive);
    ~PieceChecks();
    PieceChecks(const PieceChecks&) = delete;
    PieceChecks& operator=(const PieceChecks&) = delete;

    // Reads the piece at streamOffset in the enciphered stream back: it must have the checksum
    // it was written with and decipher to the deflated bytes that were enciphered.
    void start(WorkerPool& workers, const AesKeys& keys, std::uint64_t cipherStart,
               const PieceRecord& record, std::uint64_t streamOffset);

    std::size_t count() const { return pending_.size(); }
    // Whether the oldest check not yet taken found the piece as written.
    bool takeOldest();

  private:
    std::unique_ptr<ReadableFile> view_;  // none where it could not be opened
    std::deque<std::future<bool>> pending_;
};

// Reads the written archive back, through a view opened after the last write, as the file
// system holds it: its records parse as the reader parses them, and every byte is the one
// written: the headers, the salt, the check value and the authentication code compared as they
// are, and each piece that its check found as written read again by the workers for its
// checksum, so that nothing written later has changed it; any other piece is checked whole
// again. progress is told the plain bytes checked. A mismatch is a failure that names
// archivePath.
ArchiverOutcome checkWrittenArchive(PendingFile& archive, const std::string& archivePath,
                                    const WrittenEntry& written, PieceChecks& pieces,
                                    WorkerPool& workers,
                                    const std::function<void(std::uint64_t)>& progress);

}  // namespace brennik
