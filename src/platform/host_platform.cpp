#include "platform/host_platform.h"

namespace brennik {

HostPlatform::HostPlatform()
    : folders(systemFoldersFromEnvironment()),
      drives(fs, folders.driveTable, folders.home),
      files(fs, drives) {
    // A folder that cannot be made leaves the programs to fail where they use it.
    prepareSystemFolders(fs, folders);
    runtimeFolder = prepareRuntimeFolder(fs, folders);
    files.adoptWorkingDirectory();
}

}  // namespace brennik
