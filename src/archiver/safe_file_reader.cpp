// Unpacking: one thread reads, authenticates and deciphers the entry while another inflates
// it into an anonymous file, which gets its name only once the authentication code matched.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "archiver/bounded_queue.h"
#include "archiver/deflate_engine.h"
#include "archiver/pending_file.h"
#include "archiver/read_at.h"
#include "archiver/safe_file_codec.h"
#include "archiver/winzip_aes.h"
#include "archiver/zip_layout.h"

namespace brennik {

namespace {

constexpr std::size_t kPieceSize = 1 << 20;
constexpr std::size_t kPiecesQueued = 8;
constexpr mode_t kModeWithoutOne = 0644;

class ArchiveFile final : public zip::ArchiveReader {
  public:
    explicit ArchiveFile(std::string path) : path_(std::move(path)) {}
    ~ArchiveFile() override {
        if (fd_ >= 0) ::close(fd_);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    ArchiverOutcome open() {
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0 && errno == ENOENT)
            return {ArchiverStatus::MissingInput, "no archive " + path_};
        if (fd_ < 0) return outcomeFromErrno(errno, "cannot read", path_);
        struct stat info {};
        if (::fstat(fd_, &info) != 0) return outcomeFromErrno(errno, "cannot read", path_);
        if (!S_ISREG(info.st_mode)) {
            return {ArchiverStatus::DamagedArchive, path_ + " is no ZIP archive"};
        }
        size_ = static_cast<std::uint64_t>(info.st_size);
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
        return ArchiverOutcome::success();
    }

    bool read(std::uint64_t offset, void* buffer, std::size_t size) override {
        return readFullyAt(fd_, offset, buffer, size);
    }

    std::uint64_t size() const { return size_; }

  private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The enciphered bytes read, authenticated and deciphered, piece by piece.
struct DecipheredPiece {
    std::vector<unsigned char> data;
};

class Unpacker {
  public:
    Unpacker(const std::string& archivePath, const std::string& password, const std::string& folder,
             const ProgressSink& progress)
        : archive_(archivePath),
          archivePath_(archivePath),
          password_(password),
          folder_(folder),
          progress_(progress) {}

    ArchiverOutcome run() {
        ArchiverOutcome outcome = archive_.open();
        if (!outcome.ok()) return outcome;
        // Refused before anything is written.
        outcome = zip::parseSafeFile(archive_, archive_.size(), archivePath_, parsed_);
        if (!outcome.ok()) return outcome;
        outcome = openKeys();
        if (!outcome.ok()) return outcome;
        removeStaleTemporaries(folder_);
        PendingFile target(folder_, parsed_.entry.name, PendingKind::PlainText);
        outcome = target.open();
        if (outcome.ok()) outcome = unpackInto(target);
        if (outcome.ok()) outcome = target.finish(mode(), modified());
        if (outcome.ok()) outcome = target.commit();
        return outcome;
    }

  private:
    const zip::EntryRecord& entry() const { return parsed_.entry; }

    ArchiverOutcome openKeys() {
        std::uint8_t strength = entry().aes->strength;
        std::size_t saltSize = aesSaltSize(strength);
        if (entry().storedSize < saltSize + kAesVerifierSize + kAesAuthenticationSize) {
            return {ArchiverStatus::DamagedArchive,
                    archivePath_ + " is damaged: its entry is cut short"};
        }
        std::vector<unsigned char> head(saltSize + kAesVerifierSize);
        if (!archive_.read(parsed_.dataOffset, head.data(), head.size())) {
            return {ArchiverStatus::DamagedArchive, archivePath_ + " cannot be read"};
        }
        if (!deriveAesKeys(password_, head.data(), strength, keys_)) {
            return {ArchiverStatus::Failed, "no key could be made for " + archivePath_};
        }
        if (!std::equal(keys_.verifier.begin(), keys_.verifier.end(),
                        head.begin() + static_cast<std::ptrdiff_t>(saltSize))) {
            return wrongPassword();
        }
        cipherStart_ = parsed_.dataOffset + head.size();
        cipherSize_ = entry().storedSize - head.size() - kAesAuthenticationSize;
        return ArchiverOutcome::success();
    }

    ArchiverOutcome wrongPassword() const {
        return {ArchiverStatus::WrongPassword,
                "the password is wrong or " + archivePath_ + " is damaged"};
    }

