#pragma once

#include "platform/desktop/window_services.h"

namespace brennik {

// Ends the process at once, as the platform's End does. Every settings write is already on the
// disk (saves are atomic and synchronous), so nothing is left half done.
class ImmediateProgramEnd final : public ProgramEnd {
  public:
    void endAtOnce() override;
};

}  // namespace brennik
