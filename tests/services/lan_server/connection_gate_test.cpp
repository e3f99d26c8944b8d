#include "services/lan_server/connection_gate.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "services/lan_server/raw_connection.h"

namespace tillora {
namespace {

using namespace std::chrono_literals;
using testing::RawConnection;

const std::string k_key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr std::string_view k_line = "GET /api/items HTTP/1.1\r\nHost: till\r\n";
// Only a failing case waits this long: a passing one goes on at its event.
constexpr auto k_patience = 10s;

// A listening loopback socket whose connections the test hands to the gate itself.
class Listener {
  public:
    Listener() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* raw = reinterpret_cast<sockaddr*>(&address);
        if (::bind(m_fd, raw, length) == 0 && ::listen(m_fd, 8) == 0 &&
            ::getsockname(m_fd, raw, &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int port() const { return m_port; }
    int accept() const { return ::accept(m_fd, nullptr, nullptr); }

  private:
    int m_fd;
    int m_port = 0;
};

// A gate with one worker, so that requests are served in turn, whose serve takes each head off
// its connection, tells the test and keeps the connection open for another request, unless the
// head asks for it to be closed.
class ServedHeads {
  public:
    explicit ServedHeads(const std::string& key)
        : m_gate({60s, 60s, 1, 100, 8192, 1}, key, [this](LanConnection& connection) {
              const size_t end = connection.read_ahead.find("\r\n\r\n") + 4;
              const std::string head = connection.read_ahead.substr(0, end);
              connection.read_ahead.erase(0, end);
              std::lock_guard lock(m_mutex);
              ++m_served;
              m_more.notify_all();
              return head.find("Connection: close") == std::string::npos;
          }) {}

    // A new connection that has sent `bytes`, admitted to the gate.
    std::unique_ptr<RawConnection> connect(std::string_view bytes) {
        auto connection = std::make_unique<RawConnection>(m_listener.port());
        connection->write(bytes);
        m_gate.admit(m_listener.accept());
        return connection;
    }
    // Whether `count` requests in all have been served within the patience.
    bool served(int count) {
        std::unique_lock lock(m_mutex);
        return m_more.wait_for(lock, k_patience, [&] { return m_served >= count; });
    }

  private:
    Listener m_listener;
    std::mutex m_mutex;
    std::condition_variable m_more;
    int m_served = 0;
    ConnectionGate m_gate;
};

// A connection whose head showed the key is never closed to make room; one whose head did not is,
// when a newer unpaired connection of its address passes the bound of one.
TEST(ConnectionGate, OnlyAHeadWithTheKeyPairsItsConnection) {
    const std::string upper = [] {
        std::string text = k_key;
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }();
    std::string one_off = k_key;
    one_off.back() = 'e';
    struct Case {
        const char* name;
        std::string authorization;  // the header line, "" for none
        bool paired;
        std::string gate_key = k_key;
    };
    const Case cases[] = {
        {"the key", "Authorization: Bearer " + k_key, true},
        {"the scheme in lower case", "Authorization: bearer " + k_key, true},
        {"the scheme in upper case", "Authorization: BEARER " + k_key, true},
        {"the header's name in another case", "authorization: Bearer " + k_key, true},
        {"spaces and a tab around the value", "Authorization: \t Bearer " + k_key + "  ", true},
        {"the key one character off", "Authorization: Bearer " + one_off, false},
        {"the key a character short", "Authorization: Bearer " + k_key.substr(1), false},
        {"the key a character long", "Authorization: Bearer " + k_key + "0", false},
        {"the key in upper case", "Authorization: Bearer " + upper, false},
        {"no Authorization header", "", false},
        {"an empty key", "Authorization: Bearer ", false},
        {"an empty key to a gate without one", "Authorization: Bearer ", false, ""},
        {"two spaces after the scheme", "Authorization: Bearer  " + k_key, false},
        {"no space after the scheme", "Authorization: Bearer" + k_key, false},
        {"another scheme", "Authorization: Basic " + k_key, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServedHeads gate(c.gate_key);
        const std::string header = c.authorization.empty() ? "" : c.authorization + "\r\n";
        auto till = gate.connect(std::string(k_line) + header + "\r\n");
        ASSERT_TRUE(gate.served(1));
        // The one worker serves this only once it has handed the till's connection back to wait.
        gate.connect("GET /health HTTP/1.1\r\nConnection: close\r\n\r\n");
        ASSERT_TRUE(gate.served(2));
        // A head begun and never ended: its connection waits unpaired, and one may wait per
        // address.
        auto stranger = gate.connect(k_line);
        if (c.paired) {
            till->write(std::string(k_line) + "\r\n");
            EXPECT_TRUE(gate.served(3));
        } else {
            EXPECT_TRUE(till->closed_within(k_patience));
        }
    }
}

}  // namespace
}  // namespace tillora
