// Unpacking: one thread reads, authenticates and deciphers the entry while another inflates
// it into an anonymous file, which gets its name only once the authentication code matched.
#include <zlib.h>

#include <memory>
#include <thread>
#include <vector>

#include "archiver/bounded_queue.h"
#include "archiver/deflate_engine.h"
#include "archiver/output_file.h"
#include "archiver/piece_unpacker.h"
#include "archiver/placed_writer.h"
#include "archiver/safe_file_codec.h"
#include "archiver/safe_file_policy.h"
#include "archiver/winzip_aes.h"

namespace brennik {

namespace {

// Each piece is 1 MiB, and at most 8 wait between the two threads, so what is held in memory does
// not grow with the entry's size.
constexpr std::size_t kPieceSize = 1 << 20;
constexpr std::size_t kPiecesQueued = 8;
constexpr std::uint32_t kModeWithoutOne = 0644;

// The archive being read, through the platform's file door.
class ArchiveFile final : public zip::ArchiveReader {
  public:
    // The path is kept for the messages; nothing is opened until open() is called, and read() and
    // size() mean something only after that has succeeded.
    ArchiveFile(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

    ArchiverOutcome open() {
        ReadOpening opening = fs_.openForReading(path_, LinkPolicy::Follow);
        if (opening.error == ErrorNumber::FileNotFound) {
            return {ArchiverExit::MissingInput, "no archive " + path_, ""};
        }
        if (failed(opening.error)) return outcomeFromReadError(opening.error, path_);
        // No error and yet no file: the path exists but is not something to read as a file, which
        // is a refusal and not a read error.
        if (!opening.file) {
            return {ArchiverExit::NotASafeFile, path_ + " is no safe file: it is not a file", ""};
        }
        file_ = std::move(opening.file);
        // The size comes from the opened file, not from its path again, so the bounds the parse
        // works with belong to the same file that read() reads.
        auto stamp = file_->stamp();
        if (!stamp.ok()) return outcomeFromReadError(stamp.error, path_);
        size_ = stamp.value.size;
        return ArchiverOutcome::success();
    }

    bool read(std::uint64_t offset, void* buffer, std::size_t size) override {
        auto read = file_->readAt(offset, buffer, size);
        // A short read counts as a failure, so a caller that gets true has its whole buffer
        // filled.
        return read.ok() && read.value == size;
    }

    std::uint64_t size() const { return size_; }

  private:
    FileSystem& fs_;
    std::string path_;
    std::unique_ptr<ReadableFile> file_;
    std::uint64_t size_ = 0;
};

// The enciphered bytes read, authenticated and deciphered, piece by piece.
struct DecipheredPiece {
    std::vector<unsigned char> data;
};

// Unpacks one entry in one run: readFailed_ and authentic_ are not reset, so an object is not to
// be run twice. The password and the progress sink are held by reference and must outlive it.
class Unpacker {
  public:
    Unpacker(FileSystem& fs, const std::string& archivePath, const std::string& password,
             const std::string& folder, const ProgressSink& progress)
        : fs_(fs),
          archive_(fs, archivePath),
          archivePath_(archivePath),
          password_(password),
          folder_(folder),
          progress_(progress) {}

    ArchiverOutcome run() {
        ArchiverOutcome outcome = archive_.open();
        if (!outcome.ok()) return outcome;
        // Refused before anything is written.
        outcome = zip::parseSafeFile(archive_, archive_.size(), archivePath_, parsed_);
        if (outcome.ok()) outcome = checkExtractable(parsed_.entry, archivePath_);
        if (!outcome.ok()) return outcome;
        outcome = openKeys();
        if (!outcome.ok()) return outcome;
        // The folder is first touched here, once the records were accepted and the password
        // matched its verifier; a refusal before this point leaves it as it was.
        removeStaleTemporaries(fs_, folder_);
        std::unique_ptr<PendingFile> target;
        outcome = openOutput(fs_, folder_, entry().name, TemporaryKind::PlainText, target);
        if (outcome.ok()) outcome = unpack(*target);
        if (outcome.ok()) outcome = finish(*target);
        if (outcome.ok()) {
            // The file gets its name as the last step, after its content was verified and its mode
            // and time were set, so it does not appear half made.
            outcome = commitOutput(fs_, *target, folder_, folder_ + "/" + entry().name);
        }
        // What was written of a file that does not come back leaves nothing plain in the blocks
        // its temporary frees.
        if (!outcome.ok() && target) target->overwriteWritten();
        return outcome;
    }

  private:
    const zip::EntryRecord& entry() const { return parsed_.entry; }

