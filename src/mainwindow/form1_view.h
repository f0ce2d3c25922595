/*
 * Lets code that knows only the two interfaces work on the form.
 */
#pragma once

#include "safe/help_pages.h"
#include "safe/safe_context.h"

namespace brennik {

// Declared rather than included, because form1.h includes this header for its view member.
class Form1;

// The main window as locking and unlocking see it.
class Form1View final : public MainWindowView, public HelpPages {
  public:
    // The form is still under construction here, so its reference is only stored.
    explicit Form1View(Form1& form) : form_(form) {}

    std::string caption() const override;
    void setCaption(const std::string& caption) override;
    int safeListCount() const override;
    void appendSafeListEntry(const std::string& name) override;
    void removeSafeListEntry(int position) override;
    void refreshFileList() override;
    void moveBrowserTo(const std::string& drive, const std::string& folder) override;
    void unloadPasswordDialog() override;
    void ShowHelpPage(const std::string& page, const std::string& caption,
                      bool captionFirst) override;

  private:
    // Not owned: the form holds this view as a member.
    Form1& form_;
};

}  // namespace brennik
