#pragma once
// One accepted connection of the LAN server, from its accept until it is closed: the socket, the
// peer it came from and the bytes read ahead of the request parser. The connection gate owns it;
// while a request of it is served, only that request's worker touches it.

#include <cstddef>
#include <string>

namespace tillora {

struct LanConnection {
    int fd = -1;
    std::string address;  // the peer's address as text, the key of the bound per address
    int port = 0;
    std::string read_ahead;  // read from the socket, not yet taken by a request
    size_t requests = 0;     // served on this connection so far
};

enum class SocketSide { peer, local };

// The address of the socket's peer, or its own, as text and port; false when the system cannot
// tell it.
bool socket_address(int fd, SocketSide side, std::string& ip, int& port);

}  // namespace tillora
