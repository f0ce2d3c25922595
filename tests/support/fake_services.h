#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/program_services.h"
#include "platform/settings/profile_store.h"
#include "support/scripted_services.h"
#include "support/test_system.h"

namespace brennik::testing {

// Starts nothing; records the command lines and the secrets handed over with them.
class StubProcessStarter final : public ProcessStarter {
  public:
    ErrorNumber start(const std::string& line, const std::string* secret) override {
        lines.push_back(line);
        secrets.push_back(secret ? *secret : "");
        return ErrorNumber::FileNotFound;
    }
    std::optional<int> lastExitCode(int) override { return std::nullopt; }
    std::vector<std::string> lines;
    std::vector<std::string> secrets;
};

// The services of one test: a private system (home, settings, runtime folder, drive table),
// scripted message boxes, a recording pointer and sound player, a virtual clock, a recorded
// program end and a process starter that starts nothing. A test may swap in its own starter
// or a real clock, and give a file system of its own (a wrapper that injects a fault).
class FakeServices {
  public:
    explicit FakeServices(FileSystem* fs = nullptr);
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    std::string settingsPath() const { return system.folders().system + "/Brennik.ini"; }
    void useProcesses(ProcessStarter& starter) { chosenProcesses_.target = &starter; }
    void useClock(Clock& realClock) { chosenClock_.target = &realClock; }

  private:
    struct ChosenProcessStarter final : ProcessStarter {
        ErrorNumber start(const std::string& line, const std::string* secret) override {
            return target->start(line, secret);
        }
        std::optional<int> lastExitCode(int wait) override { return target->lastExitCode(wait); }
        ProcessStarter* target = nullptr;
    };
    struct ChosenClock final : Clock {
        void sleep(int milliseconds) override { target->sleep(milliseconds); }
        std::int64_t nowMilliseconds() override { return target->nowMilliseconds(); }
        Clock* target = nullptr;
    };
    ChosenProcessStarter chosenProcesses_;
    ChosenClock chosenClock_;

  public:
    TestSystem system;
    ProfileStore store{system.fs(), settingsPath()};
    Settings settings{store};
    ScriptedMessageBoxes messages;
    RecordingPointer pointer;
    RecordingSoundPlayer sound;
    VirtualClock clock;
    RecordingProgramEnd end;
    StubProcessStarter processes;
    WindowRegistry windows{system.folders().runtime + "/windows"};
    ThumbnailCache thumbnails{system.fs(), system.folders().thumbnails};
    ProgramServices services{system.files(), settings, messages,         pointer, sound,
                             chosenClock_,   end,      chosenProcesses_, windows, thumbnails};
};

inline FakeServices::FakeServices(FileSystem* fs) : system(fs) {
    chosenProcesses_.target = &processes;
    chosenClock_.target = &clock;
    std::filesystem::create_directories(system.folders().runtime);
    std::filesystem::permissions(system.folders().runtime, std::filesystem::perms::owner_all);
}

}  // namespace brennik::testing
