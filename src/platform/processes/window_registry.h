#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Top-level windows by title, across the user's processes: stands in for the platform's window
// list and FindWindowA. A process that shows a window holds a locked entry file with its title in
// the registry folder for as long as the window exists; the system drops the lock when the
// process ends or crashes, and a lookup removes such stale entries.
namespace brennik {

// How far the work behind a window has come, as its owner published it.
struct WindowProgress {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};

class WindowRegistry {
  public:
    // The registry lives in folder (a private folder of the user's runtime folder).
    explicit WindowRegistry(std::string folder);

    // An entry held for as long as it lives.
    class Entry {
      public:
        Entry(int fd, std::string path, std::size_t titleSize);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        // Shows others how far the window's work has come.
        void publishProgress(std::uint64_t done, std::uint64_t total);

      private:
        int fd_;
        std::string path_;
        std::size_t titleSize_;
    };

    // Registers a window titled title; nullptr when the registry cannot be written.
    std::unique_ptr<Entry> hold(const std::string& title);

    // Whether a window titled title exists (titles compare without regard to case).
    bool exists(const std::string& title);

    // What a window titled title published of its progress; nothing when it published none
    // or does not exist.
    std::optional<WindowProgress> progress(const std::string& title);

  private:
    // Calls visit with each live entry's text until it returns true.
    template <typename Visit>
    void visitEntries(Visit&& visit);

    std::string folder_;
};

}  // namespace brennik
