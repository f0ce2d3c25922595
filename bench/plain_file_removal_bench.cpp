// What a lock's last step costs: the plain file overwritten where it stands, flushed and removed,
// against the floor of writing that file and flushing it. Each run writes the file anew from the
// bytes given (timed: the floor), then removes it as a lock does (timed). Medians in seconds.
//   build/dev/bench/plain_file_removal_bench <file of real bytes> <folder on the disk> [runs]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/drive_table.h"
#include "platform/files/file_services.h"
#include "safe/plain_file_removal.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Copies source to target and flushes it, as the file stood on the disk before its lock.
bool writeAndFlush(const std::string& source, const std::string& target) {
    int in = ::open(source.c_str(), O_RDONLY);
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) return false;
    std::vector<char> buffer(1 << 20);
    ssize_t n = 0;
    while ((n = ::read(in, buffer.data(), buffer.size())) > 0) {
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) return false;
    }
    bool flushed = ::fsync(out) == 0;
    ::close(in);
    ::close(out);
    return n == 0 && flushed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <file of real bytes> <folder> [runs]\n", argv[0]);
        return 2;
    }
    const std::string source = argv[1];
    const std::string folder = std::filesystem::absolute(argv[2]).string();
    const int runs = argc > 3 ? std::stoi(argv[3]) : 5;
    const std::string table = folder + "/.drives";
    std::filesystem::create_directories(table);
    std::filesystem::remove(table + "/c:");
    std::filesystem::create_directory_symlink(folder, table + "/c:");

    brennik::PosixFileSystem fs;
    brennik::DriveTable drives(fs, table, folder);
    brennik::FileServices files(fs, drives);
    std::vector<double> written, removed;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        if (!writeAndFlush(source, folder + "/plain.bin")) {
            std::fprintf(stderr, "cannot write %s/plain.bin\n", folder.c_str());
            return 1;
        }
        written.push_back(secondsSince(start));
        start = Clock::now();
        brennik::PlainFileEnd end = brennik::removePlainFile(files, "C:\\plain.bin", nullptr);
        removed.push_back(secondsSince(start));
        if (end != brennik::PlainFileEnd::Overwritten) {
            std::fprintf(stderr, "the removal did not overwrite in place here\n");
            return 1;
        }
    }
    std::filesystem::remove_all(table);
    std::printf("write + fsync %.3f s, overwrite and removal %.3f s, %.2f x the write\n",
                median(written), median(removed), median(removed) / median(written));
    return 0;
}
