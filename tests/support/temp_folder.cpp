/*
 * Gives tests a folder of their own and small helpers to write, read and look for files in it. The
 * constructor throws when no folder can be made, while the destructor ignores errors and removes
 * what it can.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace brennik::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "brennik-test-XXXXXX").string();
    // mkdtemp() replaces the six X's in place, so pattern then holds the real name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Read-only folders made by a test must not keep their contents from going.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            // The iterator enters a folder only on its next step, so the rights added here come in
            // time. Links are skipped because the change would reach their targets.
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

void writeTextFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void makeFolder(const std::string& path) { fs::create_directories(path); }

bool pathExists(const std::string& path) {
    std::error_code ignored;
    // The link itself is looked at, so one with a missing target still counts as existing.
    return fs::exists(fs::symlink_status(path, ignored));
}

}  // namespace brennik::testing
