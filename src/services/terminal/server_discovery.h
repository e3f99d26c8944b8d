#pragma once
// The quick search for LAN servers: the server this terminal last connected to, then likely hosts
// of its own /24 network on the LAN port. Only addresses of that local network are probed, never
// a name or address from outside. Any thread may call it; it blocks until every probe has ended.

#include <string>
#include <string_view>
#include <vector>

#include "services/terminal/connection_config.h"

namespace tillora {

// The fixed port of the LAN server.
constexpr int k_lan_server_port = 3847;

// The host addresses the quick scan tries for a terminal whose first local address is
// `first_ip`: hosts 1-10, 100-110, then those within 10 of its own number (1-254), its own and
// repeated ones left out, at most 30. Empty when `first_ip` does not have four dot-separated parts.
std::vector<std::string> quick_scan_hosts(std::string_view first_ip);

// The found servers as [{ip, url, name, version}, ...]: the last connected server first (with
// `lastConnected` true) when it answers, then the hosts of `quick_scan_hosts(local_ips[0])` that
// answer on `port`, in that order, no URL twice.
json quick_scan(const ConnectionConfig& config, const std::vector<std::string>& local_ips,
                int port = k_lan_server_port);

// Every host 1-254 of each distinct /24 network of `local_ips` on `port`, 20 probes at a time:
// the servers that answer, network after network, hosts in ascending order. Addresses without
// four parts are passed over.
json discover_servers(const std::vector<std::string>& local_ips, int port = k_lan_server_port);

}  // namespace tillora
