/*
 * Each request passes through one recording function, which stores a copy under the mutex and then
 * calls the test's handler on an httplib thread. The test thread reads the list through
 * requests(), which copies it under the same mutex.
 */
#include "support/fake_http_server.h"

#include <chrono>
#include <stdexcept>

namespace tillora::testing {

FakeHttpServer::FakeHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_server.set_tcp_nodelay(true);
    auto record = [this](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back({request.method, request.target, request.body,
                                  request.get_header_value("Content-Type"),
                                  request.get_header_value("Authorization")});
        }
        // Called after the lock is released, so a handler may itself call requests() without
        // deadlock. Recording comes first, so a client that has its answer finds the request
        // already listed.
        m_handler(request, response);
    };
    m_server.Get(".*", record);
    m_server.Post(".*", record);
    m_server.Put(".*", record);
    m_server.Patch(".*", record);
    m_server.Delete(".*", record);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    // Thrown before the thread starts, so no joinable std::thread is destroyed.
    if (m_port <= 0) throw std::runtime_error("cannot bind 127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeHttpServer::~FakeHttpServer() {
    // listen_after_bind() returns only once the server stops, so joining first would hang.
    m_server.stop();
    m_thread.join();
}

std::string FakeHttpServer::url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

std::vector<RecordedRequest> FakeHttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

FakeHttpServer::Handler answer_with(int status, std::string body, std::string content_type) {
    return [=](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, content_type);
    };
}

}  // namespace tillora::testing
