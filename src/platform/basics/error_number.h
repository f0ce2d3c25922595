#pragma once

// The platform's run-time error numbers, which callers test after a step that may fail.
namespace brennik {

enum class ErrorNumber : int {
    None = 0,
    FileNotFound = 53,
    FileAlreadyExists = 58,
    DiskFull = 61,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    PathFileAccessError = 75,
    PathNotFound = 76,
    // No run-time error of the platform's own: its system's number for a file past the largest
    // its file system holds (4 GiB - 1 on FAT32) or past the process's limit.
    FileTooLarge = 223,
};

inline bool failed(ErrorNumber e) { return e != ErrorNumber::None; }

// The number as a caller compares it (53, 68, ...).
inline int numberOf(ErrorNumber e) { return static_cast<int>(e); }

// A value or the error number that kept it from being produced.
template <typename T>
struct Result {
    T value{};
    ErrorNumber error = ErrorNumber::None;

    bool ok() const { return error == ErrorNumber::None; }
};

}  // namespace brennik
