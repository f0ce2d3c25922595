/*
 * Keeps the numbered settings records and the shown lines matched, so that a line's position
 * doubles as its record's key. Loading rebuilds the lines from the records; after that, add and
 * remove change the settings first, then the lines, then tell the observer, so a failed save
 * leaves what is shown untouched.
 */
#include "safe/safe_list.h"

#include "common/nth_field.h"
#include "common/number_text.h"
#include "safe/safe_names.h"

namespace brennik {

namespace {

constexpr int kLastRecordKey = 10000;

}  // namespace

SafeList::SafeList(Settings& settings) : settings_(settings) { lines_.add(kSafeListHeading); }

void SafeList::follow(SafeListObserver* observer) {
    observer_ = observer;
    if (observer_) observer_->linesReset(lines_);
}

void SafeList::load(const std::function<void(std::string_view)>& visit) {
    lines_.clear();
    lines_.add(kSafeListHeading);
    settings_.readSafeList([&](std::string_view record) {
        lines_.add(nthFieldIn(record, ',', 2));
        if (visit) visit(record);
    });
    if (observer_) observer_->linesReset(lines_);
}

std::string SafeList::line(int position) const {
    return position >= 0 && position < lineCount()
               ? std::string(lines_[static_cast<std::size_t>(position)])
               : std::string();
}

SafeRecord SafeList::find(const std::string& name) {
    for (int k = 1; k <= kLastRecordKey; ++k) {
        std::string value = settings_.ReadSetting(kFiles, numberText(k));
        if (value.empty()) break;
        if (NthField(value, ',', 2) == name) return {k, value};
    }
    return {};
}

SafeRecord SafeList::record(int position) const {
    if (!isEntry(position)) return {};
    std::string value = settings_.ReadSetting(kFiles, numberText(position));
    if (value.empty()) return {};
    return {position, value};
}

ErrorNumber SafeList::add(const std::string& plainPath, const std::string& name) {
    // With the heading alone lineCount() is 1 and safeListKey(2) gives "1"; with one entry it is 2
    // and safeListKey(3) gives the number text of 2.
    const std::string key = safeListKey(lineCount() + 1);
    ErrorNumber e = settings_.WriteSetting(kFiles, key, safeRecord(plainPath, name));
    if (failed(e)) return e;
    lines_.add(name);
    if (observer_) observer_->lineAdded(name);
    return ErrorNumber::None;
}

ErrorNumber SafeList::remove(int position) {
    if (!isEntry(position)) return ErrorNumber::FileNotFound;
    // With three entries lineCount() is 4, so position 3 is the last. Taking off position 2 moves
    // the third entry down to 2, and any higher position or SafeRecord key found earlier goes
    // stale.
    ErrorNumber e = settings_.removeSafeListRecord(position, position == lineCount() - 1);
    if (failed(e)) return e;
    lines_.remove(static_cast<std::size_t>(position));
    if (observer_) observer_->lineRemoved(position);
    return ErrorNumber::None;
}

}  // namespace brennik
