#pragma once

#include "platform/desktop/window_services.h"

// The screen-wide mouse pointer: Qt's override cursor over every window of the program.
namespace brennik {

class QtPointer final : public Pointer {
  public:
    void showHourglass() override;
    void showDefault() override;

  private:
    bool hourglass_ = false;
};

}  // namespace brennik
