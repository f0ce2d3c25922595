#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "platform/files/name_list.h"

// The safe list: the [FILES] records of the settings file and the lines the safe-list box shows,
// kept in step. Line 0 is the heading; the line at position k stands for the record of key k.
// Nothing else adds or removes a line or a record.
namespace brennik {

// What follows the safe list's lines: the safe-list box, or a test.
class SafeListObserver {
  public:
    virtual ~SafeListObserver() = default;
    // The lines are new as a whole, the heading first.
    virtual void linesReset(const NameList& lines) = 0;
    // A line was added at the end.
    virtual void lineAdded(const std::string& line) = 0;
    virtual void lineRemoved(int position) = 0;
};

// A [FILES] record found for an entry: its key, which is also the entry's position, and its value
// "<stored path>,<name>".
struct SafeRecord {
    int key = 0;  // 0 when none was found
    std::string value;

    bool found() const { return key != 0; }
};

class SafeList {
  public:
    explicit SafeList(Settings& settings);

    // The one follower of the lines; nullptr for none. It is told the lines as they stand.
    void follow(SafeListObserver* observer);

    // Fills the lines from [FILES] with one look at the file: the name of each record of the keys
    // 1, 2, ... up to the first empty one. visit, when given, sees each record as it goes by.
    void load(const std::function<void(std::string_view)>& visit = {});

    // The lines, the heading included.
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // The text of the line at position; "" when there is none.
    std::string line(int position) const;
    // Whether position holds an entry, not the heading.
    bool isEntry(int position) const { return position > 0 && position < lineCount(); }

    // The first record whose name is name exactly (letter case counts), searched key by key as
    // the settings file reads them; not found when none before the first empty key is.
    SafeRecord find(const std::string& name);
    // The record of the entry at position; not found for the heading or an empty key.
    SafeRecord record(int position) const;

    // Records a locked file: its record under the next key and its line at the end, together.
    // On an error (the settings file could not be saved) neither is added.
    ErrorNumber add(const std::string& plainPath, const std::string& name);

    // Takes the entry at position off with its record: the last leaves an empty key, any other
    // is marked freed and the hole closed, saved once. On an error both stay.
    ErrorNumber remove(int position);

  private:
    Settings& settings_;
    NameList lines_;
    SafeListObserver* observer_ = nullptr;
};

}  // namespace brennik
