// Four client tills selling through one LAN server at once, with cash, online and credit, discounts
// and taxes, while stock is adjusted and the tills read each other's new orders back; then the
// server is killed half-way through a second wave, started again on the same folder, and the
// orders left without an answer are sent again with their keys. No order may be lost, doubled or
// half-written, and the stock must add up. The server is a test host in a process of its own, so
// that the kill is a real one.
//
// TILLORA_LOAD_ORDERS_PER_TILL sets the size of each wave (200 orders per till unless given).

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "db/pool.h"
#include "services/lan_server/route_fixture.h"
#include "services/terminal/connection_config.h"
#include "support/sqlite_inspect.h"
#include "support/temp_dir.h"

extern char** environ;

namespace tillora::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int k_tills = 4;
constexpr int k_threads_per_till = 4;
constexpr int k_items = 8;
constexpr int k_start_stock = 100'000;
constexpr int k_customers = 4;

// The test host on a data folder, with its LAN server started; killed when it goes.
class ServerProcess {
  public:
    ServerProcess(const std::filesystem::path& dir, int lan_port) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const std::string program = TILLORA_TEST_HOST_PROGRAM;
        const std::string data_dir = dir.string();
        const std::string port = std::to_string(lan_port);
        std::vector<char*> argv = {
            const_cast<char*>(program.c_str()),  const_cast<char*>("--data-dir"),
            const_cast<char*>(data_dir.c_str()), const_cast<char*>("--lan-port"),
            const_cast<char*>(port.c_str()),     nullptr};
        const int spawned =
            posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = ::fdopen(fds[0], "r");
        if (spawned != 0) throw std::runtime_error("cannot start " + program);
        const int host_port = std::stoi(line_after("listening on http://127.0.0.1:"));
        httplib::Client host("127.0.0.1", host_port);
        const auto started = host.Post("/invoke/server_start", "{}", "application/json");
        if (!started || json::parse(started->body)["ok"]["success"] != true)
            throw std::runtime_error("the LAN server did not start");
        m_key = line_after("lan key: ");
        const auto status = host.Post("/invoke/server_status", "{}", "application/json");
        if (!status) throw std::runtime_error("the test host stopped answering");
        m_lan_port = json::parse(status->body)["ok"]["port"].get<int>();
    }
    ~ServerProcess() { kill(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // SIGKILL and wait for the end: no chance to finish a write or close the database.
    void kill() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
        if (m_out) ::fclose(m_out);
        m_out = nullptr;
    }
    // Safe from any thread while the process runs: only the signal, the wait comes later.
    void signal_kill() const { ::kill(m_pid, SIGKILL); }

    int lan_port() const { return m_lan_port; }
    const std::string& key() const { return m_key; }

  private:
    // The rest of the first output line that starts with `prefix`.
    std::string line_after(std::string_view prefix) {
        char line[512];
        while (std::fgets(line, sizeof line, m_out)) {
            std::string_view text(line);
            if (!text.starts_with(prefix)) continue;
            text.remove_prefix(prefix.size());
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.remove_suffix(1);
            return std::string(text);
        }
        throw std::runtime_error("the test host ended before printing " + std::string(prefix));
    }

    pid_t m_pid = 0;
    FILE* m_out = nullptr;
    int m_lan_port = 0;
    std::string m_key;
};

// One order a till sends, with what the server must have stored for it.
struct SentOrder {
    std::string key;
    json order;
    std::map<int, int> sold;  // item number (0-based) -> quantity
    int taxes = 0;
    bool paid = false;  // cash or online: one cash-book row
};

SentOrder make_order(int wave, int till, int thread, int i, const std::vector<std::int64_t>& items,
                     const std::vector<std::int64_t>& customers) {
    const int n = ((wave * k_tills + till) * k_threads_per_till + thread) * 10'000 + i;
    SentOrder sent;
    sent.key = fmt::format("w{}-t{}-{}-{}", wave, till, thread, i);
    json lines = json::array();
    for (int line = 0; line <= n % 3; ++line) {
        const int item = (n + line * 3) % k_items;
        const int quantity = 1 + (n + line) % 2;
        lines.push_back({{"item_id", items[item]},
                         {"quantity", quantity},
                         {"selling_price", 10 + item},
                         {"itemDiscount", line == 1 ? 10 : 0}});
        sent.sold[item] += quantity;
    }
    json taxes = json::array();
    sent.taxes = n % 3;
    if (sent.taxes > 0) taxes.push_back({{"name", "GST"}, {"rate", 16}});
    if (sent.taxes > 1) taxes.push_back({{"name", "Levy"}, {"rate", 1.5}});
    static const char* const k_methods[] = {"cash", "online", "credit"};
    const std::string method = k_methods[(n / 3) % 3];
    sent.paid = method != "credit";
    sent.order = {{"date", "2026-03-01"},     {"items", lines},
                  {"taxes", taxes},           {"discount_percent", n % 4 == 0 ? 5 : 0},
                  {"payment_method", method}, {"order_key", sent.key}};
    if (method == "credit") sent.order["customer_id"] = customers[n % k_customers];
    return sent;
}

