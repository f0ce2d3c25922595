#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>
#include <string>

#include "mainwindow/main_window.h"
#include "support/fake_services.h"
#include "support/find_child.h"

namespace brennik::testing {

// A main window on a private system: drive C: is a temporary home, Z: the host's root (where
// the temporary program folder lies), settings in a temporary system folder, scripted boxes.
class MainWindowTest : public ::testing::Test, protected FakeServices {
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

    // The window's parts, as the window put them together.
    WindowFrame& frame() { return part<WindowFrame>(*form); }
    Browser& browser() { return part<Browser>(*form); }
    PickAndDrop& picks() { return part<PickAndDrop>(*form); }
    PasswordDialog& password() { return part<SafeOperations>(*form).dialog(); }

    // A press of button on the safe picture, as the mouse makes it.
    void pressSafe(Qt::MouseButton button) {
        QWidget* safe = child<QWidget>(*form, "SafeImage");
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), safe->mapToGlobal(QPointF(5, 5)),
                          button, button, Qt::NoModifier);
        QApplication::sendEvent(safe, &press);
    }

    // A press on the list named name, on the entry the test made current, as the mouse makes it
    // (beside the entries, so that the press itself moves nothing).
    void pressList(const char* name, Qt::MouseButton button = Qt::LeftButton) {
        QWidget* viewport = child<PressListBox>(*form, name)->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(-1, -1),
                          viewport->mapToGlobal(QPointF(-1, -1)), button, button, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
    }
    // The press's release, at a point of the screen.
    void releaseList(const char* name, QPoint global) {
        QWidget* viewport = child<PressListBox>(*form, name)->viewport();
        QMouseEvent release(QEvent::MouseButtonRelease, viewport->mapFromGlobal(global), global,
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }
    // Enter on the list named name.
    void pressEnter(const char* name) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(child<PressListBox>(*form, name), &enter);
    }

    // Builds the main window and runs its start-up.
    MainWindow& start() {
        form = std::make_unique<MainWindow>(state, services);
        loaded = form->load(facts);
        return *form;
    }

    TempFolder programRoot;
    std::string programFolder = programRoot.at("program");
    LaunchFacts facts{programFolder, false, "", {}};
    AppState state;
    std::unique_ptr<MainWindow> form;
    bool loaded = false;
};

}  // namespace brennik::testing
