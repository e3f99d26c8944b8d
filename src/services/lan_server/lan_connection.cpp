/*
 * Asks the system for either end of a socket and turns the answer into text and a port number; on
 * failure `ip` and `port` keep their old values.
 */
#include "services/lan_server/lan_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tillora {

bool socket_address(int fd, SocketSide side, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((side == SocketSide::peer ? ::getpeername(fd, raw, &length)
                                  : ::getsockname(fd, raw, &length)) != 0) {
        return false;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        // The port comes in network byte order: 8080 is stored as the bytes 1F 90, which a
        // little-endian machine would read as 36895 without ntohs.
        port = ntohs(v6.sin6_port);
    } else {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    }
    ip = text;
    return true;
}

}  // namespace tillora