// What the tills of one wave were answered.
struct WaveResult {
    std::mutex mutex;
    std::map<std::string, std::int64_t> ids;  // order key -> the id answered
    std::vector<SentOrder> unanswered;
    std::vector<double> latencies_ms;
};

class TillLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* size = std::getenv("TILLORA_LOAD_ORDERS_PER_TILL");
        orders_per_thread = (size ? std::atoi(size) : 200) / k_threads_per_till;
        server = std::make_unique<ServerProcess>(server_dir.path(), 0);
        PairedClient seeder(server->lan_port(), server->key());
        for (int item = 0; item < k_items; ++item) {
            const json body = {{"name", "Item " + std::to_string(item)},
                               {"category", "Load"},
                               {"cost_price", 1},
                               {"selling_price", 10 + item}};
            items.push_back(json::parse(seeder.post("/api/items", body.dump())->body)["id"]
                                .get<std::int64_t>());
            ASSERT_TRUE(
                PairedClient::ok(seeder.patch(fmt::format("/api/items/{}/stock", items.back()),
                                              json{{"quantity", k_start_stock}}.dump())));
        }
        for (int customer = 0; customer < k_customers; ++customer) {
            const json body = {{"name", "C" + std::to_string(customer)},
                               {"phone", std::to_string(customer)}};
            customers.push_back(json::parse(seeder.post("/api/customers", body.dump())->body)["id"]
                                    .get<std::int64_t>());
        }
        for (auto& till : tills) {
            ConnectionConfig config = default_connection_config();
            config.mode = "client";
            config.server_url = fmt::format("http://127.0.0.1:{}", server->lan_port());
            config.lan_key = server->key();
            save_connection_config(till.paths().app_data, config);
        }
    }

    // Every till sends its orders on its threads; after each fifth answered order it reads back
    // the newest order of the next till. With `kill_after`, the server is killed once that many
    // orders of the wave were answered, and a till thread stops at its first unanswered order.
    void run_wave(int wave, WaveResult& result, int kill_after = -1) {
        std::atomic<int> answered = 0;
        std::atomic<bool> killed = false;
        std::array<std::atomic<std::int64_t>, k_tills> newest{};
        std::vector<std::thread> threads;
        for (int till = 0; till < k_tills; ++till) {
            for (int thread = 0; thread < k_threads_per_till; ++thread) {
                threads.emplace_back([&, till, thread] {
                    for (int i = 0; i < orders_per_thread; ++i) {
                        SentOrder sent = make_order(wave, till, thread, i, items, customers);
                        const auto start = Clock::now();
                        const CommandResult got =
                            tills[till].call("orders_create", {{"orderData", sent.order}});
                        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
                        if (!got.ok) {
                            if (!killed) ADD_FAILURE() << sent.key << ": " << got.text;
                            std::lock_guard lock(result.mutex);
                            result.unanswered.push_back(std::move(sent));
                            break;
                        }
                        const std::int64_t id = json::parse(got.text)["id"].get<std::int64_t>();
                        {
                            std::lock_guard lock(result.mutex);
                            result.ids[sent.key] = id;
                            result.latencies_ms.push_back(took.count());
                            sent_orders.push_back(std::move(sent));
                        }
                        newest[till] = id;
                        const int count = ++answered;
                        if (count == kill_after) {
                            killed = true;
                            server->signal_kill();
                        }
                        if (count % 5 == 0) read_back(till, newest[(till + 1) % k_tills], killed);
                    }
                });
            }
        }
        threads.emplace_back([&] { adjust_stock(wave == 0 ? 100 : 0); });
        for (std::thread& thread : threads) thread.join();
    }

    // Reads an order through a till as its sales history does: never without its lines. A read
    // may fail once the server has been killed.
    void read_back(int till, std::int64_t id, const std::atomic<bool>& killed) {
        if (id == 0) return;
        const CommandResult got = tills[till].call("orders_get_with_items", {{"id", id}});
        if (!got.ok) {
            if (!killed) ADD_FAILURE() << "reading order " << id << ": " << got.text;
            return;
        }
        const json order = json::parse(got.text);
        EXPECT_EQ(order["items"].size(), order["item_count"].get<size_t>()) << order;
    }

    // Stock added to the items in turn through the LAN route while the tills sell.
    void adjust_stock(int count) {
        PairedClient adjuster(server->lan_port(), server->key());
        for (int i = 0; i < count; ++i) {
            const int item = i % k_items;
            const bool landed = PairedClient::ok(adjuster.patch(
                fmt::format("/api/items/{}/stock", items[item]), json{{"quantity", 3}}.dump()));
            EXPECT_TRUE(landed);
            std::lock_guard lock(adjusted_mutex);
            adjusted[item] += landed ? 3 : 0;
        }
    }

    static void report(const char* name, WaveResult& wave, double seconds) {
        std::vector<double>& latencies = wave.latencies_ms;
        std::sort(latencies.begin(), latencies.end());
        if (latencies.empty()) return;
        std::printf("%s: %zu orders in %.2f s, %.0f orders/s, latency p50 %.1f ms, p95 %.1f ms\n",
                    name, latencies.size(), seconds, latencies.size() / seconds,
                    latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100]);
    }

    TempDir server_dir;
    std::unique_ptr<ServerProcess> server;
    std::array<AppHarness, k_tills> tills;
    int orders_per_thread = 0;
    std::vector<std::int64_t> items;
    std::vector<std::int64_t> customers;
    std::vector<SentOrder> sent_orders;  // every order answered, guarded by its wave's mutex
    std::mutex adjusted_mutex;
    std::map<int, int> adjusted;  // item number -> stock added
};

