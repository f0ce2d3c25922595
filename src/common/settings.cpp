/*
 * Passes single settings through to the store and keeps the safe list free of gaps. Removing a
 * record marks it first and then lets CompactSafeList close the hole, inside one batch.
 */
#include "common/settings.h"

#include "common/number_text.h"

namespace brennik {

std::string Settings::ReadSetting(std::string_view section, std::string_view key) {
    return store_.read(section, key);
}

ErrorNumber Settings::WriteSetting(std::string_view section, std::string_view key,
                                   std::string_view value) {
    return store_.write(section, key, value);
}

void Settings::readSafeList(const std::function<void(std::string_view)>& take) {
    store_.readSequence(
        kFiles, [](long long n) { return numberText(n); }, take);
}

ErrorNumber Settings::removeSafeListRecord(long long key, bool last) {
    store_.beginBatch();
    // The mark must be written before compacting, which finds the hole by that value. The last
    // record gets "" instead, as nothing follows it.
    ErrorNumber e = WriteSetting(kFiles, numberText(key), last ? "" : std::string(kFreedEntry));
    if (!failed(e) && !last) CompactSafeList();
    ErrorNumber saved = store_.endBatch();
    // The batch is ended even after a failed write, whose error then takes precedence.
    return failed(e) ? e : saved;
}

void Settings::CompactSafeList() {
    store_.beginBatch();
    for (long long n = 1;; ++n) {
        std::string value = ReadSetting(kFiles, numberText(n));
        if (value.empty()) break;
        if (value != kFreedEntry) continue;
        // Moved whole: a hand-made record longer than a read returns is not cut here.
        store_.moveValuesDown(
            kFiles, [](long long k) { return numberText(k); }, n);
        break;
    }
    store_.endBatch();
}

}  // namespace brennik
