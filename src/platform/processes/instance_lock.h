#pragma once

#include <string>

// The previous-instance flag: an exclusive lock on a file in the runtime folder, which the system
// releases when the holder ends or crashes.
namespace brennik {

class InstanceLock {
  public:
    // Tries to take the lock at path; it is held until this object is destroyed.
    explicit InstanceLock(const std::string& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when another process holds the lock. A lock file that cannot be made at all does
    // not count as another instance.
    bool heldByAnother() const { return heldByAnother_; }

  private:
    int fd_ = -1;
    bool heldByAnother_ = false;
};

}  // namespace brennik