TEST_F(TillLoad, FourTillsLoseAndDoubleNoOrderThroughAServerKill) {
    WaveResult first;
    auto start = Clock::now();
    run_wave(0, first);
    report("four tills, first wave", first,
           std::chrono::duration<double>(Clock::now() - start).count());
    ASSERT_TRUE(first.unanswered.empty());

    WaveResult second;
    const int lan_port = server->lan_port();
    run_wave(1, second, k_tills * k_threads_per_till * orders_per_thread / 2);
    server->kill();
    ASSERT_FALSE(second.unanswered.empty());
    server = std::make_unique<ServerProcess>(server_dir.path(), lan_port);
    for (size_t i = 0; i < second.unanswered.size(); ++i) {
        SentOrder& sent = second.unanswered[i];
        const CommandResult got =
            tills[i % k_tills].call("orders_create", {{"orderData", sent.order}});
        ASSERT_TRUE(got.ok) << sent.key << ": " << got.text;
        second.ids[sent.key] = json::parse(got.text)["id"].get<std::int64_t>();
        sent_orders.push_back(std::move(sent));
    }
    server->kill();
    std::printf(
        "second wave: %zu orders answered around the kill, %zu unanswered sent again with their "
        "keys\n",
        second.ids.size() - second.unanswered.size(), second.unanswered.size());

    // Every order answered, by its one key, and every order stored whole.
    std::map<std::string, std::int64_t> answered = first.ids;
    answered.insert(second.ids.begin(), second.ids.end());
    std::vector<std::string> expected;
    std::map<int, int> sold;
    for (const SentOrder& sent : sent_orders) {
        expected.push_back(fmt::format("i:{} | t:{} | i:{} | i:{} | i:{}", answered.at(sent.key),
                                       sent.key, sent.order["items"].size(), sent.taxes,
                                       sent.paid ? 1 : 0));
        for (const auto& [item, quantity] : sent.sold) sold[item] += quantity;
    }
    std::sort(expected.begin(), expected.end());
    auto pool = db::DbPool::connect({server_dir.path() / "data" / "business.db"});
    std::vector<std::string> stored = rows_of(
        *pool,
        "SELECT o.id, k.order_key, (SELECT COUNT(*) FROM sales s WHERE s.order_id = o.id), "
        "(SELECT COUNT(*) FROM order_taxes t WHERE t.order_id = o.id), (SELECT COUNT(*) FROM "
        "cash_flow c WHERE c.description = 'Order #' || o.id) FROM orders o LEFT JOIN order_keys "
        "k ON k.order_id = o.id");
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored.size(), answered.size());
    EXPECT_EQ(stored, expected);
    for (int item = 0; item < k_items; ++item) {
        EXPECT_EQ(value_of(*pool, fmt::format("SELECT CAST(current_quantity AS INTEGER) FROM stock "
                                              "WHERE item_id = {}",
                                              items[item])),
                  fmt::format("i:{}", k_start_stock + adjusted[item] - sold[item]))
            << item;
    }
    EXPECT_EQ(value_of(*pool, "SELECT COUNT(*) FROM stock WHERE current_quantity < 0"), "i:0");
    EXPECT_EQ(value_of(*pool, "PRAGMA integrity_check"), "t:ok");
}

}  // namespace
}  // namespace tillora::testing
