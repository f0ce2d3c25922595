#pragma once

#include <memory>
#include <string>

// Top-level windows by title, across the user's processes: stands in for the platform's window
// list and FindWindowA. A process that shows a window holds a locked entry file with its title in
// the registry folder for as long as the window exists; the system drops the lock when the
// process ends or crashes, and a lookup removes such stale entries.
namespace brennik {

class WindowRegistry {
  public:
    // The registry lives in folder (a private folder of the user's runtime folder).
    explicit WindowRegistry(std::string folder);

    // An entry held for as long as it lives.
    class Entry {
      public:
        Entry(int fd, std::string path);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

      private:
        int fd_;
        std::string path_;
    };

    // Registers a window titled title; nullptr when the registry cannot be written.
    std::unique_ptr<Entry> hold(const std::string& title);

    // Whether a window titled title exists (titles compare without regard to case).
    bool exists(const std::string& title);

  private:
    std::string folder_;
};

}  // namespace brennik
