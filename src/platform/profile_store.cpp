/*
 * Keeps a profile file in memory as its lines, grouped by section, with an index of lowered
 * section and key names beside them. Reads and writes first pass through refresh, which parses
 * again only when the file's signature has changed. A write alters or inserts one line, then save
 * writes the whole text back, so comments, blank lines and the order of lines survive. Inside a
 * batch both reloading and saving wait: edits gather in memory until the outermost endBatch.
 */
#include "platform/profile_store.h"

#include "platform/atomic_save.h"
#include "platform/text.h"

namespace brennik {

namespace {

// Blanks around keys and values go, and the CR of a line that ended in CR LF.
std::string_view trimmedItem(std::string_view text) { return trimmed(text, " \t", " \t\r"); }

// The key of a "key=value" line, or nothing when the line is no key line.
bool keyOfLine(std::string_view line, std::string_view& key) {
    // The first equals sign divides the line, so "a=b=c" has the key "a" and the value "b=c".
    auto equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    key = trimmedItem(line.substr(0, equals));
    return true;
}

std::string_view valueOfLine(std::string_view line) {
    std::string_view value = trimmedItem(line.substr(line.find('=') + 1));
    // One matching pair of quotes goes after trimming, so blanks inside them stay. The size check
    // keeps a lone quote from counting as both ends.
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
    // A header without a closing bracket takes the rest of the line as its name. In "[abc]" the
    // bracket is at 4, which leaves 3 characters after the opening one.
    name = trimmedItem(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
    return true;
}

}  // namespace

ProfileStore::ProfileStore(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

ProfileStore::Signature ProfileStore::currentSignature() {
    FileInfo info = fs_.stat(path_);
    return {info.exists, info.size, info.modifiedNanos, info.inode, info.device};
}

void ProfileStore::refresh() {
    // Within a batch the lines may hold edits not yet saved, and a reload would discard them.
    if (batchDepth_ > 0 && loaded_) return;
    // Taken before the file is read: a change made between the two leaves an older signature here,
    // so the next refresh reads again.
    Signature now = currentSignature();
    if (loaded_ && now == signature_) return;
    std::string content;
    if (now.exists) {
        auto file = fs_.readFile(path_);
        // An unreadable file reads as empty, as the platform's routines treat it.
        if (file.ok()) content = std::move(file.value);
    }
    parse(content);
    signature_ = now;
    loaded_ = true;
}

// Section 0 holds the lines before the first header. It exists even for an empty file and is never
// indexed, so its keys cannot be read but its lines are still written back.
void ProfileStore::parse(const std::string& content) {
    sections_.clear();
    sectionIndex_.clear();
    sections_.emplace_back();
    auto firstBreak = content.find('\n');
    // The first line break sets the ending that serialize puts after each line.
    lineEnding_ =
        (firstBreak != std::string::npos && firstBreak > 0 && content[firstBreak - 1] == '\r')
            ? "\r\n"
            : "\n";
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string text = content.substr(start, end - start);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        start = end + 1;

        std::string_view name;
        if (sectionOfLine(text, name)) {
            sections_.emplace_back();
            // A repeated header keeps its lines, but lookups find the first section of that name.
            // The name is a view into text, so it is indexed before text is moved away.
            sectionIndex_.try_emplace(lowered(name), sections_.size() - 1);
            sections_.back().lines.push_back({std::move(text), false});
            continue;
        }
        Section& section = sections_.back();
        section.lines.push_back({std::move(text), false});
        if (sections_.size() > 1) indexKey(section, section.lines.size() - 1);
    }
}

void ProfileStore::indexKey(Section& section, std::size_t lineIndex) {
    Line& line = section.lines[lineIndex];
    std::string_view key;
    if (!keyOfLine(line.text, key) || key.empty()) return;
    line.isKey = true;
    // Of duplicate keys the first one counts, while lastKeyLine still moves past the later ones.
    section.keys.try_emplace(lowered(key), lineIndex);
    if (lineIndex > section.lastKeyLine) section.lastKeyLine = lineIndex;
}

std::string ProfileStore::read(std::string_view section, std::string_view key,
                               std::size_t bufferSize) {
    refresh();
    auto foundSection = sectionIndex_.find(lowered(trimmedItem(section)));
    if (foundSection == sectionIndex_.end()) return "";
    const Section& s = sections_[foundSection->second];
    auto foundKey = s.keys.find(lowered(trimmedItem(key)));
    if (foundKey == s.keys.end()) return "";
    std::string_view value = valueOfLine(s.lines[foundKey->second].text);
    // The limit is one less than bufferSize: 5 allows 4 characters, and 0 gives none instead of
    // wrapping round.
    return std::string(firstCharacters(value, bufferSize == 0 ? 0 : bufferSize - 1));
}

ProfileStore::Section& ProfileStore::sectionFor(std::string_view name) {
    std::string lower = lowered(name);
    auto found = sectionIndex_.find(lower);
    if (found != sectionIndex_.end()) return sections_[found->second];
    sections_.emplace_back();
    sectionIndex_.emplace(lower, sections_.size() - 1);
    sections_.back().lines.push_back({"[" + std::string(name) + "]", false});
    return sections_.back();
}

ErrorNumber ProfileStore::write(std::string_view section, std::string_view key,
                                std::string_view value) {
    refresh();
    std::string_view cleanKey = trimmedItem(key);
    Section& s = sectionFor(trimmedItem(section));
    std::string text = std::string(cleanKey) + "=" + std::string(trimmedItem(value));
    auto found = s.keys.find(lowered(cleanKey));
    if (found != s.keys.end()) {
        s.lines[found->second].text = std::move(text);
    } else {
        std::size_t at = s.keys.empty() ? 1 : s.lastKeyLine + 1;
        s.lines.insert(s.lines.begin() + static_cast<long>(at), Line{std::move(text), true});
        if (at + 1 < s.lines.size()) {
            for (auto& entry : s.keys) {
                if (entry.second >= at) ++entry.second;
            }
        }
        s.keys.emplace(lowered(cleanKey), at);
        s.lastKeyLine = at;
    }
    dirty_ = true;
    if (batchDepth_ > 0) return ErrorNumber::None;
    return save();
}

void ProfileStore::beginBatch() {
    // Must come before the depth is raised, since refresh then no longer looks at the file once it
    // is loaded.
    refresh();
    ++batchDepth_;
}

ErrorNumber ProfileStore::endBatch() {
    if (batchDepth_ == 0) return ErrorNumber::None;
    if (--batchDepth_ > 0 || !dirty_) return ErrorNumber::None;
    return save();
}

std::string ProfileStore::serialize() const {
    std::string content;
    for (const Section& section : sections_) {
        for (const Line& line : section.lines) {
            content += line.text;
            content += lineEnding_;
        }
    }
    return content;
}

ErrorNumber ProfileStore::save() {
    dirty_ = false;
    FileInfo before = fs_.stat(path_);
    // An existing file keeps its mode; a new one is open to its owner alone.
    ErrorNumber e = saveAtomically(fs_, path_, serialize(), before.exists ? before.mode : 0600);
    if (failed(e)) {
        // The file on disk is the truth: the next read reloads the old values.
        loaded_ = false;
        return e;
    }
    // Remembers the file as just saved, so the next refresh does not parse our own write.
    signature_ = currentSignature();
    return ErrorNumber::None;
}

}  // namespace brennik
