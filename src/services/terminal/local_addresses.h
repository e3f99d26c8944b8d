#pragma once
// The machine's LAN addresses as a client terminal would reach this one: IPv4 only, loopback
// (127.0.0.1) and link-local (169.254.*) left out, the addresses of the default-route interface
// first. Never fails; the list may be empty.

#include <string>
#include <string_view>
#include <vector>

namespace tillora {

// One IPv4 address of one interface, as the system's interface list gives it.
struct InterfaceAddress {
    std::string name;     // "eth0"
    std::string address;  // dotted decimal
    unsigned flags = 0;   // IFF_UP, IFF_LOOPBACK, ...
};

// The addresses worth offering, from interfaces that are up: those of `default_interface` first,
// then the others, each group in list order. Duplicates are kept.
std::vector<std::string> select_local_ips(const std::vector<InterfaceAddress>& interfaces,
                                          std::string_view default_interface);

// The interface of the default IPv4 route in the text of /proc/net/route, or empty.
std::string default_route_interface(std::string_view proc_net_route);

// The selection over the live interface list; when it is empty, the address the system would send
// from towards the internet (a UDP "connect", which sends nothing), unless that is 127.0.0.1.
std::vector<std::string> get_local_ips();

}  // namespace tillora
