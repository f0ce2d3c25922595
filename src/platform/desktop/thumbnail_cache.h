#pragma once

#include <string>

#include "platform/files/file_system.h"

// The desktop's thumbnail cache (the freedesktop thumbnail rule): pictures of files that file
// managers keep under the MD5 of each file's URI, in a folder per size and, for files they
// failed to draw, a folder per program under fail/.
namespace brennik {

class ThumbnailCache {
  public:
    // folder: the cache's own folder, $XDG_CACHE_HOME/thumbnails.
    ThumbnailCache(FileSystem& fs, std::string folder) : fs_(fs), folder_(std::move(folder)) {}

    // Removes the pictures of the file at the absolute host path from every size folder and
    // every program's fail folder; touches nothing else. How many were removed.
    int forget(const std::string& hostPath);

  private:
    FileSystem& fs_;
    std::string folder_;
};

// The file's URI as the desktop's file managers spell it, which names its thumbnails:
// "file://" and the path, each byte escaped as %XX but those a path may hold as they are.
std::string fileUri(const std::string& hostPath);

// The name of a file's thumbnail: the MD5 of its URI in lower-case hexadecimal, ".png".
std::string thumbnailName(const std::string& hostPath);

}  // namespace brennik
