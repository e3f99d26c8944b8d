#pragma once
// A loopback stand-in for Google's token, revoke and Drive endpoints, with a Drive that remembers
// the folders and files created in it. Every request is recorded. The token answer can be set,
// and the Drive requests can be made to stall until the fake is destroyed.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "support/fake_http_server.h"

namespace tillora::testing {

struct DriveItem {
    std::string id;
    std::string name;
    std::string parent;  // "root" for the top level
    bool folder = false;
    std::string content;
};

class GoogleFake {
  public:
    GoogleFake();
    ~GoogleFake();

    std::string url() const { return m_server.url(); }
    std::vector<RecordedRequest> requests() const { return m_server.requests(); }

    void answer_token_with(int status, std::string body);
    // From now on a Drive request gets no answer until the fake is destroyed.
    void stall_drive();
    std::vector<DriveItem> items() const;

  private:
    void handle(const httplib::Request& request, httplib::Response& response);
    void search(const httplib::Request& request, httplib::Response& response);

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_stall = false;
    bool m_closing = false;
    int m_token_status = 200;
    std::string m_token_body =
        R"({"access_token":"fresh-access","expires_in":3600,"token_type":"Bearer","scope":"s"})";
    std::vector<DriveItem> m_items;
    FakeHttpServer m_server;  // last: it calls handle() until it is gone
};

// The quoted literals of a Drive query, unescaped, in order.
std::vector<std::string> query_literals(const std::string& query);

}  // namespace tillora::testing
