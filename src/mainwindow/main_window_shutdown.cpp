#include <QCloseEvent>

#include "common/nth_field.h"
#include "common/number_text.h"
#include "mainwindow/main_window.h"
#include "platform/qt/stay_on_top.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_system.h"

namespace brennik {

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!confirmQuit()) {
        event->ignore();
        setEnabled(true);
        return;
    }
    saveAtQuit();
    help_.unload();
    event->accept();
}

void MainWindow::endSession() {
    if (operationRunning_) {
        // The operation goes on to its end; a box that waits for the user answers cautiously.
        endAfterOperation_ = true;
        services_.messages.dismissOpen();
        return;
    }
    saveAtQuit();
    help_.unload();
    services_.end.endAtOnce();
}

bool MainWindow::confirmQuit() {
    return services_.messages.show("Quit Brennik?", MessageQuestionYesNo, caption()) == AnswerYes;
}

void MainWindow::saveAtQuit() {
    Settings& settings = services_.settings;
    if (!minimizedOnScreen(this)) {
        settings.WriteSetting(kOptions, "POS",
                              numberText(leftInTwips(this)) + "," + numberText(topInTwips(this)));
        settings.WriteSetting(kOptions, "SIZE", numberText(windowWidth()));
    }
    settings.WriteSetting(kOptions, "VERIF", verifySettingText(verifyValueAtQuit()));
    settings.WriteSetting(kOptions, "IPOS", iconPositionAtQuit());
    settings.WriteSetting(kOptions, "ONTOP", alwaysOnTopAction_->isChecked() ? "True" : "False");
}

Verify MainWindow::verifyValueAtQuit() {
    // A lock's dialog forces Verify for itself only: VERIF keeps the user's own last choice.
    PasswordForm* open = password_.window();
    Verify value = open && open->pick() != Pick::PlainFile
                       ? open->verifyValue()
                       : verifyFromSetting(services_.settings.ReadSetting(kOptions, "VERIF"));
    password_.unload();
    return value;
}

std::string MainWindow::iconPositionAtQuit() {
    // Reading the place loads the icon window, which places itself from IPOS, when it is not.
    DesktopIconWindow& icon = icon_.window();
    std::string position = numberText(leftInTwips(&icon)) + "," + numberText(topInTwips(&icon));
    icon_.unload();
    return position;
}

void MainWindow::toggleAlwaysOnTop() {
    setStayOnTop(this, alwaysOnTopAction_->isChecked());
    help_.followStayOnTop();
}

void MainWindow::togglePlaySounds() {
    services_.settings.WriteSetting(kOptions, "SOUND",
                                    playSoundsAction_->isChecked() ? "True" : "False");
}

}  // namespace brennik
