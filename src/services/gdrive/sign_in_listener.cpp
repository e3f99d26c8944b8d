/*
 * Waits for one browser callback and passes its outcome from the HTTP server's thread to the
 * caller through a promise and a future. The constructor makes the promise, registers the route
 * and binds the port before it starts the thread; the destructor stops the server and joins it.
 * The promise sits in an optional under the mutex, and an empty optional means that the outcome is
 * already settled.
 */
#include "services/gdrive/sign_in_listener.h"

#include <fmt/format.h>
#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <optional>
#include <thread>
#include <variant>

#include "services/gdrive/google_oauth.h"
#include "util/command_error.h"
#include "util/escape_html.h"
#include "util/mutex.h"
#include "util/reuse_address.h"

namespace tillora {
namespace {

constexpr std::string_view k_frame_start =
    "<html><body style='font-family:system-ui;display:flex;justify-content:center;"
    "align-items:center;height:100vh;margin:0;background:#f5f5f5'><div style='text-align:center;"
    "padding:40px;background:white;border-radius:12px;box-shadow:0 2px 10px rgba(0,0,0,0.1)'>";
constexpr std::string_view k_frame_end = "</div></body></html>";

std::string success_page() {
    return fmt::format(
        "{}<h2 style='color:#4CAF50'>Successfully Connected!</h2><p>Google Drive has been "
        "connected. You can close this window.</p>{}",
        k_frame_start, k_frame_end);
}

std::string failure_page(const std::string& error) {
    // The quotes are replaced after escape_html, as the other order would escape the ampersand of
    // "&#39;" again.
    std::string text = escape_html(error);
    std::string escaped;
    for (char c : text) escaped += c == '\'' ? std::string("&#39;") : std::string(1, c);
    return fmt::format(
        "{}<h2 style='color:#f44336'>Authorization Failed</h2><p>{}</p><p style='color:#666'>You "
        "can close this window.</p>{}",
        k_frame_start, escaped, k_frame_end);
}

struct Code {
    std::string value;
};
// A failure travels as a value, so that wait_for_code throws it on the waiting thread and not
// inside the server's handler.
struct Failure {
    std::string text;
};
using SignInResult = std::variant<Code, Failure>;

}  // namespace

struct SignInListener::Impl {
    httplib::Server http;
    std::thread thread;
    // Turns false once listening ends, so the constructor's wait also finishes when the server
    // fails before it counts as running.
    std::atomic<bool> serving{true};
    std::string expected_state;
    Mutex mutex;
    std::optional<std::promise<SignInResult>> sender TILLORA_GUARDED_BY(mutex);  // taken by one callback
    std::future<SignInResult> result;

    void answer(const httplib::Request& request, httplib::Response& response) {
        const bool has_error = request.has_param("error");
        const bool has_code = request.has_param("code");
        const auto page = [&](const std::string& html) {
            response.set_content(html, "text/html; charset=utf-8");
        };
        // The server may run handlers on several threads; the lock lets just one callback find the
        // promise.
        MutexLock lock(mutex);
        if (!sender) return page("<html><body>Callback already processed.</body></html>");
        // This return comes before the promise is taken, so the genuine callback can still arrive
        // afterwards.
        if ((has_error || has_code) && request.get_param_value("state") != expected_state) {
            return page(
                "<html><body>Sign-in refused: this answer does not belong to the sign-in under "
                "way.</body></html>");
        }
        std::promise<SignInResult> promise = std::move(*sender);
        // Moving the promise out leaves the optional engaged; the reset is what makes later
        // callbacks see it as taken.
        sender.reset();
        if (has_error) {
            const std::string error = request.get_param_value("error");
            promise.set_value(Failure{fmt::format("Authorization denied: {}", error)});
            return page(failure_page(error));
        }
        if (has_code) {
            promise.set_value(Code{request.get_param_value("code")});
            return page(success_page());
        }
        promise.set_value(Failure{"No code or error in callback"});
        page("<html><body>Missing authorization code.</body></html>");
    }
};

SignInListener::SignInListener(std::string expected_state) : m_impl(std::make_shared<Impl>()) {
    Impl& impl = *m_impl;
    impl.expected_state = std::move(expected_state);
    {
        MutexLock lock(impl.mutex);
        // The future is fetched here because answer() later moves the promise away.
        impl.sender.emplace();
        impl.result = impl.sender->get_future();
    }
    impl.http.set_tcp_nodelay(true);
    // Has to precede bind_to_port, which creates the socket and applies these options.
    impl.http.set_socket_options(reuse_address_only);
    impl.http.Get("/oauth2callback",
                  [&impl](const httplib::Request& request, httplib::Response& response) {
                      impl.answer(request, response);
                  });
    // Cleared so that a failure which sets no errno reads "cannot listen" instead of reporting an
    // older error.
    errno = 0;
    if (!impl.http.bind_to_port("127.0.0.1", k_sign_in_port)) {
        const int error = errno;
        throw CommandError(fmt::format("Failed to start OAuth server on port {}: {}",
                                       k_sign_in_port,
                                       error ? std::strerror(error) : "cannot listen"));
    }
    // The thread holds its own share of Impl. It starts only after the bind succeeded, so the
    // throw above leaves no thread to join.
    impl.thread = std::thread([impl = m_impl] {
        impl->http.listen_after_bind();
        impl->serving = false;
    });
    // stop() acts only once the server counts itself running.
    while (!impl.http.is_running() && impl.serving) std::this_thread::yield();
}

SignInListener::~SignInListener() {
    // The order matters: the thread returns from listening only after the stop, so joining first
    // would hang.
    m_impl->http.stop();
    if (m_impl->thread.joinable()) m_impl->thread.join();
}

std::string SignInListener::wait_for_code(std::chrono::seconds limit) {
    if (m_impl->result.wait_for(limit) != std::future_status::ready) {
        throw CommandError("Authorization timeout — please try again");
    }
    // get() empties the future, so an outcome can be collected once per listener; a time-out
    // leaves it in place.
    SignInResult result = m_impl->result.get();
    if (auto* failure = std::get_if<Failure>(&result)) throw CommandError(failure->text);
    return std::get<Code>(result).value;
}

}  // namespace tillora
