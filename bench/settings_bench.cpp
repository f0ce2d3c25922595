// The settings file at scale: a safe list of 10,000 records.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/number_text.h"
#include "common/settings.h"

namespace {

constexpr int kRecords = 10000;

std::string benchFolder() {
    static std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brennik-bench-XXXXXX").string();
        return std::string(::mkdtemp(pattern.data()));
    }();
    return folder;
}

std::string writeSafeList() {
    std::string path = benchFolder() + "/Brennik.ini";
    std::ofstream out(path, std::ios::trunc);
    out << "[OPTIONS]\nPOS= 1305, 2370\nSIZE= 2805\nPATH=C:\\\n[FILES]\n";
    for (int k = 1; k <= kRecords; ++k) {
        out << k << "=C:\\Users\\someone\\Documents\\report" << k << ".doc,report" << k << ".doc\n";
    }
    return path;
}

// The start-up: a fresh store, keys 1, 2, ... read until the first empty one.
void BM_ReadWholeSafeList(benchmark::State& state) {
    const std::string path = writeSafeList();
    brennik::PosixFileSystem fs;
    for (auto _ : state) {
        brennik::ProfileStore store(fs, path);
        brennik::Settings settings(store);
        int n = 0;
        for (long long k = 1;; ++k) {
            if (settings.ReadSetting(brennik::kFiles, brennik::NumberText(k)).empty()) break;
            ++n;
        }
        if (n != kRecords) state.SkipWithError("wrong record count");
    }
}
BENCHMARK(BM_ReadWholeSafeList)->Unit(benchmark::kMillisecond);

// An unlock of the first of 10,000 entries: "None" under key 1, then the compaction.
void BM_CompactAfterFirstEntry(benchmark::State& state) {
    brennik::PosixFileSystem fs;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = writeSafeList();
        brennik::ProfileStore store(fs, path);
        brennik::Settings settings(store);
        settings.ReadSetting(brennik::kFiles, "1");
        state.ResumeTiming();

        settings.WriteSetting(brennik::kFiles, " 1", brennik::kFreedEntry);
        settings.CompactSafeList();

        state.PauseTiming();
        if (!settings.ReadSetting(brennik::kFiles, brennik::NumberText(kRecords)).empty()) {
            state.SkipWithError("list not compacted");
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CompactAfterFirstEntry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
