#pragma once

#include "platform/qt/press_list_box.h"
#include "safe/safe_list.h"

namespace brennik {

// The safe-list box as a view of the safe list: it shows the list's lines as they change.
class SafeListBoxView final : public SafeListObserver {
  public:
    explicit SafeListBoxView(PressListBox& box) : box_(box) {}

    void linesReset(const NameList& lines) override;
    void lineAdded(const std::string& line) override;
    void lineRemoved(int position) override;

  private:
    PressListBox& box_;
};

}  // namespace brennik
