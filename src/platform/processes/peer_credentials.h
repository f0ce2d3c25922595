#pragma once

// Who is at the other end of a local socket: the running copy takes requests from its own user
// alone, though its folder is private already.
namespace brennik {

// Whether the peer of the connected local socket descriptor runs as this process's user.
bool peerIsThisUser(long socketDescriptor);

}  // namespace brennik
