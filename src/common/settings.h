#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/settings/profile_store.h"

// The settings file: sections OPTIONS and FILES (the safe list, keys 1, 2, ... without gaps).
namespace brennik {

inline constexpr std::string_view kSettingsFileName = "Brennik.ini";
inline constexpr std::string_view kOptions = "OPTIONS";
inline constexpr std::string_view kFiles = "FILES";
// The value that marks a freed safe-list entry until the list is compacted.
inline constexpr std::string_view kFreedEntry = "None";

class Settings {
  public:
    // The store of the settings file, which lives in the system folder.
    explicit Settings(ProfileStore& store) : store_(store) {}

    // The value of key in section without surrounding blanks, at most 99 characters; "" when
    // the key, the section or the file is missing. Never fails.
    std::string ReadSetting(std::string_view section, std::string_view key);

    // Stores value under key in section. Callers may ignore a failed write: the file keeps its
    // old values. Those that must know look at the error.
    ErrorNumber WriteSetting(std::string_view section, std::string_view key,
                             std::string_view value);

    // Removes the temporaries that saves of runs which have ended left beside the file.
    void removeStaleTemporaries() { store_.removeStaleTemporaries(); }

    // Whether writes reach the settings file: it could be read and is not read-only.
    bool writable() { return store_.writable(); }

    // Whether the settings file could be read; when not, nothing is ever written to it.
    bool readable() { return store_.readable(); }

    // Calls take(record) for each of the safe list's records, keys 1, 2, ... up to the first
    // empty one, read as ReadSetting reads them but from one look at the file.
    void readSafeList(const std::function<void(std::string_view)>& take);

    // Takes the record under key out of the safe list: the last one leaves an empty key, any
    // other is marked "None" and the hole closed. Saved once, so a crash leaves no half-done
    // list; on an error the file keeps every record.
    ErrorNumber removeSafeListRecord(long long key, bool last);

    // Closes the first "None" hole of the safe list: the entries after it move down one key and
    // the last former key gets "". Saved once.
    void CompactSafeList();

  private:
    ProfileStore& store_;
};

}  // namespace brennik
