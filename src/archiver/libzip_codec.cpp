/*
 * Packs one regular file into a ZIP archive as a single AES-256-enciphered entry, and takes the
 * file back out of such an archive. Packing lets libzip pull the file through a callback that also
 * digests it, flushes the result under a hidden temporary name, reads it back against that digest,
 * and only then renames it into place. Extracting first refuses an archive of another shape, then
 * streams the entry into a pending file that gets its final name once the whole entry has passed
 * its checks. Both directions share one routine that deciphers, inflates and checks an entry while
 * handing its bytes to a callable. Errors travel as outcome values, and a step runs only while the
 * outcome so far is good.
 */
#include "archiver/libzip_codec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "archiver/stream_digest.h"

namespace brennik {

namespace {

// 1 MiB, 1048576 bytes: the size of the input and of the output buffer when an entry is read,
// small enough for zlib's 32-bit counts.
constexpr std::size_t kChunk = 1 << 20;

// "/a/b.zip" gives "/a", "/b.zip" gives "/", and a bare "b.zip" gives ".", so the result can
// always be opened as a folder.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The part after the last slash: "/a/b.zip" gives "b.zip". A path that ends in a slash gives an
// empty name.
std::string nameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Forces a file or a folder to the disk. A folder needs its own flush after a rename or a link,
// since flushing the file does not make its new directory entry durable.
ArchiverOutcome syncPath(const std::string& path, bool folder) {
    // Reading rights are enough for fsync, and a folder cannot be opened for writing at all.
    // O_DIRECTORY makes the open fail when the path is something else.
    int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return outcomeFromErrno(errno, "cannot open", path);
    int result = ::fsync(fd);
    // Kept before close, which may overwrite errno.
    int failure = errno;
    ::close(fd);
    if (result != 0) return outcomeFromErrno(failure, "cannot flush", path);
    return ArchiverOutcome::success();
}

// Prefers the system's error number when libzip recorded one, so that a full disk or a missing
// right gets the status that outcomeFromErrno gives it; other libzip errors become Failed with
// libzip's own text.
ArchiverOutcome libzipFailure(zip_error_t* error, const std::string& what,
                              const std::string& path) {
    int system = zip_error_code_system(error);
    if (zip_error_system_type(error) == ZIP_ET_SYS && system != 0) {
        return outcomeFromErrno(system, what, path);
    }
    return {ArchiverStatus::Failed, what + " " + path + ": " + zip_error_strerror(error)};
}

// The file being packed, read by libzip through this source while its digest is taken.
struct PackedSource {
    // Owned by pack and lent to libzip as a bare pointer, so both the descriptor and this object
    // must outlive the closing or discarding of the archive.
    int fd = -1;
    struct stat info {};
    StreamDigest digest;
    // Where the callback leaves its failure. libzip fetches it through ZIP_SOURCE_ERROR, and pack
    // looks at it to tell a failed read of the source from a failed write of the archive.
    zip_error_t error{};
};

// libzip's source callback: one function that answers every command, with data and length meaning
// something else for each. A result of -1 sends libzip back for the error, so it has to be set
// before returning.
zip_int64_t readPackedSource(void* userdata, void* data, zip_uint64_t length,
                             zip_source_cmd_t command) {
    auto* source = static_cast<PackedSource*>(userdata);
    switch (command) {
        case ZIP_SOURCE_OPEN:
            // A second reading starts the digest afresh with the data.
            if (::lseek(source->fd, 0, SEEK_SET) != 0) {
                zip_error_set(&source->error, ZIP_ER_READ, errno);
                return -1;
            }
            // Without this a second pass would be added to the first, and the digest and size
            // would no longer match what the archive holds.
            source->digest.reset();
            return 0;
        case ZIP_SOURCE_READ: {
            ssize_t n;
            // A read broken off by a signal before it gave anything is tried again. A short read
            // is fine, as libzip goes on asking until it gets 0.
            do {
                n = ::read(source->fd, data, length);
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                zip_error_set(&source->error, ZIP_ER_READ, errno);
                return -1;
            }
            // Digests the very bytes libzip gets, so a file that changes while it is packed is
            // still compared with what was really packed.
            source->digest.update(data, static_cast<std::size_t>(n));
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = static_cast<zip_uint64_t>(source->info.st_size);
            st->mtime = source->info.st_mtime;
            // libzip takes from the record only the fields whose bits are set here.
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&source->error, data, length);
        case ZIP_SOURCE_FREE:
            // Nothing to release: the descriptor and the record belong to pack, which closes the
            // file itself.
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // The list of commands is variadic and ends at -1. No seeking is offered, so libzip
            // reads the data from front to back.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

// One entry deciphered and inflated to its end, each piece handed to sink.
struct EntryCheck {
    // Counts plain bytes, after inflating, to compare with the size in the archive's directory.
    std::uint64_t size = 0;
    // Starts at 0, the value from which zlib's crc32 begins a running sum.
    std::uint32_t crc = 0;
};

// Hands over bytes before the authentication code, size and CRC are checked, so a caller must
// treat what the sink received as provisional until this returns success. A sink that returns a
// failure stops the reading, and its outcome is passed on.
ArchiverOutcome readEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat,
                          const std::string& password, const std::string& archivePath,
                          const std::function<ArchiverOutcome(const char*, std::size_t)>& sink,
                          EntryCheck& check) {
    bool deflated = stat.comp_method == ZIP_CM_DEFLATE;
    if (!deflated && stat.comp_method != ZIP_CM_STORE) {
        return {ArchiverStatus::DamagedArchive,
                "unsupported compression in " + archivePath + ": " + stat.name};
    }
    // With ZIP_FL_COMPRESSED libzip deciphers but does not inflate. Inflating here shows where the
    // deflate stream ends, which is how cut-off or trailing data is noticed.
    zip_file_t* file =
        zip_fopen_index_encrypted(archive, index, ZIP_FL_COMPRESSED, password.c_str());
    if (!file) {
        int code = zip_error_code_zip(zip_get_error(archive));
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD) {
            return {ArchiverStatus::WrongPassword, "wrong password for " + archivePath};
        }
        return {ArchiverStatus::DamagedArchive,
                "cannot read " + archivePath + ": " + zip_strerror(archive)};
    }
    z_stream inflater{};
    // A negative window size selects raw deflate, as ZIP entries hold it, without zlib's header
    // and checksum.
    if (deflated) inflateInit2(&inflater, -MAX_WBITS);
    std::vector<char> input(kChunk);
    std::vector<char> output(kChunk);
    ArchiverOutcome outcome;
    // A stored entry has no end mark of its own, so it counts as ended from the start; a deflated
    // one must reach Z_STREAM_END.
    bool streamEnded = !deflated;
    check = {};
    for (;;) {
        zip_int64_t n = zip_fread(file, input.data(), input.size());
        if (n < 0) {
            // The authentication code is checked when the data runs out.
            outcome = {ArchiverStatus::WrongPassword,
                       "the password is wrong or " + archivePath +
                           " is damaged: " + zip_file_strerror(file)};
            break;
        }
        if (n == 0) break;
        if (!deflated) {
            check.crc = static_cast<std::uint32_t>(crc32(
                check.crc, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(n)));
            check.size += static_cast<std::uint64_t>(n);
            outcome = sink(input.data(), static_cast<std::size_t>(n));
            if (!outcome.ok()) break;
            continue;
        }
        // The deflate stream ended exactly with an earlier chunk and yet more data came. Surplus
        // within the same chunk is caught further down.
        if (streamEnded) {
            outcome = {ArchiverStatus::DamagedArchive, archivePath +
                                                           " is damaged: data after "
                                                           "the end of an entry"};
            break;
        }
        inflater.next_in = reinterpret_cast<Bytef*>(input.data());
        inflater.avail_in = static_cast<uInt>(n);
        // One chunk can inflate to many times its size, so the output buffer is filled and emptied
        // until the chunk is used up.
        while (inflater.avail_in > 0 && !streamEnded) {
            inflater.next_out = reinterpret_cast<Bytef*>(output.data());
            inflater.avail_out = static_cast<uInt>(output.size());
            int result = inflate(&inflater, Z_NO_FLUSH);
            // AES entries carry only a two-byte password check, which about one wrong password in
            // 65536 passes. Such a password yields noise that seldom inflates, hence the status
            // WrongPassword rather than DamagedArchive.
            if (result != Z_OK && result != Z_STREAM_END) {
                outcome = {ArchiverStatus::WrongPassword,
                           "the password is wrong or " + archivePath + " is damaged"};
                break;
            }
            // The room given less the room left: with 1048576 offered and 1048000 left, 576 bytes
            // were produced.
            std::size_t produced = output.size() - inflater.avail_out;
            check.crc = static_cast<std::uint32_t>(
                crc32(check.crc, reinterpret_cast<const Bytef*>(output.data()),
                      static_cast<uInt>(produced)));
            check.size += produced;
            outcome = sink(output.data(), produced);
            if (!outcome.ok()) break;
            if (result == Z_STREAM_END) {
                streamEnded = true;
                if (inflater.avail_in > 0) {
                    outcome = {ArchiverStatus::DamagedArchive,
                               archivePath + " is damaged: data after the end of an entry"};
                }
            }
        }
        // The breaks above leave only the inner loop; this one ends the reading as well.
        if (!outcome.ok()) break;
    }
    if (deflated) inflateEnd(&inflater);
    // Closed on every way out of the loop, before any return, but its result counts only when
    // nothing failed earlier, so the first failure is the one reported.
    int closed = zip_fclose(file);
    if (!outcome.ok()) return outcome;
    if (closed != 0) {
        return {ArchiverStatus::WrongPassword,
                "the password is wrong or " + archivePath + " is damaged"};
    }
    if (!streamEnded) {
        return {ArchiverStatus::DamagedArchive, archivePath + " is damaged: an entry is cut short"};
    }
    // Sizes and CRCs are compared only when the archive states them, as the valid bits tell.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size != check.size) {
        return {ArchiverStatus::DamagedArchive, archivePath + " is damaged: wrong size"};
    }
    // A CRC of 0 is taken as not given: the AE-2 form of AES entries writes 0 there and relies on
    // the authentication code instead.
    if ((stat.valid & ZIP_STAT_CRC) && stat.crc != 0 && stat.crc != check.crc) {
        return {ArchiverStatus::DamagedArchive, archivePath + " is damaged: wrong CRC"};
    }
    return ArchiverOutcome::success();
}

// Reads the finished archive back with the same password and compares its content with the size
// and digest taken while packing, which proves that it can be opened and gives the file back.
ArchiverOutcome verifyArchive(const std::string& archivePath, const std::string& password,
                              std::uint64_t expectedSize,
                              const std::array<unsigned char, 32>& expectedDigest) {
    int error = 0;
    // ZIP_CHECKCONS asks libzip for stricter checks of the archive's structure than an ordinary
    // open makes.
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        return {ArchiverStatus::Failed, "cannot reopen " + archivePath + " to check it"};
    }
    zip_stat_t stat;
    ArchiverOutcome outcome;
    if (zip_get_num_entries(archive, 0) != 1 || zip_stat_index(archive, 0, 0, &stat) != 0) {
        outcome = {ArchiverStatus::Failed, "the new archive " + archivePath + " is not whole"};
    } else {
        StreamDigest digest;
        EntryCheck check;
        outcome = readEntry(
            archive, 0, stat, password, archivePath,
            [&](const char* data, std::size_t size) {
                // The bytes are digested and dropped, so checking a large archive needs no disk
                // space and no more memory than the two chunks.
                digest.update(data, size);
                return ArchiverOutcome::success();
            },
            check);
        if (outcome.ok() && (digest.size() != expectedSize || digest.finish() != expectedDigest)) {
            outcome = {ArchiverStatus::Failed,
                       "the new archive " + archivePath + " does not match the file"};
        }
    }
    // Closes the archive without writing anything, which suits one opened only for reading.
    zip_discard(archive);
    return outcome;
}

}  // namespace

