/*
 * Feeds literal tables to select_local_ips and default_route_interface and compares the answers,
 * so the tests need no real network. The first function picks the usable addresses from a list of
 * interfaces, given a default interface name. The second finds such a name in the text of a
 * routing table.
 */
#include "services/terminal/local_addresses.h"

#include <gtest/gtest.h>
#include <net/if.h>

namespace tillora {
namespace {

TEST(LocalAddresses, OffersLanAddressesOfInterfacesThatAreUpDefaultRouteFirst) {
    const std::vector<InterfaceAddress> interfaces = {
        {"lo", "127.0.0.1", IFF_UP | IFF_LOOPBACK},
        {"eth0", "169.254.10.20", IFF_UP},
        {"eth0", "10.0.0.5", IFF_UP},
        {"docker0", "172.17.0.1", IFF_UP},
        {"eth1", "192.168.50.9", 0},
        {"wlan0", "192.168.1.20", IFF_UP},
        {"wlan0", "192.168.1.21", IFF_UP},
    };
    struct Case {
        const char* default_interface;
        std::vector<std::string> expected;
    };
    // With wlan0 as default, its two addresses move to the front in their listed order and the
    // others keep theirs. An empty name, or eth1, which is down, moves nothing.
    const Case cases[] = {
        {"wlan0", {"192.168.1.20", "192.168.1.21", "10.0.0.5", "172.17.0.1"}},
        {"eth0", {"10.0.0.5", "172.17.0.1", "192.168.1.20", "192.168.1.21"}},
        {"", {"10.0.0.5", "172.17.0.1", "192.168.1.20", "192.168.1.21"}},
        {"eth1", {"10.0.0.5", "172.17.0.1", "192.168.1.20", "192.168.1.21"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(select_local_ips(interfaces, c.default_interface), c.expected)
            << c.default_interface;
    }
    EXPECT_TRUE(
        select_local_ips({{"lo", "127.0.0.1", IFF_UP}, {"eth0", "169.254.1.1", IFF_UP}}, "eth0")
            .empty());
}

TEST(LocalAddresses, FindsTheDefaultRouteInterface) {
    const std::string header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Case {
        std::string text;
        const char* expected;
    };
    // The wlan0 row, with destination and mask 00000000, is found although docker0 stands before
    // it.
    const Case cases[] = {
        {header + "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
                  "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         "wlan0"},
        {header + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", ""},
        {header, ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(default_route_interface(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace tillora
