#pragma once
// What a LAN route handler sees and gives back, free of the HTTP library: the shared route state,
// the request's captured path segments, its query and its JSON body, and an answer of a status and
// a JSON body. Handlers are thin: they read the request and call the same shared reads and writes
// as the terminal's commands. They run on the server's worker threads, any number at once.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/pool.h"
#include "services/pins/pin_throttle.h"
#include "util/json_writer.h"

namespace tillora {

// Shared by every route of one running server; it never changes while the server runs.
struct LanRouterState {
    std::string server_name;
    std::filesystem::path images_dir;
    std::shared_ptr<db::DbPool> pool;
    // The terminal's own throttle of wrong PINs, which the PIN routes count in too; it outlives
    // every server.
    PinThrottle* pin_throttle = nullptr;
};

struct LanRequest {
    const LanRouterState& state;
    std::vector<std::string> captures;                       // the `{name}` segments, decoded
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    json body;                                               // null when the request had none
    bool paired = false;  // whether the caller gave the pairing key (open routes answer less)
};

// Hands on the next part of a streamed body; throws once the peer is gone.
using LanBodyWrite = std::function<void(std::string_view part)>;

struct LanAnswer {
    int status = 200;
    std::string body;  // JSON text, or plain text for the refusals of unreadable requests
    std::string_view content_type = "application/json";
    // When set, the body is written by this after the head, a part at a time, in place of `body`:
    // an answer of any length in bounded memory. It runs on the answering worker once the
    // handler has returned; if it throws, the connection ends without the body's end, so the peer
    // sees a cut answer, never a shorter one.
    std::function<void(const LanBodyWrite& write)> streamed_body = {};
};

// A request refused part-way through its reading (an unreadable path segment or query): the
// route throws it and the router's wrapper answers it as it stands.
struct LanRefusal : std::exception {
    explicit LanRefusal(LanAnswer refused) : answer(std::move(refused)) {}
    const char* what() const noexcept override { return "refused LAN request"; }
    LanAnswer answer;
};

inline constexpr std::string_view k_bad_segment_text = "Invalid URL: Cannot parse a path segment";

using LanHandler = LanAnswer (*)(const LanRequest& request);

// 200 with the value as JSON.
LanAnswer json_answer(const json& value);

// The error answer of every route: the status with {"error": message}.
LanAnswer error_response(int status, std::string_view message);

// A refusal in plain text, as the HTTP layer gives it for a request it cannot read.
LanAnswer text_response(int status, std::string_view text);

// {"success": true}, the answer of most writes.
LanAnswer success_answer();

}  // namespace tillora
