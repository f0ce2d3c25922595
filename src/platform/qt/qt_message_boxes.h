#pragma once

#include "platform/window_services.h"

// Modal message boxes: stands in for the platform's message box with its style codes.
namespace brennik {

class QtMessageBoxes final : public MessageBoxes {
  public:
    int show(const std::string& text, int style, const std::string& title) override;
};

}  // namespace brennik
