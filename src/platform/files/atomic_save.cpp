#include "platform/files/atomic_save.h"

#include <atomic>

#include "platform/files/host_path.h"
#include "platform/processes/process_starter.h"

namespace brennik {

namespace {

std::string temporaryNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(currentProcessId()) + "-" + std::to_string(counter++);
}

ErrorNumber writeAndSync(WritableFile& file, const std::string& content) {
    ErrorNumber e = file.append(content);
    if (!failed(e)) e = file.sync();
    ErrorNumber closed = file.close();
    return failed(e) ? e : closed;
}

}  // namespace

ErrorNumber saveAtomically(FileSystem& fs, const std::string& path, const std::string& content,
                           std::uint32_t mode) {
    const std::string temporary = temporaryNameFor(path);
    auto opened = fs.openForWriting(temporary, mode);
    if (!opened.ok()) return opened.error;
    ErrorNumber e = writeAndSync(*opened.value, content);
    if (!failed(e)) e = fs.replace(temporary, path);
    if (failed(e)) {
        fs.removeFile(temporary);
        return e;
    }
    // The rename is only durable once the folder entry is on the disk too.
    fs.syncFolder(hostParentFolder(path));
    return ErrorNumber::None;
}

}  // namespace brennik
