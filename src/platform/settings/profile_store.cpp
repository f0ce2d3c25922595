/*
 * Serves reads from a parsed copy of the file and makes writes as edits to that copy. read() and
 * write() first call refresh(), which parses again when the file's stat signature has changed;
 * parse() cuts the text into lines, groups them by section and indexes their keys. A write gives a
 * line its own text in edits_, and save() joins the lines again and hands them over for an atomic
 * save. Inside a batch neither the signature check nor the save happens until the outermost
 * endBatch(), and a failed save makes the next refresh() drop the edits.
 */
#include "platform/settings/profile_store.h"

#include <cstdint>
#include <cstring>

#include "platform/basics/text.h"
#include "platform/files/atomic_save.h"

namespace brennik {

namespace {

// Blanks around keys and values go, and the CR of a line that ended in CR LF.
std::string_view trimmedItem(std::string_view text) { return trimmed(text, " \t", " \t\r"); }

// The key of a "key=value" line, or nothing when the line is no key line.
bool keyOfLine(std::string_view line, std::string_view& key) {
    // The first '=' divides the line: a=b=c has the key a and the value b=c.
    auto equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    key = trimmedItem(line.substr(0, equals));
    return true;
}

// The line must hold an '='. One matching pair of quotes is taken off after the trimming, so
// blanks inside the quotes stay; a lone quote mark is too short to be a pair and is kept.
std::string_view valueOfLine(std::string_view line) {
    std::string_view value = trimmedItem(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

bool sectionOfLine(std::string_view line, std::string_view& name) {
    line = trimmedItem(line);
    if (line.empty() || line.front() != '[') return false;
    auto close = line.find(']');
    // A heading without its ']' is named by the rest of the line. In [AB] the ']' is at 3, so the
    // name is the 2 characters from 1.
    name = trimmedItem(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
    return true;
}

// The line ending of the first line break: CR LF, LF or CR alone.
std::string lineEndingOf(const std::string& content) {
    auto at = content.find_first_of("\r\n");
    if (at == std::string::npos || content[at] == '\n') return "\n";
    return at + 1 < content.size() && content[at + 1] == '\n' ? "\r\n" : "\r";
}

// Calls take(offset, length) for each line of a text whose lines end in CR LF, LF or CR alone.
template <class Take>
void forEachLine(const std::string& content, Take take) {
    const char* const end = content.data() + content.size();
    const char* start = content.data();
    // A break at the very end starts no further line, and an empty text has no lines. For a, CR
    // LF, b the calls are take(0, 1) and take(3, 1).
    while (start < end) {
        auto left = static_cast<std::size_t>(end - start);
        auto* lineFeed = static_cast<const char*>(std::memchr(start, '\n', left));
        const char* stop = lineFeed ? lineFeed : end;
        // The CR is looked for only ahead of the LF, so whichever comes first ends the line.
        auto* carriageReturn = static_cast<const char*>(
            std::memchr(start, '\r', static_cast<std::size_t>(stop - start)));
        if (carriageReturn) stop = carriageReturn;
        take(static_cast<std::size_t>(start - content.data()),
             static_cast<std::size_t>(stop - start));
        // CR LF is one line break.
        if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n') ++stop;
        start = stop + 1;
    }
}

constexpr const char* kUtf16LeMark = "\xFF\xFE";

bool startsWithUtf16LeMark(const std::string& content) {
    return content.size() >= 2 && content.compare(0, 2, kUtf16LeMark) == 0;
}

// UTF-16LE (after its mark) as UTF-8; false for text that is no UTF-16.
bool utf8FromUtf16Le(const std::string& content, std::string& text) {
    if (content.size() % 2 != 0) return false;
    text.clear();
    for (std::size_t i = 2; i < content.size(); i += 2) {
        char32_t unit = static_cast<unsigned char>(content[i]) |
                        static_cast<char32_t>(static_cast<unsigned char>(content[i + 1]) << 8);
        char32_t code = unit;
        // A high surrogate needs its low one in the next two bytes: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A half without its partner fails the whole text.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= content.size()) return false;
            char32_t low = static_cast<unsigned char>(content[i + 2]) |
                           static_cast<char32_t>(static_cast<unsigned char>(content[i + 3]) << 8);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
        appendUtf8(text, code);
    }
    return true;
}

void appendUnit(std::string& out, char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
}

// UTF-8 as UTF-16LE with its mark; bytes that are no UTF-8 go over one for one.
std::string utf16LeFromUtf8(const std::string& text) {
    std::string out = kUtf16LeMark;
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence; a stray continuation byte, 0x80 to 0xBF,
        // counts as one character by itself.
        std::size_t length = byte < 0x80    ? 1
                             : byte >= 0xF0 ? 4
                             : byte >= 0xE0 ? 3
                             : byte >= 0xC0 ? 2
                                            : 1;
        // A sequence cut off by the end of the text goes over byte by byte, which keeps the loop
        // below inside the text.
        if (i + length > text.size()) length = 1;
        // Keeps the lead byte's payload bits: 5, 4 or 3 of them for lengths 2, 3 and 4. C3 A9
        // gives 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t code = length == 1 ? byte : byte & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += length;
        if (code >= 0x10000) {
            // Above 0xFFFF a surrogate pair is needed: 0x1F600 leaves 0xF600, which splits into
            // D83D and DE00.
            code -= 0x10000;
            appendUnit(out, 0xD800 + (code >> 10));
            appendUnit(out, 0xDC00 + (code & 0x3FF));
        } else {
            appendUnit(out, code);
        }
    }
    return out;
}

}  // namespace

// Touches no file; the first refresh() loads it. The file system is held by reference and must
// outlive the store.
ProfileStore::ProfileStore(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

// The mode is part of the signature so that a change of permissions alone also reloads the file
// and renews readOnly_.
ProfileStore::Signature ProfileStore::currentSignature() {
    FileInfo info = fs_.stat(path_);
    return {info.exists, info.size, info.modifiedNanos, info.inode, info.device, info.mode};
}

void ProfileStore::refresh() {
    // A batch works on one picture of the file; a reload in the middle would throw away edits that
    // are not saved yet.
    if (batchDepth_ > 0 && loaded_) return;
    // Taken before the reading: if the file changes in between, the stored signature is the older
    // one and the next refresh() reads again.
    Signature now = currentSignature();
    if (loaded_ && now == signature_) return;
    std::string content;
    unreadable_ = false;
    readOnly_ = now.exists && (now.mode & 0200) == 0;
    encoding_ = Encoding::Utf8;
    // Lines keep 32-bit places in the text: no settings file comes near that size, and one that
    // says it is larger is not read at all.
    if (now.exists && now.size > UINT32_MAX) unreadable_ = true;
    if (now.exists && !unreadable_) {
        auto file = fs_.readFile(path_);
        // Read as empty, as the platform's routines do, but never written over.
        if (!file.ok()) unreadable_ = true;
        if (file.ok() && startsWithUtf16LeMark(file.value)) {
            encoding_ = Encoding::Utf16Le;
            if (!utf8FromUtf16Le(file.value, content)) unreadable_ = true;
        } else if (file.ok()) {
            content = std::move(file.value);
            // NUL bytes mean another encoding or no text at all.
            if (content.find('\0') != std::string::npos) unreadable_ = true;
        }
        // One that grew past it while it was read.
        if (content.size() > UINT32_MAX) unreadable_ = true;
        if (unreadable_) content.clear();
    }
    // An unreadable file is parsed as empty text, so that reads find nothing rather than values
    // from an earlier load.
    parse(std::move(content));
    signature_ = now;
    loaded_ = true;
}

void ProfileStore::parse(std::string content) {
    sections_.clear();
    sectionIndex_.clear();
    // Lines hold indexes into edits_, so it may be emptied only together with the sections.
    edits_.clear();
    content_ = std::move(content);
    // A file read in pieces may hold half as much again in spare room.
    content_.shrink_to_fit();
    sections_.emplace_back();
    lineEnding_ = lineEndingOf(content_);
    forEachLine(content_, [this](std::size_t offset, std::size_t length) {
        Line line{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length), -1,
                  false};
        std::string_view name;
        if (sectionOfLine(textOf(line), name)) {
            sections_.emplace_back();
            // The first section of a name wins. A later one of the same name keeps its lines for
            // saving, but lookups do not reach it.
            sectionIndex_.try_emplace(lowered(name), sections_.size() - 1);
            sections_.back().lines.push_back(line);
            return;
        }
        Section& section = sections_.back();
        section.lines.push_back(line);
        // Keys ahead of the first heading belong to no section and are not indexed; their lines
        // are only carried through to the save.
        if (sections_.size() > 1) indexKey(section, section.lines.size() - 1);
    });
}

// The view holds only until content_ or edits_ changes; copy the text before a write if it is
// needed afterwards.
std::string_view ProfileStore::textOf(const Line& line) const {
    if (line.edited >= 0) return edits_[static_cast<std::size_t>(line.edited)];
    return std::string_view(content_).substr(line.offset, line.length);
}

std::string_view ProfileStore::keyOf(const Line& line) const {
    std::string_view key;
    keyOfLine(textOf(line), key);
    return key;
}

// A line edited again reuses its place in edits_, so repeated writes to one key do not make the
// list longer.
void ProfileStore::setText(Line& line, std::string text) {
    if (line.edited < 0) {
        line.edited = static_cast<std::int32_t>(edits_.size());
        edits_.push_back(std::move(text));
    } else {
        edits_[static_cast<std::size_t>(line.edited)] = std::move(text);
    }
}

ProfileStore::Line ProfileStore::newLine(std::string text, bool indexed) {
    Line line{0, 0, -1, indexed};
    setText(line, std::move(text));
    return line;
}

// A repeated key is left out of the index but still moves lastKeyLine, so a new key goes in below
// it. Lines without '=' or with an empty key do neither.
void ProfileStore::indexKey(Section& section, std::size_t lineIndex) {
    Line& line = section.lines[lineIndex];
    std::string_view key;
    if (!keyOfLine(textOf(line), key) || key.empty()) return;
    line.indexed =
        section.keys.add(key, lineIndex, [&](std::size_t at) { return keyOf(section.lines[at]); });
    if (lineIndex > section.lastKeyLine) section.lastKeyLine = lineIndex;
}

std::optional<std::size_t> ProfileStore::lineOfKey(const Section& section,
                                                   std::string_view key) const {
    return section.keys.find(key, [&](std::size_t at) { return keyOf(section.lines[at]); });
}

// A list's keys stand one a line, in order: the line after the last key's is looked at before
// the index, which would miss the cache for each key of a long list.
std::optional<std::size_t> ProfileStore::lineOfKeyAfter(const Section& section, std::size_t line,
                                                        std::string_view key) const {
    std::size_t next = line + 1;
    // The indexed flag keeps a repeat of the key from answering here, so the result is the same
    // line the index would give.
    if (next < section.lines.size() && section.lines[next].indexed &&
        KeyIndex::sameKey(keyOf(section.lines[next]), key)) {
        return next;
    }
    return lineOfKey(section, key);
}

// The pointer leads into sections_ and may dangle once sectionFor() adds a section.
const ProfileStore::Section* ProfileStore::findSection(std::string_view name) const {
    auto found = sectionIndex_.find(lowered(trimmedItem(name)));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

std::string ProfileStore::valueIn(const Section& section, std::string_view key,
                                  std::size_t bufferSize) const {
    auto found = lineOfKey(section, trimmedItem(key));
    if (!found) return "";
    std::string_view value = valueOfLine(textOf(section.lines[*found]));
    // One character is left for the buffer's terminator: 100 gives at most 99, and both 0 and 1
    // give none. The quotes are gone before the cut and take no room.
    return std::string(firstCharacters(value, bufferSize == 0 ? 0 : bufferSize - 1));
}

std::string ProfileStore::read(std::string_view section, std::string_view key,
                               std::size_t bufferSize) {
    refresh();
    const Section* s = findSection(section);
    return s ? valueIn(*s, key, bufferSize) : "";
}

void ProfileStore::readSequence(std::string_view section,
                                const std::function<std::string(long long)>& keyOf,
                                const std::function<void(std::string_view)>& take) {
    refresh();
    const Section* s = findSection(section);
    if (!s) return;
    std::optional<std::size_t> found;
    // take must not call back into this store, since a reload or a write could move what s and
    // value point to.
    for (long long n = 1;; ++n) {
        const std::string key = keyOf(n);
        found =
            found ? lineOfKeyAfter(*s, *found, trimmedItem(key)) : lineOfKey(*s, trimmedItem(key));
        if (!found) return;
        std::string_view value =
            firstCharacters(valueOfLine(textOf(s->lines[*found])), kBufferSize - 1);
        if (value.empty()) return;
        take(value);
    }
}

// The name must come trimmed, as it goes into the heading as it is. Adding a section may move the
// others, so references from earlier calls end here.
ProfileStore::Section& ProfileStore::sectionFor(std::string_view name) {
    std::string lower = lowered(name);
    auto found = sectionIndex_.find(lower);
    if (found != sectionIndex_.end()) return sections_[found->second];
    sections_.emplace_back();
    sectionIndex_.emplace(lower, sections_.size() - 1);
    Line heading = newLine("[" + std::string(name) + "]", false);
    sections_.back().lines.push_back(heading);
    return sections_.back();
}

ErrorNumber ProfileStore::moveValuesDown(std::string_view section,
                                         const std::function<std::string(long long)>& keyOf,
                                         long long from) {
    beginBatch();
    // This way out must close the batch too: with the depth left above zero, later writes would
    // not be saved.
    if (unreadable_ || readOnly_) {
        endBatch();
        return ErrorNumber::PermissionDenied;
    }
    auto lineOf = [this](const Section& s, const std::string& key) -> std::ptrdiff_t {
        auto found = lineOfKey(s, trimmedItem(key));
        return found ? static_cast<std::ptrdiff_t>(*found) : -1;
    };
    const Section* found = findSection(section);
    std::ptrdiff_t target = found ? lineOf(*found, keyOf(from)) : -1;
    // Each round stores the value of key m under key m - 1. With a, b, c under 1 to 3 and from 1,
    // key 1 gets b, key 2 gets c and key 3 becomes empty, which ends the list for readSequence().
    for (long long m = from + 1;; ++m) {
        // Looked up afresh each round, because write() below may have added the section.
        found = findSection(section);
        std::ptrdiff_t source = found ? lineOf(*found, keyOf(m)) : -1;
        // A copy, since setText() may move or replace the text that the view leads to.
        std::string value =
            source < 0
                ? std::string()
                : std::string(valueOfLine(textOf(found->lines[static_cast<std::size_t>(source)])));
        if (target >= 0) {
            // The key's line is known from the last step: rewritten in place, as write() would.
            Section& s = sectionFor(trimmedItem(section));
            setText(s.lines[static_cast<std::size_t>(target)],
                    std::string(trimmedItem(keyOf(m - 1))) + "=" + std::string(trimmedItem(value)));
            dirty_ = true;
        } else {
            // A key added here goes in below the last key line, so the line number in source still
            // holds for the next round.
            write(section, keyOf(m - 1), value);
        }
        if (value.empty()) break;
        target = source;
    }
    return endBatch();
}

void ProfileStore::removeStaleTemporaries() { removeStaleSaveTemporaries(fs_, path_); }

bool ProfileStore::writable() {
    refresh();
    return !unreadable_ && !readOnly_;
}

bool ProfileStore::readable() {
    refresh();
    return !unreadable_;
}

std::string ProfileStore::readBack(std::string_view value, std::size_t bufferSize) {
    // write() refuses such a value, so there is nothing to read back.
    if (value.find_first_of("\r\n") != std::string_view::npos) return "";
    std::string line = "k=" + std::string(trimmedItem(value));
    return std::string(firstCharacters(valueOfLine(line), bufferSize == 0 ? 0 : bufferSize - 1));
}

ErrorNumber ProfileStore::write(std::string_view section, std::string_view key,
                                std::string_view value) {
    refresh();
    if (unreadable_ || readOnly_) return ErrorNumber::PermissionDenied;
    auto breaks = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    // A break would split the line in two at the next parse. The check comes before sectionFor(),
    // so a refused write adds no empty section.
    if (breaks(section) || breaks(key) || breaks(value)) return ErrorNumber::PathFileAccessError;
    std::string_view cleanKey = trimmedItem(key);
    Section& s = sectionFor(trimmedItem(section));
    std::string text = std::string(cleanKey) + "=" + std::string(trimmedItem(value));
    if (auto found = lineOfKey(s, cleanKey)) {
        setText(s.lines[*found], std::move(text));
    } else {
        std::size_t at = s.keys.empty() ? 1 : s.lastKeyLine + 1;
        Line added = newLine(std::move(text), true);
        s.lines.insert(s.lines.begin() + static_cast<long>(at), added);
        if (at + 1 < s.lines.size()) s.keys.shiftFrom(at);
        // Only after the insertion, because the index reads keys back by line number.
        s.keys.add(cleanKey, at, [&](std::size_t line) { return keyOf(s.lines[line]); });
        s.lastKeyLine = at;
    }
    dirty_ = true;
    if (batchDepth_ > 0) return ErrorNumber::None;
    return save();
}

// The refresh must come before the count goes up, as refresh() leaves a loaded copy alone inside a
// batch.
void ProfileStore::beginBatch() {
    refresh();
    ++batchDepth_;
}

ErrorNumber ProfileStore::endBatch() {
    // An end without a beginning does nothing, so the depth cannot fall below zero.
    if (batchDepth_ == 0) return ErrorNumber::None;
    if (--batchDepth_ > 0 || !dirty_) return ErrorNumber::None;
    return save();
}

std::string ProfileStore::serialize() const {
    std::string content;
    for (const Section& section : sections_) {
        for (const Line& line : section.lines) {
            content += textOf(line);
            // Parsed lines hold no break of their own. Each gets the file's first kind of break,
            // the last line included.
            content += lineEnding_;
        }
    }
    return content;
}

ErrorNumber ProfileStore::save() {
    // Cleared even if the save fails, so that a later endBatch() does not try to save edits that
    // are being given up.
    dirty_ = false;
    FileInfo before = fs_.stat(path_);
    std::string content = serialize();
    if (encoding_ == Encoding::Utf16Le) content = utf16LeFromUtf8(content);
    // An existing file keeps its mode; a new one is readable and writable by its owner alone.
    ErrorNumber e = saveAtomically(fs_, path_, content, before.exists ? before.mode : 0600);
    if (failed(e)) {
        // The file on disk is the truth: the next read reloads the old values.
        loaded_ = false;
        return e;
    }
    // Takes the signature of the file just saved, so that the next refresh() does not parse the
    // store's own output again.
    signature_ = currentSignature();
    return ErrorNumber::None;
}

}  // namespace brennik
