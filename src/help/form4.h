#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include <string>

#include "help/help_context.h"

class QWindow;

namespace brennik {

// The help window: one plain-text page from the program folder under a heading. Each time it
// becomes the program's active window it places itself and reads its page anew.
class Form4 : public QWidget {
    Q_OBJECT
  public:
    explicit Form4(HelpContext& context);

    // The page files hold at most this many bytes; a longer one shows its beginning.
    static constexpr int kLongestPage = 32767;

    QGroupBox* Frame1;
    QPlainTextEdit* Text1;
    QLabel* OK;
    std::string HelpWindowMark;

    void setFrameCaption(const std::string& caption);
    // Shows and activates the window and runs the activation steps before returning.
    void showActivated();

  signals:
    // The window was closed; it is destroyed right after.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void runActivationSteps();
    void followFocus(QWindow* window);

    HelpContext& context_;
    QWindow* previousFocus_ = nullptr;
    bool closing_ = false;
};

}  // namespace brennik
