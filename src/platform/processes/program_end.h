#pragma once

#include <string>

#include "platform/desktop/window_services.h"

namespace brennik {

// Ends the process at once, as the platform's End does. Every settings write is already on the
// disk (saves are atomic and synchronous), so nothing is left half done.
class ImmediateProgramEnd final : public ProgramEnd {
  public:
    // A file that goes with the process as it ends here, which no destructor then removes: the
    // running copy's socket, once this copy listens on it.
    void removeAtEnd(std::string path) { removedAtEnd_ = std::move(path); }
    void endAtOnce() override;

  private:
    std::string removedAtEnd_;
};

}  // namespace brennik
