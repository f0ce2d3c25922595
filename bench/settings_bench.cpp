// The settings file at scale: safe lists of 10,000 and 100,000 records.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/number_text.h"
#include "common/settings.h"

namespace {

std::string benchFolder() {
    static std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brennik-bench-XXXXXX").string();
        return std::string(::mkdtemp(pattern.data()));
    }();
    return folder;
}

std::string writeSafeList(int records) {
    std::string path = benchFolder() + "/Brennik.ini";
    std::ofstream out(path, std::ios::trunc);
    out << "[OPTIONS]\nPOS= 1305, 2370\nSIZE= 2805\nPATH=C:\\\n[FILES]\n";
    for (int k = 1; k <= records; ++k) {
        out << k << "=C:\\Users\\someone\\Documents\\report" << k << ".doc,report" << k << ".doc\n";
    }
    return path;
}

// The start-up: a fresh store, keys 1, 2, ... read until the first empty one.
void BM_ReadWholeSafeList(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const std::string path = writeSafeList(records);
    brennik::PosixFileSystem fs;
    for (auto _ : state) {
        brennik::ProfileStore store(fs, path);
        brennik::Settings settings(store);
        int n = 0;
        for (long long k = 1;; ++k) {
            if (settings.ReadSetting(brennik::kFiles, brennik::numberText(k)).empty()) break;
            ++n;
        }
        if (n != records) state.SkipWithError("wrong record count");
    }
}
BENCHMARK(BM_ReadWholeSafeList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The start-up's own read: the whole list with one look at the file.
void BM_ReadSafeListAtOnce(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const std::string path = writeSafeList(records);
    brennik::PosixFileSystem fs;
    for (auto _ : state) {
        brennik::ProfileStore store(fs, path);
        brennik::Settings settings(store);
        int n = 0;
        settings.readSafeList([&n](std::string_view) { ++n; });
        if (n != records) state.SkipWithError("wrong record count");
    }
}
BENCHMARK(BM_ReadSafeListAtOnce)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// An unlock of the first entry: "None" under key 1 and the compaction, saved once.
void BM_CompactAfterFirstEntry(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    brennik::PosixFileSystem fs;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = writeSafeList(records);
        // The file's pages reach the disk before the timing, so that the save's flush is its own.
        ::sync();
        auto store = std::make_unique<brennik::ProfileStore>(fs, path);
        brennik::Settings settings(*store);
        settings.ReadSetting(brennik::kFiles, "1");
        state.ResumeTiming();

        settings.removeSafeListRecord(1, false);

        state.PauseTiming();
        if (!settings.ReadSetting(brennik::kFiles, brennik::numberText(records)).empty()) {
            state.SkipWithError("list not compacted");
        }
        // Freeing the parsed file is no part of the compaction.
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CompactAfterFirstEntry)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
