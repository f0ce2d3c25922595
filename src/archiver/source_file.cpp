/*
 * Holds the file to be packed open, hands out its bytes by offset and at the end tells whether it
 * is still what was opened. The stamp that open() takes answers for size, permissions and time,
 * and checkUnchanged() compares a second stamp with it. open() must have succeeded before any read
 * or check, since both go through file_.
 */
#include "archiver/source_file.h"

namespace brennik {

ArchiverOutcome SourceFile::open() {
    ReadOpening opening = fs_.openForReading(path_, LinkPolicy::Refuse);
    if (failed(opening.error)) return outcomeFromReadError(opening.error, path_);
    if (opening.kind == FileKind::Link) {
        return {ArchiverExit::NotARegularFile, path_ + " is a link, not a file", ""};
    }
    if (!opening.file) return {ArchiverExit::NotARegularFile, path_ + " is not a file", ""};
    file_ = std::move(opening.file);
    auto stamp = file_->stamp();
    if (!stamp.ok()) return outcomeFromReadError(stamp.error, path_);
    opened_ = stamp.value;
    return ArchiverOutcome::success();
}

Result<std::size_t> SourceFile::readAt(std::uint64_t offset, unsigned char* buffer,
                                       std::size_t size) {
    return file_->readAt(offset, buffer, size);
}

ArchiverOutcome SourceFile::readFailed(ErrorNumber error) const {
    return outcomeFromReadError(error, path_);
}

ArchiverOutcome SourceFile::changed() const {
    return {ArchiverExit::SourceChanged,
            path_ + " changed while it was packed; nothing was written", ""};
}

ArchiverOutcome SourceFile::checkUnchanged(std::uint64_t bytesRead) {
    auto now = file_->stamp();
    if (!now.ok()) return readFailed(now.error);
    // The count catches what equal stamps cannot: 900 bytes read of a size of 1000 is refused too.
    if (!(now.value == opened_) || bytesRead != opened_.size) return changed();
    return ArchiverOutcome::success();
}

}  // namespace brennik
