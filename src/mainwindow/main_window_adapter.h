/*
 * Forwards the calls that locking and unlocking make on their view to the main window's own
 * controls and methods, holding nothing but a reference to that window.
 */
#pragma once

#include "safe/safe_context.h"

namespace brennik {

class MainWindow;

// The main window as locking and unlocking see it.
class MainWindowAdapter final : public MainWindowView {
  public:
    explicit MainWindowAdapter(MainWindow& window) : window_(window) {}

    std::string caption() const override;
    void setCaption(const std::string& caption) override;
    int safeListCount() const override;
    void appendSafeListEntry(const std::string& name) override;
    // Acts only on positions from 1 up to the count minus one; others are ignored.
    void removeSafeListEntry(int position) override;
    void refreshFileList() override;
    void moveBrowserTo(const std::string& drive, const std::string& folder) override;
    void unloadPasswordDialog() override;
    void ShowHelpPage(const std::string& page, const std::string& caption,
                      bool captionFirst) override;

  private:
    // Not owned: the window must outlive this adapter.
    MainWindow& window_;
};

}  // namespace brennik