// An archive already standing at archivePath stays untouched until the rename, so a failure before
// that leaves the old one whole.
ArchiverOutcome LibzipCodec::pack(const std::string& sourcePath, const std::string& entryName,
                                  const std::string& archivePath, const std::string& password) {
    PackedSource source;
    zip_error_init(&source.error);
    source.fd = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (source.fd < 0) return outcomeFromErrno(errno, "cannot read", sourcePath);
    ::fstat(source.fd, &source.info);
    // Folders, devices and pipes are refused: the size told to libzip and the second reading both
    // need a regular file.
    if (!S_ISREG(source.info.st_mode)) {
        ::close(source.fd);
        return {ArchiverStatus::MissingInput, sourcePath + " is not a file"};
    }

    // Placed beside the target because rename replaces a file in one step only within a file
    // system. For "/a/b.zip" and process 42 this is "/a/.b.zip.42.tmp".
    const std::string temporary = folderOf(archivePath) + "/." + nameOf(archivePath) + "." +
                                  std::to_string(::getpid()) + ".tmp";
    ::unlink(temporary.c_str());
    int error = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive) {
        ::close(source.fd);
        zip_error_t openError;
        zip_error_init_with_code(&openError, error);
        ArchiverOutcome outcome = libzipFailure(&openError, "cannot create", temporary);
        zip_error_fini(&openError);
        return outcome;
    }

    ArchiverOutcome outcome;
    // Only registers the callback; the file's content is read later, during zip_close.
    zip_source_t* data = zip_source_function(archive, readPackedSource, &source);
    zip_int64_t index =
        data ? zip_file_add(archive, entryName.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        // The archive takes over the source only when zip_file_add succeeds, so after a failure it
        // has to be freed here, and after a success it must not be.
        if (data) zip_source_free(data);
        outcome = {ArchiverStatus::Failed,
                   std::string("cannot add the file: ") + zip_strerror(archive)};
    } else if (zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 0) != 0 ||
               zip_file_set_encryption(archive, index, ZIP_EM_AES_256, password.c_str()) != 0 ||
               zip_file_set_mtime(archive, index, source.info.st_mtime, 0) != 0 ||
               zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                                (S_IFREG | (source.info.st_mode & 07777)) << 16) !=
                   0) {
        outcome = {ArchiverStatus::Failed,
                   std::string("cannot set up the entry: ") + zip_strerror(archive)};
    }
    if (!outcome.ok()) {
        zip_discard(archive);
        ::close(source.fd);
        return outcome;
    }
    // The real work happens here: libzip reads the source through the callback, deflates,
    // enciphers and writes. The descriptor must therefore stay open until this returns.
    if (zip_close(archive) != 0) {
        zip_error_t* closeError = zip_get_error(archive);
        // An error left by the callback means that reading the source failed, and it names the
        // source; otherwise the trouble lies with the archive.
        outcome = source.error.zip_err != ZIP_ER_OK
                      ? libzipFailure(&source.error, "cannot read", sourcePath)
                      : libzipFailure(closeError, "cannot write", archivePath);
        // A failed zip_close leaves the archive open, so it still has to be discarded. The outcome
        // is built first because closeError points into the archive.
        zip_discard(archive);
        ::close(source.fd);
        ::unlink(temporary.c_str());
        return outcome;
    }
    ::close(source.fd);
    // Complete only now that zip_close has read the source to its end.
    std::uint64_t packedSize = source.digest.size();
    std::array<unsigned char, 32> packedDigest = source.digest.finish();

    // libzip never flushes what it wrote: the archive must be on the disk before it counts.
    outcome = syncPath(temporary, false);
    // Checked under the temporary name, so that an archive that cannot be read back never replaces
    // a good one.
    if (outcome.ok()) outcome = verifyArchive(temporary, password, packedSize, packedDigest);
    if (outcome.ok() && ::rename(temporary.c_str(), archivePath.c_str()) != 0) {
        outcome = outcomeFromErrno(errno, "cannot write", archivePath);
    }
    if (!outcome.ok()) {
        ::unlink(temporary.c_str());
        return outcome;
    }
    // Makes the rename itself durable. When this fails the outcome is a failure although the new
    // archive already stands under its name.
    return syncPath(folderOf(archivePath), true);
}

