#pragma once

#include <string>

namespace brennik::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string at(const std::string& relative) const { return path_ + "/" + relative; }

  private:
    std::string path_;
};

// Writes a file, creating its folders.
void writeTextFile(const std::string& path, const std::string& content);
// The content of a file, "" when there is none.
std::string readTextFile(const std::string& path);
void makeFolder(const std::string& path);
bool pathExists(const std::string& path);

}  // namespace brennik::testing
