#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <vector>
#include "platform/settings/key_index.h"

#include "platform/files/file_system.h"

// One profile file ("[SECTION]" lines and "key=value" lines): stands in for the platform's
// profile-file routines, with their behaviour: section and key names compare without regard to
// case; blanks around keys and values are not part of them; a value in matching double or single
// quotes reads back without them; a read fills a buffer of a given size, so one character fewer
// comes back; a missing file reads as empty and the first write creates it. Beyond the platform:
// every save is atomic, reads are served from a parsed copy that is reloaded only when the file
// changed on disk, and a batch of writes is saved once. Lines may end in CR LF, LF or CR alone,
// and a file may be UTF-8 or UTF-16LE with its byte-order mark, as the platform reads them; a
// save keeps the file's own encoding and line ending. A file that exists but cannot be read, or
// is no text the store understands, is never written.
namespace brennik {

class ProfileStore {
  public:
    static constexpr std::size_t kBufferSize = 100;

    ProfileStore(FileSystem& fs, std::string path);

    // The value of key in section; "" when the file, the section or the key is missing. At most
    // bufferSize - 1 characters come back, cut on a character boundary.
    std::string read(std::string_view section, std::string_view key,
                     std::size_t bufferSize = kBufferSize);

    // Stores value under key in section, replacing an earlier value in place and keeping every
    // other line as it was; a new key goes at the end of its section, a new section at the end
    // of the file. Returns the save's error; after one, reads see the file as it was. A value
    // holding a line break is refused (PathFileAccessError), and so is every write to a file
    // that could not be read (PermissionDenied).
    ErrorNumber write(std::string_view section, std::string_view key, std::string_view value);

    // Gives take the values of the keys keyOf(1), keyOf(2), ... of section, each as read()
    // returns it, up to the first that is empty: a list read with one look at the file. Each
    // value is valid during its call only.
    void readSequence(std::string_view section, const std::function<std::string(long long)>& keyOf,
                      const std::function<void(std::string_view)>& take);

    // Moves the values of keys keyOf(from + 1), keyOf(from + 2), ... down one key each, whole
    // and as write() stores them, up to and including the first empty one: a list closing a
    // hole. Saved at once, or by the batch it runs in. Returns the save's error.
    ErrorNumber moveValuesDown(std::string_view section,
                               const std::function<std::string(long long)>& keyOf, long long from);

    // Removes the temporaries of saves that processes which have ended left beside the file.
    void removeStaleTemporaries();

    // Whether writes reach the file: it could be read and it is not read-only. A read-only
    // file is read as any other and never written: its owner made it so.
    bool writable();

    // Whether the file could be read (or is missing, which reads as empty).
    bool readable();

    // What a read returns for value once it has been written under some key: the store's own
    // rules (blanks, quotes, line breaks, the buffer).
    static std::string readBack(std::string_view value, std::size_t bufferSize = kBufferSize);

    // Writes between beginBatch() and endBatch() are saved once, by endBatch(), which returns
    // the save's error. Batches nest; the outermost end saves.
    void beginBatch();
    ErrorNumber endBatch();

    const std::string& path() const { return path_; }

  private:
    // A line as read stays a view into the file's text; a written one holds its own text.
    struct Line {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::int32_t edited = -1;  // index into edits_, or -1
        bool indexed = false;      // the first line of its key, which the key index gives
    };
    struct Section {
        std::vector<Line> lines;  // lines[0] is the "[NAME]" line, except in the preamble
        KeyIndex keys;
        std::size_t lastKeyLine = 0;
    };
    struct Signature {
        bool exists = false;
        std::uint64_t size = 0;
        std::int64_t modifiedNanos = 0;
        std::uint64_t inode = 0;
        std::uint64_t device = 0;
        std::uint32_t mode = 0;
        bool operator==(const Signature&) const = default;
    };

    Signature currentSignature();
    const Section* findSection(std::string_view name) const;
    std::string valueIn(const Section& section, std::string_view key, std::size_t bufferSize) const;
    void refresh();
    void parse(std::string content);
    std::string_view textOf(const Line& line) const;
    std::string_view keyOf(const Line& line) const;
    void setText(Line& line, std::string text);
    Line newLine(std::string text, bool indexed);
    void indexKey(Section& section, std::size_t lineIndex);
    std::optional<std::size_t> lineOfKey(const Section& section, std::string_view key) const;
    std::optional<std::size_t> lineOfKeyAfter(const Section& section, std::size_t line,
                                              std::string_view key) const;
    Section& sectionFor(std::string_view name);
    std::string serialize() const;
    ErrorNumber save();

    FileSystem& fs_;
    std::string path_;
    bool loaded_ = false;
    Signature signature_;
    enum class Encoding { Utf8, Utf16Le };

    std::string lineEnding_ = "\n";
    Encoding encoding_ = Encoding::Utf8;
    bool unreadable_ = false;
    bool readOnly_ = false;           // the file stands without its owner's write permission
    std::string content_;             // the file's text as last read
    std::vector<std::string> edits_;  // the texts of lines written since
    std::vector<Section> sections_;   // sections_[0] holds the lines before the first section
    std::unordered_map<std::string, std::size_t> sectionIndex_;
    int batchDepth_ = 0;
    bool dirty_ = false;
};

}  // namespace brennik