    ArchiverOutcome finish(PendingFile& target) {
        // Mode and time go onto the temporary before it is named.
        ErrorNumber error = target.finish(mode(), modified());
        if (failed(error))
            return outcomeFromError(error, "cannot write", folder_ + "/" + entry().name);
        return ArchiverOutcome::success();
    }

    // Past the password check, what does not match is damage, not a wrong password.
    ArchiverOutcome damaged(const std::string& why) const {
        return {ArchiverExit::DamagedArchive, archivePath_ + " is damaged: " + why, ""};
    }

    // The stored bytes are salt, verifier, enciphered stream, authentication code. For AES-256
    // that is 16 + 2 bytes before the stream and 10 after it: of 1028 stored bytes, the stream is
    // 1000 and starts 18 past dataOffset.
    ArchiverOutcome openKeys() {
        std::uint8_t strength = entry().aes->strength;
        std::size_t saltSize = aesSaltSize(strength);
        // Keeps the unsigned subtraction for cipherSize_ from wrapping. An entry of just this size
        // passes with an empty stream, which unpackInto then reports as cut short.
        if (entry().storedSize < saltSize + kAesVerifierSize + kAesAuthenticationSize) {
            return damaged("its entry is cut short");
        }
        std::vector<unsigned char> head(saltSize + kAesVerifierSize);
        if (!archive_.read(parsed_.dataOffset, head.data(), head.size())) {
            return {ArchiverExit::DamagedArchive, archivePath_ + " cannot be read", ""};
        }
        if (!deriveAesKeys(password_, head.data(), strength, keys_)) {
            return {ArchiverExit::Failed, "no key could be made for " + archivePath_, ""};
        }
        // The verifier is only two bytes, enough to tell most wrong passwords early; whether the
        // content is genuine is decided by the authentication code.
        if (!sameSecretBytes(keys_.verifier.data(), head.data() + saltSize, kAesVerifierSize)) {
            return wrongPassword();
        }
        cipherStart_ = parsed_.dataOffset + head.size();
        cipherSize_ = entry().storedSize - head.size() - kAesAuthenticationSize;
        return ArchiverOutcome::success();
    }

    ArchiverOutcome wrongPassword() const {
        return {ArchiverExit::WrongPassword, "the password is wrong for " + archivePath_, ""};
    }

    // Reads, authenticates and deciphers on its own thread; false in authentic_ when the code
    // does not match.
    void decipherAll(BoundedQueue<DecipheredPiece>& queue) {
        AesCounterCipher cipher(keys_);
        AesAuthenticator authenticator(keys_);
        for (std::uint64_t offset = 0; offset < cipherSize_;) {
            DecipheredPiece piece;
            // The last piece takes the rest: a stream of 2,500,000 bytes gives two pieces of
            // 1,048,576 and one of 402,848.
            piece.data.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(kPieceSize, cipherSize_ - offset)));
            if (!archive_.read(cipherStart_ + offset, piece.data.data(), piece.data.size())) {
                readFailed_ = true;
                break;
            }
            // The code is made over the enciphered bytes, and apply() deciphers in place, so this
            // has to come first.
            authenticator.update(piece.data.data(), piece.data.size());
            if (!cipher.apply(piece.data.data(), piece.data.size(), offset)) {
                readFailed_ = true;
                break;
            }
            // Counted before the push, which moves the piece's data away.
            offset += piece.data.size();
            if (!queue.push(std::move(piece))) break;
        }
        std::array<unsigned char, kAesAuthenticationSize> stored{};
        auto code = authenticator.finish();
        // Set before the queue ends and read only after the thread is joined, so it needs no lock.
        // After a failed read it stays false.
        authentic_ = !readFailed_ && code &&
                     archive_.read(cipherStart_ + cipherSize_, stored.data(), stored.size()) &&
                     sameSecretBytes(code->data(), stored.data(), stored.size());
        // Reached on every way out of the loop, so the inflating side does not wait for a piece
        // that will not come.
        queue.end();
    }

    // On all cores where the archive says how its stream is cut and that can be followed; else,
    // and where a piece does not inflate as it says, in one stream.
    ArchiverOutcome unpack(PendingFile& target) {
        const auto& hint = entry().pieces;
        if (!hint || !hintFits(*hint, cipherSize_, entry().plainSize)) {
            return unpackInto(target);
        }
        const std::string targetPath = folder_ + "/" + entry().name;
        PiecedEntry pieced{archive_,    archivePath_,      targetPath, keys_,      cipherStart_,
                           cipherSize_, entry().plainSize, *hint,      checkCrc(), entry().crc};
        PiecesResult result = unpackPieces(pieced, target, [this](std::uint64_t done) {
            if (progress_) progress_(done, entry().plainSize);
        });
        // The hint only tells how the work may be split. Where it proves wrong, the entry is
        // unpacked from its start in one stream, and that pass alone gives the verdict.
        if (result.end == PiecesEnd::HintWrong) return unpackInto(target);
        return result.outcome;
    }

