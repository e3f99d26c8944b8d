#pragma once
// What a data command does on a client terminal: the request that carries it to the LAN server
// and how the server's answer becomes the command's answer. A family declares one beside each
// command that a client terminal forwards or refuses (declaration.h); a command without one always
// runs here.

#include <string_view>
#include <vector>

#include "services/http/http_method.h"

namespace tillora {

enum class ClientAction {
    forward,
    // A local-only writer of business data: on a client terminal its change would land in the
    // unused local database while the page reported success, so it refuses instead.
    refuse,
};

// Where the request body comes from.
enum class BodySource {
    none,          // GET and DELETE
    empty_object,  // {}
    argument,      // the value of `body_arg`, unchanged
    fields,        // an object built from `fields`
    record_fields  // the record in `body_arg` rewritten with the keys in `fields` (object or array
                   // form)
};

enum class FieldValue {
    as_sent,           // the argument's value, null when absent
    omit_when_absent,  // the argument's value; the key is left out when absent
    pin_hash,  // the PIN hash of the text argument; the PIN itself never leaves the terminal
};

struct BodyField {
    std::string_view key;  // key in the body
    std::string_view arg;  // argument key, or the record's field name
    FieldValue value = FieldValue::as_sent;
};

struct QueryParam {
    std::string_view key;  // key in the query string
    std::string_view arg;
};

// How the server's answer becomes the command's answer.
enum class SpecialAnswer {
    none,              // unchanged
    boolean_key,       // `answer_key` when it is a boolean, else false
    integer_key,       // `answer_key` when it is a signed 64-bit integer, else 0
    text_key_or_null,  // `answer_key` when it is a text, else null; a failed request answers null
                       // too
    pin_verify,  // the verified user rebuilt from the answer's `user`; any failure is "Invalid PIN"
    pin_change,  // verify the old PIN, then change it (two requests)
    permission_names,  // the answer with its `permissions` rows turned into the granted names
    // The report generators write their files here from the server's report data; the shared
    // switch does not forward them, their family does.
    report_data,
};

struct ForwardRoute {
    std::string_view command;  // filled in when the command table is assembled
    ClientAction action = ClientAction::forward;
    HttpMethod method = HttpMethod::get;
    // Fixed text with "{arg}" segments filled from the named arguments: integers in decimal,
    // texts percent-encoded.
    std::string_view path;
    std::vector<QueryParam> query;
    BodySource body = BodySource::none;
    std::string_view body_arg;
    std::vector<BodyField> fields;
    SpecialAnswer special = SpecialAnswer::none;
    std::string_view answer_key;
    // The answer given here, without a request, when the text argument `empty_arg` is empty:
    // there is nothing the server could find for it.
    std::string_view empty_arg;
    std::string_view empty_answer;  // JSON text
    // A PIN command that this terminal's own PIN lock holds back (services/pins/pin_throttle.h): while
    // the wrong PINs checked here lock the checks, it answers the lock's refusal instead of being
    // sent. The server counts the wrong PINs it is sent by itself.
    bool held_by_pin_lock = false;
};

// The builders a family declares its routes with.
namespace route {

using M = HttpMethod;

inline ForwardRoute request(M method, std::string_view path, BodySource body = BodySource::none) {
    ForwardRoute route;
    route.method = method;
    route.path = path;
    route.body = body;
    return route;
}
inline ForwardRoute get(std::string_view path, std::vector<QueryParam> query = {}) {
    ForwardRoute route = request(M::get, path);
    route.query = std::move(query);
    return route;
}
// The "start" and "end" query of a date-range read, from the named arguments.
inline std::vector<QueryParam> range(std::string_view start_arg, std::string_view end_arg) {
    return {{"start", start_arg}, {"end", end_arg}};
}
inline ForwardRoute del(std::string_view path) { return request(M::del, path); }
// A request whose body is one argument, unchanged.
inline ForwardRoute send_arg(M method, std::string_view path, std::string_view arg) {
    ForwardRoute route = request(method, path, BodySource::argument);
    route.body_arg = arg;
    return route;
}
inline ForwardRoute send_fields(M method, std::string_view path, std::vector<BodyField> fields) {
    ForwardRoute route = request(method, path, BodySource::fields);
    route.fields = std::move(fields);
    return route;
}
inline ForwardRoute send_record(M method, std::string_view path, std::string_view arg,
                                std::vector<BodyField> fields) {
    ForwardRoute route = request(method, path, BodySource::record_fields);
    route.body_arg = arg;
    route.fields = std::move(fields);
    return route;
}
inline ForwardRoute send_empty(M method, std::string_view path) {
    return request(method, path, BodySource::empty_object);
}
inline ForwardRoute special(ForwardRoute route, SpecialAnswer kind,
                            std::string_view answer_key = {}) {
    route.special = kind;
    route.answer_key = answer_key;
    return route;
}
inline ForwardRoute unless_empty(ForwardRoute route, std::string_view arg,
                                 std::string_view answer) {
    route.empty_arg = arg;
    route.empty_answer = answer;
    return route;
}
inline ForwardRoute held_by_pin_lock(ForwardRoute route) {
    route.held_by_pin_lock = true;
    return route;
}
inline ForwardRoute refuse() {
    ForwardRoute route;
    route.action = ClientAction::refuse;
    return route;
}

}  // namespace route
}  // namespace tillora
