/*
 * Asks the kernel for the peer's credentials and compares their user id with this process's real
 * one.
 */
#include <sys/socket.h>
#include <unistd.h>

#include "platform/processes/peer_credentials.h"

namespace brennik {

bool peerIsThisUser(long socketDescriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) !=
        0) {
        // A failed query counts as another user.
        return false;
    }
    return peer.uid == ::getuid();
}

}  // namespace brennik