    // AE-1 keeps the plain text's CRC, AE-2 leaves it 0; one that is there is checked.
    bool checkCrc() const { return entry().aes->version == 1 || entry().crc != 0; }

    // This thread inflates and writes while the reader deciphers. Plain text therefore reaches the
    // temporary before the code is checked, and counts only if this returns success.
    ArchiverOutcome unpackInto(PendingFile& target) {
        BoundedQueue<DecipheredPiece> queue(kPiecesQueued);
        std::thread reader([&] { decipherAll(queue); });
        StreamInflater inflater;
        auto step = StreamInflater::Step::More;
        ArchiverOutcome written;
        std::uint64_t plainSize = 0;
        std::uint64_t cipherDone = 0;
        // An AE-1 entry is checked even where its CRC is 0, since 0 can be a real CRC.
        const bool checkCrc = this->checkCrc();
        uLong crc = crc32(0, nullptr, 0);
        auto sink = [&](const unsigned char* data, std::size_t size) {
            plainSize += size;
            // Stops output at the size the entry states. With 100 stated and 90 written, a chunk
            // of 20 makes plainSize 110 and is not written; the 110 stays for the check after the
            // join.
            if (plainSize > entry().plainSize) return false;
            if (checkCrc) crc = crc32_z(crc, data, size);
            ErrorNumber error =
                placeAt(target, data, size, plainSize - size, ZeroRuns::LeftAsHoles);
            if (failed(error)) {
                written = outcomeFromError(error, "cannot write", folder_ + "/" + entry().name);
            }
            return written.ok();
        };
        bool broken = false;
        while (auto piece = queue.pop()) {
            cipherDone += piece->data.size();
            step = inflater.feed(piece->data.data(), piece->data.size(), sink);
            // A deflate stream that ends while enciphered pieces are still to come is broken too,
            // since an entry holds nothing after its stream.
            broken = step == StreamInflater::Step::Broken ||
                     (step == StreamInflater::Step::Ended && cipherDone < cipherSize_);
            if (broken) break;
            if (progress_) progress_(cipherDone, cipherSize_);
        }
        // Before the join: a reader waiting to push into a full queue would otherwise never end.
        queue.abandon();
        reader.join();
        // The order of these checks matters. A failed write or read also leaves the code
        // unmatched, so each is reported before authentic_ is asked, or a full disk would be
        // called a damaged archive.
        if (!written.ok()) return written;
        if (readFailed_)
            return {ArchiverExit::DamagedArchive, archivePath_ + " cannot be read", ""};
        if (!authentic_) return damaged("its content does not match its authentication code");
        if (plainSize > entry().plainSize) return damaged("its entry is longer than it says");
        if (broken) return damaged("its entry is no deflate stream");
        if (step != StreamInflater::Step::Ended || plainSize != entry().plainSize) {
            return damaged("its entry is cut short");
        }
        // uLong may be wider than 32 bits, hence the cast.
        if (checkCrc && static_cast<std::uint32_t>(crc) != entry().crc) {
            return damaged("wrong CRC");
        }
        return ArchiverOutcome::success();
    }

    std::uint32_t mode() const {
        // Unix archivers keep the mode in the upper 16 bits: 0x81A40000 gives 0100644, of which
        // 0644 is kept. A mode of 0 counts as none.
        std::uint32_t stored = entry().externalAttributes >> 16;
        if (entry().madeBySystem != zip::kSystemUnix || stored == 0) return kModeWithoutOne;
        // The permission bits only: no set-ID or sticky bit from an archive.
        return stored & 0777;
    }

    std::int64_t modified() const {
        // The Unix time is preferred, as a DOS time has two-second steps and no time zone.
        if (entry().modified) return *entry().modified;
        return zip::dosTimeToUnix(entry().dosTime, entry().dosDate);
    }

    FileSystem& fs_;
    ArchiveFile archive_;
    std::string archivePath_;
    const std::string& password_;
    std::string folder_;
    const ProgressSink& progress_;
    zip::ParsedEntry parsed_;
    AesKeys keys_;
    std::uint64_t cipherStart_ = 0;
    std::uint64_t cipherSize_ = 0;
    // This flag and authentic_ are written by the reader thread and read by the other one after
    // the join.
    bool readFailed_ = false;
    bool authentic_ = false;
};

}  // namespace

ArchiverOutcome SafeFileCodec::extract(const std::string& archivePath, const std::string& password,
                                       const std::string& folder) {
    Unpacker unpacker(fs_, archivePath, password, folder, progress_);
    return unpacker.run();
}

}  // namespace brennik
