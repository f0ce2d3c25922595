/*
 * Builds a folder tree below a temporary root, links drive C: to its home folder and makes that
 * the current drive. The working directory belongs to the whole process, so the destructor puts
 * the earlier one back.
 */
#include "support/test_system.h"

#include <unistd.h>

#include <filesystem>

namespace brennik::testing {

namespace {

SystemFolders foldersBelow(const TempFolder& root) {
    SystemFolders folders;
    folders.home = root.at("c");
    folders.config = root.at("config");
    folders.system = root.at("config/brennik");
    folders.runtime = root.at("runtime/brennik");
    folders.driveTable = folders.system + "/dosdevices";
    folders.thumbnails = root.at("cache/thumbnails");
    return folders;
}

std::string workingDirectory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "/";
}

}  // namespace

// The working directory is saved in the initialisers, before changeDrive() in the body.
TestSystem::TestSystem(FileSystem* fs)
    : fs_(fs ? fs : &counter_),
      folders_(foldersBelow(root_)),
      drives_(*fs_, folders_.driveTable, folders_.home),
      files_(*fs_, drives_),
      savedWorkingDirectory_(workingDirectory()) {
    makeFolder(folders_.home);
    std::filesystem::create_directories(folders_.driveTable);
    // The link needs its folder, so create_directories() comes first.
    std::filesystem::create_symlink(folders_.home, folders_.driveTable + "/c:");
    files_.changeDrive('c');
}

TestSystem::~TestSystem() {
    // A destructor has no one to tell; the next test starts from its own folder anyway.
    std::error_code ignored;
    // This body runs before the members are destroyed, so the process has left the temporary
    // folder by the time root_ removes it.
    std::filesystem::current_path(savedWorkingDirectory_, ignored);
}

// Throws when the letter already has a link, as c does from the constructor.
void TestSystem::addDrive(char letter, const std::string& target) {
    std::filesystem::create_symlink(target,
                                    folders_.driveTable + "/" + std::string(1, letter) + ":");
}

std::string TestSystem::onC(const std::string& relative) const {
    std::string host = driveC() + "/" + relative;
    for (char& c : host) {
        if (c == '\\') c = '/';
    }
    return host;
}

}  // namespace brennik::testing
