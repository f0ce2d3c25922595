// The real archiver, run as the main program runs it, with a private home, settings and
// runtime folder.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace brennik::testing {

inline const std::string kArchiver = std::string(BRENNIK_PROGRAM_FOLDER) + "/pkzip25";

// Makes every later open of an anonymous file fail as on a file system that has none, for this
// process and what it executes.
inline bool refuseAnonymousFiles() {
    constexpr unsigned kTemporaryFileFlag = 020000000;  // O_TMPFILE without O_DIRECTORY
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTemporaryFileFlag, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                                 filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// Makes every mode change fail with error, as a file system without modes refuses one.
inline bool refuseModeChanges(int error) {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 0, 1),
        BPF_STMT(BPF_RET | BPF_K,
                 SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                                 filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

struct ArchiverRun {
    int exitCode = -1;
    std::string errors;
};

class Pkzip25Test : public ::testing::Test {
  protected:
    Pkzip25Test() {
        testing::makeFolder(home());
        testing::makeFolder(root_.at("run"));
        std::filesystem::permissions(root_.at("run"), std::filesystem::perms::owner_all);
        testing::makeFolder(home() + "/Docs");
        testing::makeFolder(home() + "/Out");
    }
    std::string home() const { return root_.at("home"); }
    std::string doc(const std::string& name) const { return home() + "/Docs/" + name; }

    // Starts the archiver in folder with a private home, settings and runtime folder; a
    // password pipe becomes its descriptor 3, as the program hands the password over.
    pid_t start(const std::vector<std::string>& arguments, const std::string& folder,
                int errorPipe = -1, int passwordPipe = -1) {
        const rlim_t fileSizeLimit = fileSizeLimit_;
        const bool withoutAnonymousFiles = withoutAnonymousFiles_;
        const int modeChangeRefusal = modeChangeRefusal_;
        const uid_t user = user_;
        std::vector<std::string> environment{
            "HOME=" + home(), "XDG_CONFIG_HOME=" + root_.at("config"),
            "XDG_RUNTIME_DIR=" + root_.at("run"), "PATH=/usr/bin:/bin"};
        if (!timeZone_.empty()) environment.push_back("TZ=" + timeZone_);
        pid_t child = ::fork();
        if (child == 0) {
            if (errorPipe >= 0) ::dup2(errorPipe, 2);
            if (passwordPipe >= 0) ::dup2(passwordPipe, 3);
            if (fileSizeLimit > 0) {
                // A file may grow only so far, as on FAT32 past 4 GiB: the archiver must meet
                // EFBIG, not the signal that ends a process by default.
                struct rlimit limit {
                    fileSizeLimit, fileSizeLimit
                };
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (user != 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(124);
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            if (withoutAnonymousFiles && !refuseAnonymousFiles()) ::_exit(125);
            if (modeChangeRefusal != 0 && !refuseModeChanges(modeChangeRefusal)) ::_exit(125);
            std::vector<char*> argv{const_cast<char*>(kArchiver.c_str())};
            for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (auto& e : environment) envp.push_back(e.data());
            envp.push_back(nullptr);
            ::execve(kArchiver.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        return child;
    }

    // A pipe that holds password, its writing end closed; the reading end.
    static int pipeHolding(const std::string& password) {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        EXPECT_EQ(::write(ends[1], password.data(), password.size()),
                  static_cast<ssize_t>(password.size()));
        ::close(ends[1]);
        return ends[0];
    }

    ArchiverRun run(const std::vector<std::string>& arguments, const std::string& folder,
                    const std::string* password = nullptr) {
        int errors[2];
        EXPECT_EQ(::pipe(errors), 0);
        int passwordPipe = password ? pipeHolding(*password) : -1;
        pid_t child = start(arguments, folder, errors[1], passwordPipe);
        ::close(errors[1]);
        if (passwordPipe >= 0) ::close(passwordPipe);
        ArchiverRun result;
        char buffer[512];
        ssize_t n;
        while ((n = ::read(errors[0], buffer, sizeof buffer)) > 0)
            result.errors.append(buffer, static_cast<std::size_t>(n));
        ::close(errors[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    ArchiverRun add(const std::string& password, const std::string& stem, const std::string& file) {
        return run({"-add", "-PASSWORD-FD=3", stem, file}, home() + "/Docs", &password);
    }
    // Gives the lock's archive in Docs the name that the unlock hands to the archiver, the
    // entry's stem: "report·doc.ZIP" becomes "report.ZIP". Its Windows path.
    std::string asUnlocked(const std::string& lockArchive, const std::string& stem) {
        std::filesystem::rename(doc(lockArchive), doc(stem + ".ZIP"));
        return "C:\\Docs\\" + stem + ".ZIP";
    }
    ArchiverRun extract(const std::string& password, const std::string& archive,
                        const std::string& into) {
        return run({"-extract", "-PASSWORD-FD=3", archive}, into, &password);
    }

    TempFolder root_;
    rlim_t fileSizeLimit_ = 0;
    bool withoutAnonymousFiles_ = false;  // as on a file system without them
    int modeChangeRefusal_ = 0;           // the error every mode change fails with, if any
    std::string timeZone_;
    uid_t user_ = 0;  // another user the archiver runs as, where the test runs as root
};

inline std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(generator());
    return bytes;
}

}  // namespace brennik::testing
