/*
 * Plays the archiver for the tests: it notes each command line and secret, then packs or unpacks
 * with plain file copies on the host. Its archive is the password, the file's name and the file's
 * bytes, parted by line breaks.
 */
#include "safe_fixture.h"

#include <unistd.h>

namespace brennik::testing {

ErrorNumber ScriptedArchiver::start(const std::string& line, const std::string* secret) {
    lines.push_back(line);
    secrets.push_back(secret ? *secret : "");
    if (writesNothing) return ErrorNumber::None;
    auto arguments = splitCommandLine(line);
    std::string password = secrets.back();
    if (arguments[1] == "-add") {
        auto file = files_.toHost(arguments[4]);
        auto archive = files_.toHost(arguments[3]);
        if (!file.ok() || !pathExists(file.value)) return ErrorNumber::None;
        std::string name = file.value.substr(file.value.find_last_of('/') + 1);
        writeTextFile(archive.value + ".ZIP",
                      password + "\n" + name + "\n" + readTextFile(file.value));
        return ErrorNumber::None;
    }
    auto archive = files_.toHost(arguments[3]);
    // A missing archive or a wrong password still reports a good start; the caller sees the
    // failure in the file that does not appear.
    if (!archive.ok() || !pathExists(archive.value)) return ErrorNumber::None;
    std::string content = readTextFile(archive.value);
    std::size_t first = content.find('\n');
    std::size_t second = content.find('\n', first + 1);
    if (content.substr(0, first) != password) return ErrorNumber::None;
    // An extract writes into the process's current folder, so the caller must change to the target
    // folder first.
    char folder[4096];
    if (!::getcwd(folder, sizeof folder)) return ErrorNumber::None;
    std::string name = content.substr(first + 1, second - first - 1);
    std::string target = std::string(folder) + "/" + name;
    std::filesystem::remove(target);
    writeTextFile(target, content.substr(second + 1));
    return ErrorNumber::None;
}

}  // namespace brennik::testing
