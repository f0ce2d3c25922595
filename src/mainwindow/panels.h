#pragma once

#include <QObject>
#include <QPushButton>
#include <QWidget>

#include <initializer_list>
#include <string>

#include "mainwindow/browser.h"
#include "mainwindow/window_frame.h"

namespace brennik {

// The two panels beside the safe and their buttons ("OpenLeft", "OpenRight"): the safe list
// opens to the left at once, the browser slides in to the right. The buttons' captions show
// which way a press moves the panel.
class Panels : public QObject {
    Q_OBJECT
  public:
    // The controls that move as the safe list opens and closes.
    struct Controls {
        QWidget& safePicture;
        QWidget& safeList;
        QWidget& fileDragIcon;
    };
    Panels(QWidget& window, WindowFrame& frame, Browser& browser, const Controls& controls);

    QPushButton& safeListButton() { return *safeListButton_; }
    QPushButton& browserButton() { return *browserButton_; }
    bool browserOpen() const { return browserPanel_ == Panel::Open; }

    // The start-up's width from a stored SIZE: the nearest of the four, with its panels open.
    void restoreWidth(const std::string& storedSize);

  private:
    // The buttons' presses.
    void toggleSafeList();
    void toggleBrowser();
    // Lays the controls out for the open safe list.
    void showSafeListPanel();
    enum class Panel { Closed, Open };
    bool safeListOpen() const { return safeListPanel_ == Panel::Open; }
    void markSafeListOpen(bool open);
    void markBrowserOpen(bool open);
    void moveSideways(std::initializer_list<QWidget*> controls, int twips);
    void slideBrowserTo(int target);

    QWidget& window_;
    WindowFrame& frame_;
    Browser& browser_;
    Controls controls_;
    QPushButton* safeListButton_;
    QPushButton* browserButton_;
    Panel safeListPanel_ = Panel::Closed;
    Panel browserPanel_ = Panel::Closed;
};

}  // namespace brennik
