#include "platform/processes/window_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "platform/files/path_mapper.h"
#include "platform/files/private_folder.h"

namespace brennik {

namespace {

constexpr const char* kEntrySuffix = ".window";

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string readAll(int fd) {
    std::string content;
    char buffer[512];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

// An entry's text: the title, then on a line of its own the progress, if it published any.
std::string titleOf(const std::string& text) { return text.substr(0, text.find('\n')); }

std::optional<WindowProgress> progressOf(const std::string& text) {
    auto line = text.find('\n');
    if (line == std::string::npos) return std::nullopt;
    WindowProgress progress;
    if (std::sscanf(text.c_str() + line + 1, "%20" SCNu64 " %20" SCNu64, &progress.done,
                    &progress.total) != 2 ||
        progress.done > progress.total) {
        return std::nullopt;
    }
    return progress;
}

}  // namespace

WindowRegistry::WindowRegistry(std::string folder) : folder_(std::move(folder)) {}

WindowRegistry::Entry::Entry(int fd, std::string path, std::size_t titleSize)
    : fd_(fd), path_(std::move(path)), titleSize_(titleSize) {}

void WindowRegistry::Entry::publishProgress(std::uint64_t done, std::uint64_t total) {
    // Fixed width, so that each publication writes over the whole of the last one.
    char line[64];
    int size = std::snprintf(line, sizeof line, "\n%20" PRIu64 " %20" PRIu64, done, total);
    if (size > 0) {
        [[maybe_unused]] ssize_t written =
            ::pwrite(fd_, line, static_cast<std::size_t>(size), static_cast<off_t>(titleSize_));
    }
}

WindowRegistry::Entry::~Entry() {
    ::unlink(path_.c_str());
    ::close(fd_);
}

std::unique_ptr<WindowRegistry::Entry> WindowRegistry::hold(const std::string& title) {
    // Entries in a folder others may write in could be faked, and a link could carry them there.
    if (failed(makePrivateFolder(folder_))) return nullptr;
    static std::atomic<unsigned> counter{0};
    std::string stem = folder_ + "/" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // The entry is locked and written before it gets the name that lookups see.
    std::string building = stem + ".new";
    int fd = ::open(building.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX) != 0 ||
        ::write(fd, title.data(), title.size()) != static_cast<ssize_t>(title.size()) ||
        ::rename(building.c_str(), (stem + kEntrySuffix).c_str()) != 0) {
        ::unlink(building.c_str());
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<Entry>(fd, stem + kEntrySuffix, title.size());
}

template <typename Visit>
void WindowRegistry::visitEntries(Visit&& visit) {
    if (!isPrivateFolder(folder_)) return;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return;
    bool done = false;
    while (!done) {
        dirent* d = ::readdir(dir);
        if (!d) break;
        std::string name = d->d_name;
        if (!endsWith(name, kEntrySuffix)) continue;
        std::string path = folder_ + "/" + name;
        // Not waited on: a pipe or a device named like an entry is no entry.
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Nobody holds it: its owner ended without letting go.
            ::unlink(path.c_str());
        } else {
            done = visit(readAll(fd));
        }
        ::close(fd);
    }
    ::closedir(dir);
}

bool WindowRegistry::exists(const std::string& title) {
    bool found = false;
    visitEntries([&](const std::string& text) {
        found = equalsIgnoringCase(titleOf(text), title);
        return found;
    });
    return found;
}

std::optional<WindowProgress> WindowRegistry::progress(const std::string& title) {
    std::optional<WindowProgress> progress;
    visitEntries([&](const std::string& text) {
        if (!equalsIgnoringCase(titleOf(text), title)) return false;
        progress = progressOf(text);
        return true;
    });
    return progress;
}

}  // namespace brennik
