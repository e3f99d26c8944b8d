/*
 * Builds the list of IPv4 addresses to show for this machine from three system sources. The
 * interface walk yields plain records, the routing table yields the name of the preferred
 * interface, and the selection combines the two without touching the system. Only when that
 * selection is empty does a UDP socket reveal which source address the kernel would use. Failed
 * system calls turn into empty lists or strings, and no state is kept between calls.
 */
#include "services/terminal/local_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace tillora {
namespace {

// Both address tests compare text, so they rely on the dotted decimal form that ipv4_text writes.
bool worth_offering(const InterfaceAddress& entry) {
    return (entry.flags & IFF_UP) && entry.address != "127.0.0.1" &&
           !entry.address.starts_with("169.254");
}

// The address must be AF_INET, since the cast is unchecked: list_interfaces filters by family
// first, and outgoing_address uses an AF_INET socket.
std::string ipv4_text(const sockaddr* address) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
    if (!::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) return {};
    return text;
}

std::vector<InterfaceAddress> list_interfaces() {
    ifaddrs* head = nullptr;
    if (::getifaddrs(&head) != 0) return {};
    // Frees the whole list on every way out; the entries point into it, so names and addresses are
    // copied into strings.
    std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(head, &::freeifaddrs);
    std::vector<InterfaceAddress> interfaces;
    for (const ifaddrs* entry = head; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        std::string address = ipv4_text(entry->ifa_addr);
        if (address.empty()) continue;
        interfaces.push_back(
            {entry->ifa_name ? entry->ifa_name : "", std::move(address), entry->ifa_flags});
    }
    return interfaces;
}

// Owns a socket descriptor.
class Socket {
  public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

  private:
    int m_fd;
};

// The local address the system picks for traffic towards a public address; any routable address
// serves, nothing is sent.
std::string outgoing_address() {
    Socket socket(::socket(AF_INET, SOCK_DGRAM, 0));
    if (socket.fd() < 0) return {};
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(socket.fd(), reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) return {};
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(80);
    ::inet_pton(AF_INET, "8.8.8.8", &target.sin_addr);
    // Connecting a datagram socket makes the kernel choose a route and with it the source address,
    // which getsockname can read only afterwards. Without a route this fails and the result is
    // empty.
    if (::connect(socket.fd(), reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) return {};
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return {};
    return ipv4_text(reinterpret_cast<sockaddr*>(&local));
}

}  // namespace

std::vector<std::string> select_local_ips(const std::vector<InterfaceAddress>& interfaces,
                                          std::string_view default_interface) {
    std::vector<std::string> first;
    std::vector<std::string> rest;
    for (const InterfaceAddress& entry : interfaces) {
        if (!worth_offering(entry)) continue;
        (!default_interface.empty() && entry.name == default_interface ? first : rest)
            .push_back(entry.address);
    }
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

std::string default_route_interface(std::string_view proc_net_route) {
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first line is the
    // header. The default route has destination and mask 00000000.
    std::istringstream lines{std::string(proc_net_route)};
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream columns(line);
        std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
        if (!(columns >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >>
              mask))
            continue;
        if (destination == "00000000" && mask == "00000000") return iface;
    }
    return {};
}

std::vector<std::string> get_local_ips() {
    std::ifstream route("/proc/net/route");
    std::stringstream route_text;
    // If the file cannot be opened the text stays empty, no interface is preferred, and the
    // addresses keep list order.
    route_text << route.rdbuf();
    std::vector<std::string> ips =
        select_local_ips(list_interfaces(), default_route_interface(route_text.str()));
    if (ips.empty()) {
        std::string address = outgoing_address();
        if (!address.empty() && address != "127.0.0.1") ips.push_back(std::move(address));
    }
    return ips;
}

}  // namespace tillora
