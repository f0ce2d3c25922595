#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>

#include "common/app_state.h"
#include "common/settings.h"
#include "platform/window_services.h"

namespace brennik {

// The Verify box: clicks move it between clear and checked; grayed comes only from a setting.
class VerifyBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;
    // 0 clear, 1 checked, 2 grayed.
    int value() const;
    void setValue(int value);

  protected:
    void nextCheckState() override;
};

// The value the Verify box takes when the dialog loads: checked for a lock, else the stored
// VERIF (a number outside 0 to 2 shows as checked).
int VerifyValueOnLoad(const std::string& operationMark, Settings& settings);

// Translates a typed character as the password box does ('*' to '0', ' ' to 'E', ...).
QChar TranslateTypedCharacter(QChar typed);

struct Form2Context {
    AppState& state;
    Settings& settings;
    MessageBoxes& messages;
    std::function<std::string()> mainCaption;
    std::function<const std::string&()> operationMark;
    std::function<void()> lockFile;
    std::function<void()> unlockFile;
};

// The password dialog: asks once, or twice when Verify is on, and hands over to the lock or the
// unlock.
class Form2 : public QWidget {
    Q_OBJECT
  public:
    explicit Form2(Form2Context& context);

    // The load steps: shown modeless and on top, Password emptied, Verify set.
    void load();
    void SubmitPassword();

    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Cancel;
    QPushButton* Command1;
    VerifyBox* Check1;

  signals:
    // Cancel was pressed; the dialog is to be unloaded.
    void cancelled();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void askAgain(const char* label);
    void verifyClicked();

    Form2Context& context_;
};

}  // namespace brennik
