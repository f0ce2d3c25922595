#include "platform/files/atomic_save.h"

#include <atomic>
#include <cstdlib>

#include "platform/basics/process_identity.h"
#include "platform/files/host_path.h"

namespace brennik {

namespace {

constexpr const char* kTemporaryInfix = ".tmp-";

std::string temporaryNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + kTemporaryInfix + std::to_string(currentProcessId()) + "-" +
           std::to_string(counter++);
}

bool allDigits(const std::string& text) {
    return !text.empty() && text.size() <= 9 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

// The process that a temporary of a save of name was made by; 0 when name is none of those.
long saveTemporaryOwner(const std::string& entry, const std::string& name) {
    const std::string prefix = name + kTemporaryInfix;
    if (!entry.starts_with(prefix)) return 0;
    std::string rest = entry.substr(prefix.size());
    auto dash = rest.find('-');
    if (dash == std::string::npos || !allDigits(rest.substr(0, dash)) ||
        !allDigits(rest.substr(dash + 1))) {
        return 0;
    }
    return std::atol(rest.substr(0, dash).c_str());
}

ErrorNumber writeAndSync(WritableFile& file, const std::string& content) {
    ErrorNumber e = file.append(content);
    if (!failed(e)) e = file.sync();
    ErrorNumber closed = file.close();
    return failed(e) ? e : closed;
}

constexpr int kLongestLinkChain = 8;

// The file a path names, through any symbolic links: a link is saved through, so it stays a
// link and the file it points at gets the new content (as dotfile managers keep settings).
std::string fileBehind(FileSystem& fs, const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kLongestLinkChain; ++hop) {
        auto target = fs.readLink(current);
        if (!target.ok() || target.value.empty()) return current;
        current = target.value.starts_with('/') ? target.value
                                                : hostParentFolder(current) + "/" + target.value;
    }
    return current;
}

}  // namespace

int removeStaleSaveTemporaries(FileSystem& fs, const std::string& linkOrPath) {
    const std::string path = fileBehind(fs, linkOrPath);
    const std::string folder = hostParentFolder(path);
    auto listed = fs.listFolder(folder);
    if (!listed.ok()) return 0;
    int removed = 0;
    for (const FolderEntry& entry : listed.value) {
        long owner = saveTemporaryOwner(entry.name, hostBaseName(path));
        if (owner > 0 && owner != currentProcessId() && !processIsRunning(owner) &&
            entry.isRegularFile && !failed(fs.removeFile(folder + "/" + entry.name))) {
            ++removed;
        }
    }
    return removed;
}

ErrorNumber saveAtomically(FileSystem& fs, const std::string& linkOrPath,
                           const std::string& content, std::uint32_t mode) {
    const std::string path = fileBehind(fs, linkOrPath);
    const std::string temporary = temporaryNameFor(path);
    auto opened = fs.openForWriting(temporary, mode);
    if (!opened.ok()) return opened.error;
    ErrorNumber e = writeAndSync(*opened.value, content);
    if (!failed(e)) e = fs.replace(temporary, path);
    if (failed(e)) {
        fs.removeFile(temporary);
        return e;
    }
    // The rename is only durable once the folder entry is on the disk too.
    fs.syncFolder(hostParentFolder(path));
    return ErrorNumber::None;
}

}  // namespace brennik
