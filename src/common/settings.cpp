#include "common/settings.h"

#include "common/number_text.h"

namespace brennik {

namespace {
constexpr std::size_t kWholeValue = 1 << 20;
}

std::string Settings::ReadSetting(std::string_view section, std::string_view key) {
    return store_.read(section, key);
}

ErrorNumber Settings::WriteSetting(std::string_view section, std::string_view key,
                                   std::string_view value) {
    return store_.write(section, key, value);
}

void Settings::ReadSafeList(const std::function<void(const std::string&)>& take) {
    store_.readSequence(
        kFiles, [](long long n) { return NumberText(n); }, take);
}

void Settings::CompactSafeList() {
    store_.beginBatch();
    for (long long n = 1;; ++n) {
        std::string value = ReadSetting(kFiles, NumberText(n));
        if (value.empty()) break;
        if (value != kFreedEntry) continue;
        for (long long m = n + 1;; ++m) {
            // Moved whole: a hand-made record longer than a read returns is not cut here.
            std::string next = store_.read(kFiles, NumberText(m), kWholeValue);
            WriteSetting(kFiles, NumberText(m - 1), next);
            if (next.empty()) break;
        }
        break;
    }
    store_.endBatch();
}

}  // namespace brennik
