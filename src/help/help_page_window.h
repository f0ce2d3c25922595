#pragma once

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QWidget>

#include <string>

#include "common/app_state.h"
#include "common/program_services.h"
#include "platform/qt/picture_button.h"

class QWindow;

namespace brennik {

// The help window: one plain-text page from the program folder under a heading. Each time it
// becomes the program's active window it places itself and reads its page anew.
class HelpPageWindow : public QWidget {
    Q_OBJECT
  public:
    // mainWindow: the window whose caption titles the messages.
    HelpPageWindow(AppState& state, ProgramServices& services, const QWidget& mainWindow);

    // The page files hold at most this many bytes; a longer one shows its beginning.
    static constexpr int kLongestPage = 32767;

    void setFrameCaption(const std::string& caption);
    // Shows and activates the window and runs the activation steps before returning.
    void showActivated();
    // Stays on top while the main window does.
    void followStayOnTop();
    // Keeps the window where it stands at its activations, as the first run's showing does.
    void keepPlace() { keepsPlace_ = true; }

  signals:
    // The window was closed; it is destroyed right after.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void runActivationSteps();
    // The host folder the program runs from, for the pages that name it.
    std::string programFolder() const;
    void followFocus(QWindow* window);

    AppState& state_;
    ProgramServices& services_;
    const QWidget& mainWindow_;
    QGroupBox* pageFrame_;
    QPlainTextEdit* pageText_;
    PictureButton* okPicture_;
    bool keepsPlace_ = false;
    QWindow* previousFocus_ = nullptr;
    bool closing_ = false;
};

}  // namespace brennik