    // Reads, authenticates and deciphers on its own thread; false in authentic_ when the code
    // does not match.
    void decipherAll(BoundedQueue<DecipheredPiece>& queue) {
        AesCounterCipher cipher(keys_);
        AesAuthenticator authenticator(keys_);
        for (std::uint64_t offset = 0; offset < cipherSize_;) {
            DecipheredPiece piece;
            piece.data.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(kPieceSize, cipherSize_ - offset)));
            if (!archive_.read(cipherStart_ + offset, piece.data.data(), piece.data.size())) {
                readFailed_ = true;
                break;
            }
            authenticator.update(piece.data.data(), piece.data.size());
            if (!cipher.apply(piece.data.data(), piece.data.size(), offset)) {
                readFailed_ = true;
                break;
            }
            offset += piece.data.size();
            if (!queue.push(std::move(piece))) break;
        }
        std::array<unsigned char, kAesAuthenticationSize> stored{};
        auto code = authenticator.finish();
        authentic_ = !readFailed_ && code &&
                     archive_.read(cipherStart_ + cipherSize_, stored.data(), stored.size()) &&
                     *code == stored;
        queue.end();
    }

    ArchiverOutcome unpackInto(PendingFile& target) {
        BoundedQueue<DecipheredPiece> queue(kPiecesQueued);
        std::thread reader([&] { decipherAll(queue); });
        bool deflated = entry().aes->method == zip::kMethodDeflated;
        StreamInflater inflater;
        auto step = deflated ? StreamInflater::Step::More : StreamInflater::Step::Ended;
        ArchiverOutcome written;
        std::uint64_t plainSize = 0;
        std::uint64_t cipherDone = 0;
        // AE-1 keeps the plain text's CRC, AE-2 leaves it 0; one that is there is checked.
        bool checkCrc = entry().aes->version == 1 || entry().crc != 0;
        uLong crc = crc32(0, nullptr, 0);
        auto sink = [&](const unsigned char* data, std::size_t size) {
            plainSize += size;
            if (plainSize > entry().plainSize) return false;
            if (checkCrc) crc = crc32_z(crc, data, size);
            written = target.append(data, size);
            return written.ok();
        };
        bool broken = false;
        while (auto piece = queue.pop()) {
            cipherDone += piece->data.size();
            if (deflated) {
                step = inflater.feed(piece->data.data(), piece->data.size(), sink);
                broken = step == StreamInflater::Step::Broken ||
                         (step == StreamInflater::Step::Ended && cipherDone < cipherSize_);
            } else {
                broken = !sink(piece->data.data(), piece->data.size());
            }
            if (broken) break;
            if (progress_) progress_(cipherDone, cipherSize_);
        }
        queue.abandon();
        reader.join();
        if (!written.ok()) return written;
        if (readFailed_) return {ArchiverStatus::DamagedArchive, archivePath_ + " cannot be read"};
        if (broken || !authentic_) return wrongPassword();
        if (step != StreamInflater::Step::Ended || plainSize != entry().plainSize) {
            return {ArchiverStatus::DamagedArchive,
                    archivePath_ + " is damaged: its entry is cut short"};
        }
        if (checkCrc && static_cast<std::uint32_t>(crc) != entry().crc) {
            return {ArchiverStatus::DamagedArchive, archivePath_ + " is damaged: wrong CRC"};
        }
        return ArchiverOutcome::success();
    }

    mode_t mode() const {
        auto stored = static_cast<mode_t>(entry().externalAttributes >> 16);
        if (entry().madeBySystem != zip::kSystemUnix || stored == 0) return kModeWithoutOne;
        // The permission bits only: no set-ID or sticky bit from an archive.
        return stored & 0777;
    }

    std::int64_t modified() const {
        if (entry().modified) return *entry().modified;
        return zip::dosTimeToUnix(entry().dosTime, entry().dosDate);
    }

    ArchiveFile archive_;
    std::string archivePath_;
    const std::string& password_;
    std::string folder_;
    const ProgressSink& progress_;
    zip::ParsedEntry parsed_;
    AesKeys keys_;
    std::uint64_t cipherStart_ = 0;
    std::uint64_t cipherSize_ = 0;
    bool readFailed_ = false;
    bool authentic_ = false;
};

}  // namespace

ArchiverOutcome SafeFileCodec::extract(const std::string& archivePath, const std::string& password,
                                       const std::string& folder) {
    Unpacker unpacker(archivePath, password, folder, progress_);
    return unpacker.run();
}

}  // namespace brennik