namespace {

// A file being written in a folder: anonymous until it is committed, so that a failure or a
// kill leaves nothing behind.
class PendingFile {
  public:
    // Touches no file yet. The calls must come in the order open, write, finish, commit.
    PendingFile(std::string folder, std::string name)
        : folder_(std::move(folder)), name_(std::move(name)) {}
    // Closing the descriptor is enough to drop an anonymous file; one that has a temporary name
    // must be unlinked too.
    ~PendingFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!named_.empty()) ::unlink(named_.c_str());
    }

    ArchiverOutcome open() {
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd_ >= 0) return ArchiverOutcome::success();
        // A file system without anonymous files: a hidden name that is removed on failure.
        named_ = folder_ + "/." + name_ + "." + std::to_string(::getpid()) + ".part";
        // O_EXCL refuses a name that already exists, so a file or symbolic link standing there is
        // never written through. Mode 0600 keeps the content private until finish sets the real
        // mode.
        fd_ = ::open(named_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            ArchiverOutcome outcome = outcomeFromErrno(errno, "cannot write in", folder_);
            // Forgotten so that the destructor does not remove a file that this object did not
            // create.
            named_.clear();
            return outcome;
        }
        return ArchiverOutcome::success();
    }

    // Loops because write may take fewer bytes than offered. A size of 0 succeeds without a system
    // call, which happens when an inflate step produced nothing.
    ArchiverOutcome write(const char* data, std::size_t size) {
        while (size > 0) {
            ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return outcomeFromErrno(errno, "cannot write", target());
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return ArchiverOutcome::success();
    }

    // Must follow the last write, which would change the modification time again, and precede
    // commit, so that the final name never shows a file whose content is not yet flushed.
    ArchiverOutcome finish(mode_t mode, time_t modified) {
        ::fchmod(fd_, mode);
        // A time of 0 stands for none given and leaves the file's own. UTIME_OMIT leaves the
        // access time as it is.
        if (modified > 0) {
            struct timespec times[2] = {{0, UTIME_OMIT}, {modified, 0}};
            ::futimens(fd_, times);
        }
        if (::fsync(fd_) != 0) return outcomeFromErrno(errno, "cannot write", target());
        return ArchiverOutcome::success();
    }

    // Puts the file in place under its name, over a file that stands there.
    ArchiverOutcome commit() {
        std::string from = named_;
        // An anonymous file gets a name by linking its /proc/self/fd entry, so the descriptor must
        // still be open; AT_SYMLINK_FOLLOW makes the link point at the file and not at the /proc
        // symlink.
        if (from.empty()) {
            std::string procPath = "/proc/self/fd/" + std::to_string(fd_);
            // Straight to the name when it is free; else beside it, then over it.
            if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, target().c_str(),
                         AT_SYMLINK_FOLLOW) == 0) {
                return syncPath(folder_, true);
            }
            // linkat never replaces an existing file, so a taken name needs the detour over a
            // temporary link and a rename; any other error is final.
            if (errno != EEXIST) return outcomeFromErrno(errno, "cannot write", target());
            from = folder_ + "/." + name_ + "." + std::to_string(::getpid()) + ".part";
            ::unlink(from.c_str());
            if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, from.c_str(), AT_SYMLINK_FOLLOW) !=
                0) {
                return outcomeFromErrno(errno, "cannot write", target());
            }
            // From here the destructor removes the temporary link should the rename fail.
            named_ = from;
        }
        if (::rename(from.c_str(), target().c_str()) != 0) {
            return outcomeFromErrno(errno, "cannot write", target());
        }
        // The temporary name is gone after the rename, so nothing is left for the destructor to
        // unlink.
        named_.clear();
        return syncPath(folder_, true);
    }

  private:
    std::string target() const { return folder_ + "/" + name_; }

    std::string folder_;
    std::string name_;
    // The temporary path that the destructor has to remove; empty while the file is anonymous and
    // after a commit.
    std::string named_;
    int fd_ = -1;
};

