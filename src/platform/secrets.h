#pragma once

#include <string>

// A process that holds passwords: what it writes is its owner's alone, it leaves no core dump
// and no other process of the user may read its memory through the debugging interface.
namespace brennik {

// Files created from now on are owner-only whatever the inherited umask; core dumps are off.
void keepSecretsInProcess();

// Overwrites a secret's characters before its memory is given back.
void wipe(std::string& secret);

// Wipes a secret when the scope it was made in ends, whichever way it ends.
class WipedAtScopeEnd {
  public:
    explicit WipedAtScopeEnd(std::string& secret) : secret_(secret) {}
    ~WipedAtScopeEnd() { wipe(secret_); }
    WipedAtScopeEnd(const WipedAtScopeEnd&) = delete;
    WipedAtScopeEnd& operator=(const WipedAtScopeEnd&) = delete;

  private:
    std::string& secret_;
};

}  // namespace brennik
