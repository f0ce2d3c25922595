#include "safe/safe_names.h"

#include "common/nth_field.h"
#include "common/number_text.h"
#include "platform/settings/profile_store.h"
#include "platform/basics/text.h"

namespace brennik {

std::string joinPath(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

std::string extensionOf(const std::string& name) { return NthField(name, '.', 2); }

std::string SafeStem(const std::string& name) {
    return NthField(name, '.', 1) + kMiddleDot + extensionOf(name);
}

std::string safeRecord(const std::string& plainPath, const std::string& name) {
    return plainPath + "," + name;
}

std::string safeListKey(int count) { return count < 3 ? "1" : numberText(count - 1); }

std::string recordProblem(const std::string& plainPath, const std::string& name) {
    if (plainPath.find(',') != std::string::npos) {
        return "its folder or name holds a comma, which the safe list cannot keep.";
    }
    std::string record = safeRecord(plainPath, name);
    if (characterCount(record) > ProfileStore::kBufferSize - 1) {
        return "its folder and name are longer than the safe list can keep (" +
               std::to_string(ProfileStore::kBufferSize - 1) + " characters).";
    }
    if (ProfileStore::readBack(record) != record) {
        return "its name begins or ends with a blank or holds a line break, which the safe "
               "list cannot keep.";
    }
    return "";
}

}  // namespace brennik
