/*
 * Runs the main window's quit: a close request asks the user, and only a Yes goes on to write the
 * settings and let the window close. The password dialog and the icon window are read before they
 * are unloaded, since their values go with them. The two menu toggles act at once, but the on-top
 * mark is stored only at quit, while the sound mark is stored with each change.
 */
#include <QCloseEvent>

#include "common/nth_field.h"
#include "common/number_text.h"
#include "mainwindow/form1.h"
#include "platform/qt/stay_on_top.h"
#include "platform/qt/twips.h"

namespace brennik {

void Form1::closeEvent(QCloseEvent* event) {
    if (!confirmQuit()) {
        event->ignore();
        setEnabled(true);
        return;
    }
    saveAtQuit();
    help_.unload();
    event->accept();
}

bool Form1::confirmQuit() {
    return services_.messages.show("Quit Brennik?", MessageQuestionYesNo, caption()) == AnswerYes;
}

void Form1::saveAtQuit() {
    Settings& settings = services_.settings;
    // While the window is minimized its geometry is not stored, and POS and SIZE keep their
    // earlier values.
    if (!isMinimized()) {
        settings.WriteSetting(kOptions, "POS",
                              NumberText(leftInTwips(this)) + "," + NumberText(topInTwips(this)));
        settings.WriteSetting(kOptions, "SIZE", NumberText(windowWidth()));
    }
    settings.WriteSetting(kOptions, "VERIF", NumberText(verifyValueAtQuit()));
    settings.WriteSetting(kOptions, "IPOS", iconPositionAtQuit());
    settings.WriteSetting(kOptions, "ONTOP", Form1TOP->isChecked() ? "True" : "False");
}

int Form1::verifyValueAtQuit() {
    // A dialog that is not open holds what its load would set.
    int value = password_.window() ? password_.window()->Check1->value()
                                   : VerifyValueOnLoad(OperationMark, services_.settings);
    password_.unload();
    return value;
}

std::string Form1::iconPositionAtQuit() {
    // Reading the place loads the icon window, which places itself from IPOS, when it is not.
    Form3& icon = icon_.window();
    std::string position = NumberText(leftInTwips(&icon)) + "," + NumberText(topInTwips(&icon));
    icon_.unload();
    return position;
}

void Form1::toggleAlwaysOnTop() { setStayOnTop(this, Form1TOP->isChecked()); }

void Form1::togglePlaySounds() {
    services_.settings.WriteSetting(kOptions, "SOUND", DoSounds->isChecked() ? "True" : "False");
}

}  // namespace brennik
