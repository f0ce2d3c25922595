#pragma once

// How a process meets the largest file it may write.
namespace brennik {

// From now on a write past the process's file-size limit fails with "too large", as one past
// the largest file of its file system does, instead of ending the process by a signal with its
// temporary left behind.
void failWritesPastTheSizeLimit();

}  // namespace brennik