// Why an archive is no safe file: a safe file holds exactly one regular file, AES-enciphered,
// under a plain file name. "" when it is one.
std::string safeFileProblem(zip_t* archive) {
    zip_int64_t entries = zip_get_num_entries(archive, 0);
    if (entries != 1) return "it holds " + std::to_string(entries) + " entries, not one";
    zip_stat_t stat;
    if (zip_stat_index(archive, 0, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
        return "its entry cannot be read";
    }
    std::string name = stat.name ? stat.name : "";
    // Keeps the entry inside the target folder: "../x", "/etc/x" and "a\\b" all fail on the
    // separator, and "." and ".." are refused by name.
    bool plain = !name.empty() && name != "." && name != ".." &&
                 name.find_first_of("/\\") == std::string::npos;
    // The unsigned type matters: a UTF-8 byte such as 0xC3 is 195 here, but as a signed char it
    // would be -61 and be refused as a control character.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) plain = false;
    }
    if (!plain) return "its entry's name is no plain file name";
    bool aes =
        (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
        (stat.encryption_method == ZIP_EM_AES_128 || stat.encryption_method == ZIP_EM_AES_192 ||
         stat.encryption_method == ZIP_EM_AES_256);
    if (!aes) return "its entry is not AES-enciphered";
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, 0, 0, &system, &attributes);
    // Unix archives keep the file's mode in the upper 16 bits: 0100644 is a regular file and
    // passes, 0120777 is a symbolic link and does not. A mode of 0 says nothing and is let
    // through.
    if (system == ZIP_OPSYS_UNIX && (attributes >> 16) != 0 && !S_ISREG((attributes >> 16))) {
        return "its entry is no regular file";
    }
    return "";
}

}  // namespace

