/*
 * Finds LAN servers by running health checks against candidate hosts in parallel, each on its own
 * thread. The quick scan derives a short candidate list from the first local address and asks the
 * last connected server before it; the full discovery walks whole networks in batches. Both start
 * a group of probes and then collect the futures in starting order, so results keep host order
 * however the answers arrive. A probe that throws is skipped and does not end the search.
 */
#include "services/terminal/server_discovery.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <future>
#include <set>

#include "services/terminal/server_health.h"

namespace tillora {
namespace {

using std::chrono::milliseconds;

// Each limit is passed to a single request, and a health check makes up to two in turn, so a
// silent candidate can take about 2 x 1500 ms.
constexpr milliseconds k_last_server_timeout{2000};
constexpr milliseconds k_candidate_timeout{1500};
constexpr milliseconds k_discover_timeout{1000};
constexpr size_t k_max_candidates = 30;
constexpr int k_discover_batch = 20;

// Empty parts are kept, so "1..2" gives three parts and an empty text gives one. The views point
// into the caller's text, which must outlive them.
std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        parts.push_back(text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// The own host number as a signed decimal with an optional sign; 0 when it is not one.
int own_host_number(std::string_view text) {
    // from_chars accepts a minus sign but not a plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

// The host part of a stored URL: between the first "//" and the next "/", before any ":".
std::string host_of(const std::string& url) {
    const size_t scheme_end = url.find("//");
    if (scheme_end == std::string::npos) return "";
    std::string rest = url.substr(scheme_end + 2);
    rest = rest.substr(0, rest.find('/'));
    return rest.substr(0, rest.find(':'));
}

// The check must be a success answer: the failure form lacks both members, and indexing a const
// object requires the key to exist.
json discovered(const json& check, std::string ip, std::string url) {
    return json{{"ip", std::move(ip)},
                {"url", std::move(url)},
                {"name", check["serverName"]},
                {"version", check["version"]}};
}

}  // namespace

std::vector<std::string> quick_scan_hosts(std::string_view first_ip) {
    const std::vector<std::string_view> parts = split_dots(first_ip);
    if (parts.size() != 4) return {};
    const std::string prefix = fmt::format("{}.{}.{}", parts[0], parts[1], parts[2]);
    const int own = own_host_number(parts[3]);
    std::vector<int> numbers;
    for (int n = 1; n <= 10; ++n)
        if (n != own) numbers.push_back(n);
    for (int n = 100; n <= 110; ++n)
        if (n != own) numbers.push_back(n);
    // Computed as long because the parsed number may lie near the limits of int. For host 5 the
    // range is 1 to 15, of which 11 to 15 are new; for 0 it is 1 to 10, all listed already.
    const long low = std::max<long>(static_cast<long>(own) - 10, 1);
    const long high = std::min<long>(static_cast<long>(own) + 10, 254);
    for (long n = low; n <= high; ++n) {
        if (n != own && std::find(numbers.begin(), numbers.end(), n) == numbers.end()) {
            numbers.push_back(static_cast<int>(n));
        }
    }
    // The cut falls on the neighbours, which come last: host 50 collects 10 + 11 + 20 = 41
    // numbers, and of the neighbours only 40 to 48 remain.
    if (numbers.size() > k_max_candidates) numbers.resize(k_max_candidates);
    std::vector<std::string> hosts;
    for (int n : numbers) hosts.push_back(fmt::format("{}.{}", prefix, n));
    return hosts;
}

json quick_scan(const ConnectionConfig& config, const std::vector<std::string>& local_ips,
                int port) {
    json found = json::array();
    std::set<std::string> tried;
    if (config.last_connected_server) {
        const std::string& url = *config.last_connected_server;
        // Recorded before the check, so the scan below does not ask this server again even if it
        // failed. The match is on the exact URL text.
        tried.insert(url);
        const json check = check_server_health(url, k_last_server_timeout);
        if (check["success"] == true) {
            json entry = discovered(check, host_of(url), url);
            entry["lastConnected"] = true;
            found.push_back(std::move(entry));
        }
    }
    if (local_ips.empty()) return found;

    struct Probe {
        std::string ip;
        std::string url;
        std::future<json> check;
    };
    std::vector<Probe> probes;
    for (const std::string& host : quick_scan_hosts(local_ips.front())) {
        std::string url = fmt::format("http://{}:{}", host, port);
        if (!tried.insert(url).second) continue;
        // The lambda copies the URL because the original is moved into the probe next. A future
        // from std::async waits for its task when destroyed, so an early exit still blocks until
        // the started probes end.
        auto check = std::async(std::launch::async,
                                [url] { return check_server_health(url, k_candidate_timeout); });
        probes.push_back({host, std::move(url), std::move(check)});
    }
    for (Probe& probe : probes) {
        json check;
        try {
            check = probe.check.get();
        } catch (const std::exception&) {
            continue;
        }
        if (check["success"] != true) continue;
        const bool listed = std::any_of(found.begin(), found.end(),
                                        [&](const json& e) { return e["url"] == probe.url; });
        if (!listed) found.push_back(discovered(check, probe.ip, probe.url));
    }
    return found;
}

json discover_servers(const std::vector<std::string>& local_ips, int port) {
    std::vector<std::string> prefixes;
    for (const std::string& ip : local_ips) {
        const std::vector<std::string_view> parts = split_dots(ip);
        if (parts.size() != 4) continue;
        std::string prefix = fmt::format("{}.{}.{}", parts[0], parts[1], parts[2]);
        // A linear search keeps the networks in the order of the local addresses, which puts those
        // of the default route first when the list comes from get_local_ips.
        if (std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
            prefixes.push_back(std::move(prefix));
    }
    json found = json::array();
    for (const std::string& prefix : prefixes) {
        // Batches start at 1, 21, ... 241; the last holds only the 14 hosts up to 254.
        for (int first = 1; first <= 254; first += k_discover_batch) {
            std::vector<std::pair<std::string, std::future<json>>> batch;
            for (int host = first; host < first + k_discover_batch && host <= 254; ++host) {
                std::string ip = fmt::format("{}.{}", prefix, host);
                batch.emplace_back(
                    ip,
                    std::async(std::launch::async, [url = fmt::format("http://{}:{}", ip, port)] {
                        return check_server_health(url, k_discover_timeout);
                    }));
            }
            // The whole batch is awaited before the next one starts, which bounds the threads. A
            // silent network takes 13 batches of up to two 1000 ms requests, about 26 seconds.
            for (auto& [ip, probe] : batch) {
                json check;
                try {
                    check = probe.get();
                } catch (const std::exception&) {
                    continue;
                }
                if (check["success"] == true)
                    found.push_back(discovered(check, ip, fmt::format("http://{}:{}", ip, port)));
            }
        }
    }
    return found;
}

}  // namespace tillora
