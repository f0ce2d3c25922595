#include "archiver/source_file.h"

namespace brennik {

ArchiverOutcome SourceFile::open() {
    ReadOpening opening = fs_.openForReading(path_, LinkPolicy::Refuse);
    if (failed(opening.error)) return outcomeFromError(opening.error, "cannot read", path_);
    if (opening.kind == FileKind::Link) {
        return {ArchiverExit::NotARegularFile, path_ + " is a link, not a file", ""};
    }
    if (!opening.file) return {ArchiverExit::NotARegularFile, path_ + " is not a file", ""};
    file_ = std::move(opening.file);
    auto stamp = file_->stamp();
    if (!stamp.ok()) return outcomeFromError(stamp.error, "cannot read", path_);
    opened_ = stamp.value;
    return ArchiverOutcome::success();
}

long long SourceFile::read(unsigned char* buffer, std::size_t size, ArchiverOutcome& outcome) {
    auto read = file_->read(buffer, size);
    if (!read.ok()) {
        outcome = outcomeFromError(read.error, "cannot read", path_);
        return -1;
    }
    return static_cast<long long>(read.value);
}

ArchiverOutcome SourceFile::checkUnchanged(std::uint64_t bytesRead) {
    auto now = file_->stamp();
    if (!now.ok()) return outcomeFromError(now.error, "cannot read", path_);
    if (!(now.value == opened_) || bytesRead != opened_.size) {
        return {ArchiverExit::SourceChanged,
                path_ + " changed while it was packed; nothing was written", ""};
    }
    return ArchiverOutcome::success();
}

}  // namespace brennik
