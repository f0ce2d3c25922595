#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <string>

#include "common/app_state.h"
#include "common/program_services.h"
#include "safe/forms/password_box.h"
#include "safe/pick.h"

namespace brennik {

// The Verify box's three states; VERIF stores them as 0, 1 and 2.
enum class Verify { Off = 0, On = 1, Grayed = 2 };

// The Verify box: clicks move it between clear and checked; grayed comes only from a setting.
class VerifyBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;
    Verify value() const;
    void setValue(Verify value);

  protected:
    void nextCheckState() override;
};

// The number VERIF stores for a state, and the state a stored text stands for (a number outside
// 0 to 2 stands for On).
std::string verifySettingText(Verify value);
Verify verifyFromSetting(const std::string& text);

// The value the Verify box takes when the dialog loads: checked for a lock, else the stored
// VERIF.
Verify verifyOnLoad(Pick pick, Settings& settings);

// Translates a typed character as the password box does ('*' to '0', ' ' to 'E', ...).
QChar translateTypedCharacter(QChar typed);

// The password dialog's window: asks once, or twice when Verify is on, and then asks for the
// lock or the unlock of the pick it was opened for.
class PasswordForm : public QWidget {
    Q_OBJECT
  public:
    // mainWindow: the window whose caption titles the messages.
    PasswordForm(AppState& state, ProgramServices& services, const QWidget& mainWindow);

    // The load steps: shown modeless and on top, Password emptied, Verify set for pick.
    void load(Pick pick);
    void SubmitPassword();
    Pick pick() const { return pick_; }
    Verify verifyValue() const { return verifyBox_->value(); }
    // The texts the prompt shows, which all fit its place.
    static QStringList promptTexts();
    // Enables the Verify box again, as an unload leaves it.
    void enableVerify();
    // Empties the password box, overwriting what was typed.
    void wipeTypedPassword();
    // Comes forward with the keyboard in the password box, as after a message or a drop that
    // another program's window took the keyboard for.
    void takeTheKeyboard();

  signals:
    void cancelled();
    // Done was accepted with password.
    void lockRequested(const std::string& password);
    void unlockRequested(const std::string& password);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing through the window manager is Cancel.
    void closeEvent(QCloseEvent* event) override;
    // Escape is Cancel, wherever the keyboard is in the dialog.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // A box for the password, named "Text1" and said with the prompt.
    PasswordBox* makePasswordBox(const char* accessibleName);
    void askAgain(const char* label);
    void verifyClicked();
    std::string mainCaption() const;

    AppState& state_;
    ProgramServices& services_;
    const QWidget& mainWindow_;
    Pick pick_ = Pick::None;
    QLabel* promptLabel_;
    PasswordBox* passwordEdit_;
    QPushButton* cancelButton_;
    QPushButton* doneButton_;
    VerifyBox* verifyBox_ = nullptr;
    // What the password is for, which the box says with its prompt.
    QString purpose_;
};

}  // namespace brennik
