// One start of the main program with the real windows and services, offscreen, timed to the
// event loop's first wait; or the opening of a big folder once started.
//   startup_bench prepare records|folder <n>   makes the files, prints the folder they are in
//   startup_bench records <folder> <ns>        starts on a prepared safe list
//   startup_bench folder <folder> <ns>         starts, then opens the prepared folder
// <ns> is the CLOCK_REALTIME at which the caller started the process, so that loading the
// program counts. Prints "<milliseconds> <peak resident KiB> <resident KiB at the end>" and
// removes the folder. bench/startup_bench.sh runs the table.
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "mainwindow/host_services.h"
#include "mainwindow/main_window.h"
#include "platform/basics/memory.h"
#include "platform/qt/folder_box.h"
#include "platform/qt/window_system.h"

namespace {

namespace fs = std::filesystem;

// A home, settings and runtime folder of the bench's own, as the program finds them.
std::string privateSystem() {
    std::string pattern = (fs::temp_directory_path() / "brennik-startup-XXXXXX").string();
    std::string root = ::mkdtemp(pattern.data());
    for (const char* folder : {"/home", "/config/brennik", "/run"}) {
        fs::create_directories(root + folder);
    }
    fs::permissions(root + "/run", fs::perms::owner_all);
    return root;
}

void writeSettings(const std::string& root, int records, const char* size) {
    std::ofstream out(root + "/config/brennik/Brennik.ini");
    out << "[OPTIONS]\nPOS= 1305, 2370\nSIZE= " << size << "\nPATH=C:\\\n[FILES]\n";
    for (int k = 1; k <= records; ++k) {
        out << k << "=C:\\Users\\someone\\Documents\\report" << k << ".doc,report" << k << ".doc\n";
    }
    if (records == 0) out << "1=\n";
}

void writeSafeFiles(const std::string& folder, int records) {
    fs::create_directories(folder);
    for (int k = 1; k <= records; ++k) {
        std::ofstream(folder + "/report" + std::to_string(k) + "\xC2\xB7" + "doc.SAFE");
    }
}

void writeFolder(const std::string& folder, int files) {
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i) {
        std::ofstream(folder + "/photo " + std::to_string(100000 + (i * 7919) % 100000) + "-" +
                      std::to_string(i) + ".jpg");
    }
}

// Runs the events until the loop would first wait. A loop of its own: quitting the
// application would ask the main window to close.
void runUntilIdle() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

long residentKiB() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

long peakKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

// The files of a case in a folder of their own: home, settings, runtime folder, big folder.
int prepare(const std::string& kind, int n) {
    const std::string root = privateSystem();
    const bool folder = kind == "folder";
    writeSettings(root, folder ? 0 : n, folder ? "6315" : "7815");
    if (folder) writeFolder(root + "/home/big", n);
    // Every record's safe file stands, as in a safe list in order.
    if (!folder) writeSafeFiles(root + "/home/Users/someone/Documents", n);
    std::printf("%s\n", root.c_str());
    return 0;
}

void useSystem(const std::string& root) {
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

qint64 millisecondsSince(long long startNanos) {
    auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    return static_cast<qint64>((now - startNanos) / 1000000);
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "prepare") return prepare(argv[2], std::atoi(argv[3]));
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: startup_bench prepare records|folder <n>\n"
                     "       startup_bench records|folder <prepared folder> <start ns>\n");
        return 2;
    }
    const bool folder = std::string(argv[1]) == "folder";
    const std::string root = argv[2];
    const long long startNanos = std::atoll(argv[3]);
    useSystem(root);
    // As the program itself starts.
    brennik::returnLargeBuffersWhenFreed();
    // The program folder beside the bench folder, as the build lays them out.
    const std::string programFolder =
        fs::weakly_canonical(fs::absolute(argv[0]).parent_path() / ".." / "program").string();

    QApplication app(argc, argv);
    brennik::useDesignFont();
    brennik::HostServices host(programFolder);
    brennik::AppState state;
    brennik::MainWindow window(state, host.services());
    host.setMainWindow(&window);
    window.load(host.facts());
    window.show();
    runUntilIdle();
    qint64 elapsed = millisecondsSince(startNanos);

    if (folder) {
        QElapsedTimer opening;
        opening.start();
        window.findChild<brennik::FolderBox*>("Dir1")->setPath("C:\\big");
        runUntilIdle();
        elapsed = opening.elapsed();
    }
    std::printf("%lld %ld %ld\n", static_cast<long long>(elapsed), peakKiB(), residentKiB());
    fs::remove_all(root);
    return 0;
}
