#include "archiver/safe_file_policy.h"

#include "platform/host_path.h"

namespace brennik {

std::string archiveStem(const std::string& archivePath) {
    std::string name = hostBaseName(archivePath);
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

ArchiverOutcome checkExtractable(const zip::EntryRecord& entry, const std::string& archivePath) {
    std::string stem = entry.name.substr(0, entry.name.find('.'));
    if (stem != archiveStem(archivePath)) {
        return {ArchiverExit::NotASafeFile,
                archivePath + " is no safe file: its entry " + entry.name +
                    " is not named after the archive",
                ""};
    }
    if (entry.aes->method != zip::kMethodStored && entry.aes->method != zip::kMethodDeflated) {
        return {ArchiverExit::UnsupportedMethod,
                archivePath + " was packed by method " + std::to_string(entry.aes->method) +
                    ", which this archiver does not unpack; 7-Zip may",
                ""};
    }
    return ArchiverOutcome::success();
}

}  // namespace brennik
