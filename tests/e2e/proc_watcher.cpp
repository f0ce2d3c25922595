// Another user's view of the running processes: polls every process's arguments and environment
// as fast as it can, until its standard input ends, and prints how often it saw the secret and
// how often a process whose arguments hold the marker.
//   proc_watcher <secret> <marker>   prints "secret=<n> marker=<m>"
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

std::string readAll(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

bool inputEnded() {
    pollfd input{0, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string secret = argv[1];
    const std::string marker = argv[2];
    std::set<long> secretSeen;
    std::set<long> markerSeen;
    const long self = ::getpid();
    while (!inputEnded()) {
        DIR* proc = ::opendir("/proc");
        if (!proc) return 1;
        while (dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            long pid = std::strtol(entry->d_name, &end, 10);
            if (*end != '\0' || pid == self) continue;
            std::string base = std::string("/proc/") + entry->d_name;
            std::string arguments = readAll(base + "/cmdline");
            if (arguments.find(marker) != std::string::npos) markerSeen.insert(pid);
            if (arguments.find(secret) != std::string::npos ||
                readAll(base + "/environ").find(secret) != std::string::npos) {
                secretSeen.insert(pid);
            }
        }
        ::closedir(proc);
    }
    std::printf("secret=%zu marker=%zu\n", secretSeen.size(), markerSeen.size());
    return 0;
}
