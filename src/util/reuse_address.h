#pragma once
// The socket option set of every listener here: only SO_REUSEADDR (a restart may bind while old
// connections linger), never SO_REUSEPORT, which would let a second server share the port.

#include <sys/socket.h>

namespace tillora {

inline void reuse_address_only(int listener) {
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace tillora
