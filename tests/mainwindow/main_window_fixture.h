#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/settings.h"
#include "mainwindow/form1.h"
#include "support/scripted_services.h"
#include "support/test_system.h"

namespace brennik::testing {

// Starts nothing; records the command lines.
class StubProcessStarter final : public ProcessStarter {
  public:
    ErrorNumber start(const std::string& line) override {
        lines.push_back(line);
        return ErrorNumber::FileNotFound;
    }
    std::vector<std::string> lines;
};

// A main window on a private system: drive C: is a temporary home, Z: the host's root (where
// the temporary program folder lies), settings in a temporary system folder, scripted boxes.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest() {
        system.addDrive('z', "/");
        makeFolder(programFolder);
        writeTextFile(programFolder + "/BRK001.dat", "Getting started.");
        system.files().changeDrive('c');
    }

    // Puts a settings file in place before the window is built.
    void writeSettings(const std::string& content) { writeTextFile(settingsPath(), content); }
    std::string settingsText() const { return readTextFile(settingsPath()); }
    std::string settingsPath() const { return system.folders().system + "/Brennik.ini"; }

    // Builds the main window and runs its start-up.
    Form1& start() {
        form = std::make_unique<Form1>(state, services);
        loaded = form->load();
        return *form;
    }

    TestSystem system;
    TempFolder programRoot;
    std::string programFolder = programRoot.at("program");
    ProfileStore store{system.fs(), settingsPath()};
    Settings settings{store};
    ScriptedMessageBoxes messages;
    RecordingPointer pointer;
    RecordingSoundPlayer sound;
    VirtualClock clock;
    RecordingProgramEnd end;
    StubProcessStarter processes;
    WindowRegistry windows{system.folders().runtime + "/windows"};
    MainServices services{system.files(), settings, messages,  pointer, sound,
                          clock,          end,      processes, windows, programFolder};
    AppState state;
    std::unique_ptr<Form1> form;
    bool loaded = false;
};

}  // namespace brennik::testing
