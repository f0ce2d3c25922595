#include "platform/files/zero_extents_posix.h"

#include "platform/files/file_system_type_posix.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace brennik {

namespace {

constexpr std::size_t kPart = 1 << 20;
// The kernel is asked to write back every so many bytes, so that the last flush does not wait
// for the whole file, and the caller hears how far it has come.
constexpr std::uint64_t kWriteBackEvery = 8 * kPart;

// File systems that never write over a block in place: btrfs, ZFS, bcachefs.
constexpr long kCopyOnWriteFileSystems[] = {0x9123683e, 0x2fc12fc1, 0xca451a4e};

// Whether an extent of the file is shared with another file or kept compressed; false where
// the file system does not tell (FUSE drivers).
bool hasSharedOrEncodedExtent(int fd) {
    constexpr std::size_t kExtents = 64;
    std::vector<char> buffer(sizeof(struct fiemap) + kExtents * sizeof(struct fiemap_extent));
    auto* map = reinterpret_cast<struct fiemap*>(buffer.data());
    std::uint64_t start = 0;
    for (;;) {
        std::fill(buffer.begin(), buffer.end(), 0);
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        // Not FIEMAP_FLAG_SYNC: that would put bytes on the disk that may not be there yet.
        map->fm_flags = 0;
        map->fm_extent_count = kExtents;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0) return false;
        for (std::uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
            const struct fiemap_extent& extent = map->fm_extents[i];
            if (extent.fe_flags & (FIEMAP_EXTENT_SHARED | FIEMAP_EXTENT_ENCODED)) return true;
            if (extent.fe_flags & FIEMAP_EXTENT_LAST) return false;
            start = extent.fe_logical + extent.fe_length;
        }
    }
}

const char* zeros() {
    static const std::unique_ptr<char[]> block(new char[kPart]());
    return block.get();
}

ErrorNumber writeZeros(int fd, std::uint64_t from, std::uint64_t to, const std::string& path) {
    while (from < to) {
        std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(kPart, to - from));
        ssize_t n = ::pwrite(fd, zeros(), part, static_cast<off_t>(from));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return errorFromErrno(n < 0 ? errno : ENOSPC, path);
        from += static_cast<std::uint64_t>(n);
    }
    return ErrorNumber::None;
}

struct Extent {
    std::uint64_t from;
    std::uint64_t to;
};

// The file's extents that hold data, up to size; the whole of it where holes cannot be told.
std::vector<Extent> dataExtents(int fd, std::uint64_t size) {
    std::vector<Extent> extents;
    std::uint64_t at = 0;
    while (at < size) {
        off_t data = ::lseek(fd, static_cast<off_t>(at), SEEK_DATA);
        if (data < 0) {
            if (errno != ENXIO) extents.push_back({at, size});
            break;
        }
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        std::uint64_t end = hole < 0 ? size : std::min(size, static_cast<std::uint64_t>(hole));
        if (end <= static_cast<std::uint64_t>(data)) break;
        extents.push_back({static_cast<std::uint64_t>(data), end});
        at = end;
    }
    return extents;
}

}  // namespace

OverwriteReach reachOfOverwrite(int fd) {
    return fileSystemIsOneOf(fd, kCopyOnWriteFileSystems) || hasSharedOrEncodedExtent(fd)
               ? OverwriteReach::NotInPlace
               : OverwriteReach::InPlace;
}

ErrorNumber writeZerosOverData(int fd, std::uint64_t size, const OverwriteProgress& progress,
                               const std::string& path) {
    const std::vector<Extent> extents = dataExtents(fd, size);
    std::uint64_t total = 0;
    for (const Extent& extent : extents) total += extent.to - extent.from;
    std::uint64_t done = 0;
    for (const Extent& extent : extents) {
        for (std::uint64_t from = extent.from; from < extent.to;) {
            std::uint64_t to = std::min(extent.to, from + kWriteBackEvery);
            ErrorNumber error = writeZeros(fd, from, to, path);
            if (failed(error)) return error;
            ::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(to - from),
                              SYNC_FILE_RANGE_WRITE);
            done += to - from;
            from = to;
            if (progress) progress(done, total);
        }
    }
    if (::fdatasync(fd) != 0) return errorFromErrno(errno, path);
    return writeZerosOverRecordRoom(fd, path);
}

ErrorNumber writeZerosOverRecordRoom(int fd, const std::string& path) {
    constexpr std::size_t kStep = 64;
    constexpr std::size_t kRoom = 4096;
    if (::ftruncate(fd, 0) != 0) return errorFromErrno(errno, path);
    // In small steps: the record holds the bytes until they no longer fit, and by then they
    // have covered its room.
    for (std::size_t at = 0; at < kRoom; at += kStep) {
        ErrorNumber error = writeZeros(fd, at, at + kStep, path);
        if (failed(error)) return error;
    }
    return ::fdatasync(fd) == 0 ? ErrorNumber::None : errorFromErrno(errno, path);
}

}  // namespace brennik
