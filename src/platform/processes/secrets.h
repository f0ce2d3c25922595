#pragma once

#include <cstddef>
#include <string>

// A process that holds passwords: what it writes is its owner's alone, it leaves no core dump
// and no other process of the user may read its memory through the debugging interface.
namespace brennik {

// Files created from now on are owner-only whatever the inherited umask; core dumps are off.
void keepSecretsInProcess();

// Overwrites a secret's characters, the whole of its buffer, before its memory is given back.
void wipe(std::string& secret);

// The descriptor on which a program started with a secret reads it, up to its end.
inline constexpr int kHandedSecretDescriptor = 3;
// The longest secret a start hands over; a pipe holds it whole before the program runs.
inline constexpr std::size_t kLongestHandedSecret = 4096;

// Reads a secret handed over on descriptor up to its end into secret, and closes the
// descriptor. False when it cannot be read, is empty or is longer than kLongestHandedSecret.
bool readHandedSecret(int descriptor, std::string& secret);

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

// A password on its way through the program: it wipes itself when it goes, and a move leaves
// nothing of it behind. It is never copied.
class Secret {
  public:
    Secret() = default;
    explicit Secret(const std::string& text) : text_(text) {}
    ~Secret() { wipe(text_); }
    Secret(Secret&& other) noexcept {
        text_.swap(other.text_);
        wipe(other.text_);
    }
    Secret& operator=(Secret&& other) noexcept {
        if (this != &other) {
            wipe(text_);
            text_.swap(other.text_);
            wipe(other.text_);
        }
        return *this;
    }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }

  private:
    std::string text_;
};

}  // namespace brennik
