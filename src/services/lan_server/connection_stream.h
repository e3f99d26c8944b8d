#pragma once
// A request's view of its connection, for cpp-httplib's request parser and answer writer: first
// the bytes the gate has read ahead, then the socket, each wait bounded by the server's read or
// write time-out. What it reads past the request stays with the connection for the next one. It
// notes whether the answer's head says "Connection: close", after which nothing more may be read
// from the connection: the rest may be a refused request's unread body. The answer's head waits to
// go out with the first bytes of its body, in one segment, so that a client wakes once for an
// answer; it is sent alone before any read and by flush(). Used by one worker for one request.

#include <httplib.h>

#include <chrono>
#include <string>
#include <string_view>

#include "services/lan_server/lan_connection.h"

namespace tillora {

class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(LanConnection& connection, std::chrono::milliseconds read_timeout,
                     std::chrono::milliseconds write_timeout)
        : m_connection(connection), m_read_timeout(read_timeout), m_write_timeout(write_timeout) {}
    // Drops the bytes the request took from the read-ahead.
    ~ConnectionStream() override;
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_connection.fd; }

    // Sends what is written and still held; false when it could not be sent in time.
    bool flush();

    // Whether the answer written so far closes the connection.
    bool answer_closes() const { return m_answer_closes; }

  private:
    size_t unread() const { return m_connection.read_ahead.size() - m_taken; }
    // Holds the answer's head as it is written, and reads it once its blank line is in.
    void note_answer_head(std::string_view written);
    // Sends the held head, then as much of `data` as the socket takes; answers the bytes of `data`
    // sent, or -1.
    ssize_t send_with_held(const char* data, size_t size);

    // Far above any head the server writes.
    static constexpr size_t k_max_answer_head = 64 * 1024;

    LanConnection& m_connection;
    const std::chrono::milliseconds m_read_timeout;
    const std::chrono::milliseconds m_write_timeout;
    size_t m_taken = 0;  // bytes of read_ahead already handed to the parser
    std::string m_held;  // written, not yet sent: the start of the answer's head
    bool m_head_done = false;
    bool m_answer_closes = false;
};

}  // namespace tillora
