#pragma once
// A loopback HTTP server on a port of the system's choosing, for client tests: every request, any
// method and path, is recorded and answered by the test's handler. Started on a thread by the
// constructor (which waits until it accepts), stopped and joined by the destructor.

#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "util/thread_annotations.h"

namespace tillora::testing {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query exactly as sent, still percent-encoded
    std::string body;
    std::string content_type;
    std::string authorization;
};

class FakeHttpServer {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit FakeHttpServer(Handler handler);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string url() const;
    std::vector<RecordedRequest> requests() const;

  private:
    httplib::Server m_server;
    Handler m_handler;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests TILLORA_GUARDED_BY(m_mutex);
};

// A handler that answers every request with this status and body.
FakeHttpServer::Handler answer_with(int status, std::string body,
                                    std::string content_type = "application/json");

}  // namespace tillora::testing