// The outcome is a success only after the file is in place; until then the folder holds at most a
// hidden temporary file, which the pending file's destructor removes.
ArchiverOutcome LibzipCodec::extract(const std::string& archivePath, const std::string& password,
                                     const std::string& folder) {
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        if (error == ZIP_ER_NOENT) {
            return {ArchiverStatus::MissingInput, "no archive " + archivePath};
        }
        if (error == ZIP_ER_OPEN || error == ZIP_ER_READ) {
            return outcomeFromErrno(errno, "cannot read", archivePath);
        }
        return {ArchiverStatus::DamagedArchive, archivePath + " is no readable ZIP archive"};
    }
    // Refused before anything is written.
    std::string problem = safeFileProblem(archive);
    if (!problem.empty()) {
        zip_discard(archive);
        return {ArchiverStatus::NotASafeFile, archivePath + " is no safe file: " + problem};
    }
    ArchiverOutcome outcome;
    zip_int64_t entries = zip_get_num_entries(archive, 0);
    // Runs once, as exactly one entry was required above.
    for (zip_int64_t i = 0; i < entries && outcome.ok(); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
            outcome = {ArchiverStatus::DamagedArchive, archivePath + " is damaged"};
            break;
        }
        // The one entry's name is a plain file name: the check above made sure.
        std::string name = stat.name;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(i), 0, &system,
                                         &attributes);
        // A Unix mode of 0100755 becomes 0755; an archive from another system, or one without a
        // mode, gives 0644.
        mode_t mode = system == ZIP_OPSYS_UNIX && (attributes >> 16) != 0
                          // The permission bits only: no set-ID or sticky bit from an archive.
                          ? static_cast<mode_t>((attributes >> 16) & 0777)
                          : 0644;

        // Lives for one turn of the loop, so each way out before the commit, such as a wrong
        // password found midway, discards what was written.
        PendingFile pending(folder, name);
        outcome = pending.open();
        if (!outcome.ok()) break;
        EntryCheck check;
        outcome = readEntry(
            archive, static_cast<zip_uint64_t>(i), stat, password, archivePath,
            [&](const char* data, std::size_t size) { return pending.write(data, size); }, check);
        // Reached with a good outcome only once the authentication code, size and CRC have been
        // checked, so damaged data never gets the final name.
        if (outcome.ok()) {
            outcome = pending.finish(mode, (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : 0);
        }
        if (outcome.ok()) outcome = pending.commit();
    }
    zip_discard(archive);
    return outcome;
}

}  // namespace brennik
