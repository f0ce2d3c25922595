#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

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

}  // namespace brennik
