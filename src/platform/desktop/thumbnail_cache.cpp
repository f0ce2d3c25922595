/*
 * Deletes the cached pictures of one file. The path becomes a URI, the URI's hash becomes a file
 * name, and that name is looked for in the fixed size folders and in each folder found under fail.
 * Since the name is a hash, the escaping must match that of the programs that wrote the pictures
 * byte for byte: one different character gives another name, and nothing is found.
 */
#include "platform/desktop/thumbnail_cache.h"

#include <openssl/evp.h>

#include <array>

namespace brennik {

namespace {

constexpr const char* kSizeFolders[] = {"normal", "large", "x-large", "xx-large"};

// What a path keeps unescaped in a URI, as the desktop's libraries keep it.
bool keptInPath(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-_.~!'()*/&=:@+$,").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

std::string md5Hex(const std::string& text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr);
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

}  // namespace

std::string fileUri(const std::string& hostPath) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char byte : hostPath) {
        // Unsigned, because a negative char would give a negative index into kHex below; the byte
        // 0xC3 becomes %C3.
        auto c = static_cast<unsigned char>(byte);
        if (keptInPath(c)) {
            uri += byte;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

std::string thumbnailName(const std::string& hostPath) {
    return md5Hex(fileUri(hostPath)) + ".png";
}

int ThumbnailCache::forget(const std::string& hostPath) {
    const std::string name = thumbnailName(hostPath);
    std::vector<std::string> folders;
    for (const char* size : kSizeFolders) folders.push_back(folder_ + "/" + size);
    auto programs = fs_.listFolder(folder_ + "/fail");
    for (const FolderEntry& program : programs.value) {
        if (program.isFolder) folders.push_back(folder_ + "/fail/" + program.name);
    }
    int removed = 0;
    for (const std::string& folder : folders) {
        const std::string picture = folder + "/" + name;
        // A picture that is missing or cannot be deleted is not counted and does not stop the
        // others.
        if (fs_.stat(picture).isRegularFile && !failed(fs_.removeFile(picture))) ++removed;
    }
    return removed;
}

}  // namespace brennik
