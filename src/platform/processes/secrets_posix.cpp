#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/processes/secrets.h"

namespace brennik {

void keepSecretsInProcess() {
    ::umask(077);
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void wipe(std::string& secret) {
    // The whole buffer: an earlier, longer content may linger past the end of this one.
    secret.resize(secret.capacity());
    volatile char* bytes = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = '\0';
    secret.clear();
}

bool readHandedSecret(int descriptor, std::string& secret) {
    wipe(secret);
    // Read straight into a buffer of its full size, one byte more to see a longer one.
    secret.resize(kLongestHandedSecret + 1);
    std::size_t got = 0;
    bool readable = true;
    while (got < secret.size()) {
        ssize_t n = ::read(descriptor, secret.data() + got, secret.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            readable = n == 0;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(descriptor);
    std::fill(secret.begin() + static_cast<std::ptrdiff_t>(got), secret.end(), '\0');
    secret.resize(got);
    if (readable && got > 0 && got <= kLongestHandedSecret) return true;
    wipe(secret);
    return false;
}

}  // namespace brennik
