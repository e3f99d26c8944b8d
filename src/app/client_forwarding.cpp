/*
 * Carries a command to a server over HTTP and turns the server's reply into the command's own
 * answer. `client_route` decides whether a route applies and hands back the server URL.
 * `forward_command` then settles refusals and empty arguments without any request, gives the two
 * PIN cases to their own functions, and for the others builds path and body, sends them and
 * reshapes the reply by the route's `special`. No state is kept here between calls: route,
 * arguments and client come from the caller.
 */
#include "app/client_forwarding.h"

#include <fmt/format.h>

#include "services/pins/pin_throttle.h"
#include "services/pins/pin_user_rules.h"
#include "services/terminal/connection_config.h"
#include "util/command_error.h"
#include "util/percent_encode.h"
#include "util/pin_hash.h"

namespace tillora {
namespace {

// An argument as it goes into a path segment or query value: integers in decimal, texts
// percent-encoded; nothing when absent.
std::optional<std::string> url_component(const Arguments& args, std::string_view key) {
    // A value that is neither an integer nor text gives nothing. `forward_path` reads that as "no
    // path" inside a placeholder but as an empty value in the query.
    const json& value = args.value(key);
    if (auto number = json_to_int64(value)) return std::to_string(*number);
    if (value.is_string()) return percent_encode(value.get_ref<const std::string&>());
    return std::nullopt;
}

json field_value(const json& value, FieldValue kind) {
    // The PIN goes into the body as its hash. `get_ref` throws on anything but a string, and
    // `forward_body` has already sorted out null before calling.
    if (kind == FieldValue::pin_hash) return hash_pin(value.get_ref<const std::string&>());
    return value;
}

// The record's field by name, or by position when it came as an array in field order.
json record_field(const json& record, const std::vector<BodyField>& fields, size_t index) {
    if (record.is_object()) {
        // A member the record lacks becomes null, so its key is still sent.
        auto found = record.find(fields[index].arg);
        return found == record.end() ? json(nullptr) : *found;
    }
    // The index is the field's place in the route's list, so reordering that list changes which
    // element lands under which key. For an array of three, index 3 gives null.
    if (record.is_array() && index < record.size()) return record[index];
    return nullptr;
}

// PIN failures are returned as ordinary answers with `success` false, not thrown.
json invalid_pin() { return json{{"success", false}, {"error", "Invalid PIN"}}; }
json incorrect_current_pin() {
    return json{{"success", false}, {"error", "Current PIN is incorrect"}};
}

// The permission names of a server user: texts as they are, permission rows by their
// `permission` unless `allowed` is 0.
json permission_names(const json& permissions) {
    json names = json::array();
    if (!permissions.is_array()) return names;
    for (const json& entry : permissions) {
        if (entry.is_string()) {
            names.push_back(entry);
        } else if (entry.is_object()) {
            auto name = entry.find("permission");
            auto allowed = entry.find("allowed");
            if (name == entry.end() || !name->is_string()) continue;
            // A row without `allowed` counts as granted, and so does one whose value can't be read
            // as an integer, because an empty optional never equals 0.
            if (allowed != entry.end() && json_to_int64(*allowed) == 0) continue;
            names.push_back(*name);
        }
    }
    return names;
}

// Picks four members, so other members of the server's user object are not passed on. A missing id
// or name becomes null.
json verified_user(const json& user) {
    auto member = [&](const char* key) {
        auto found = user.find(key);
        return found == user.end() ? json(nullptr) : *found;
    };
    // Only a JSON boolean true makes an admin; a numeric 1 gives false.
    const json is_admin = member("is_admin");
    return json{{"id", member("id")},
                {"name", member("name")},
                {"isAdmin", is_admin.is_boolean() && is_admin.get<bool>()},
                {"permissions", permission_names(member("permissions"))}};
}

// The answer's `user` object, or nothing.
std::optional<json> user_of(const json& answer) {
    if (!answer.is_object()) return std::nullopt;
    auto user = answer.find("user");
    if (user == answer.end() || !user->is_object()) return std::nullopt;
    return *user;
}

// Gives the reasons a caller must tell apart (not paired, locked) their own answers; the remaining
// request errors, and a reply without a `user` object, read as a wrong PIN.
json pin_verify(const ForwardRoute& route, const Arguments& args, const ApiClient& client) {
    json answer;
    try {
        answer = client.post(route.path, forward_body(route, args));
    } catch (const ServerRefusal& refusal) {
        // The server let nobody in: no PIN is wrong, the terminal lacks the key.
        if (refusal.needs_pairing_key())
            return json{{"success", false}, {"error", refusal.what()}, {"notPaired", true}};
        // The server's wrong-PIN lock: its text says how long to wait.
        if (refusal.status() == PinThrottle::k_locked_status)
            return pin_lock_refusal(refusal.what());
        return invalid_pin();
    } catch (const CommandError&) {
        // An unreachable server reads like a wrong PIN; the lock screen offers nothing else.
        return invalid_pin();
    }
    auto user = user_of(answer);
    if (!user) return invalid_pin();
    return json{{"success", true}, {"user", verified_user(*user)}};
}

// Works in two requests: the first must bring back a user, the second sends the new hash for that
// user's id. Only the first is inside the try, so an error from the second reaches the caller.
json pin_change(const ForwardRoute& route, const Arguments& args, const ApiClient& client) {
    std::optional<json> user;
    try {
        user = user_of(client.post(route.path, forward_body(route, args)));
    } catch (const CommandError&) {
    }
    if (!user) return incorrect_current_pin();
    auto id_field = user->find("id");
    const std::int64_t id = id_field == user->end() ? 0 : json_to_int64(*id_field).value_or(0);
    // The user found must be the one the caller meant: with pinId 7 and a returned id of 4, the
    // change is refused before the second request. Without pinId this check is skipped.
    if (auto pin_id = args.opt_integer("pinId"); pin_id && *pin_id != id)
        return incorrect_current_pin();
    return client.post(fmt::format("/api/pins/{}/change-pin", id),
                       json{{"pinHash", hash_pin(args.text("newPin"))}});
}

json with_permission_names(json answer) {
    // An answer without `permissions` passes through unchanged instead of gaining an empty list.
    if (answer.is_object() && answer.contains("permissions")) {
        answer["permissions"] = permission_names(answer["permissions"]);
    }
    return answer;
}

// Returns null for a missing key as well as for an answer that is no object, so callers need only
// check the value's type.
json answer_key(const json& answer, std::string_view key) {
    if (!answer.is_object()) return nullptr;
    auto found = answer.find(key);
    return found == answer.end() ? json(nullptr) : *found;
}

}  // namespace

const ForwardRoute* client_route(std::string_view command, const std::filesystem::path& app_data,
                                 std::optional<std::string>& server_url) {
    const ForwardRoute* route = find_forward_route(command);
    // Looked up before the settings, so a command without a usable route never reads them and
    // leaves `server_url` untouched.
    if (!route || route->special == SpecialAnswer::report_data) return nullptr;
    server_url = stored_client_server_url(app_data);
    return server_url ? route : nullptr;
}

std::optional<std::string> forward_path(const ForwardRoute& route, const Arguments& args) {
    std::string path;
    // Each pass copies the text before a placeholder, then its value, and drops both from `rest`.
    // With id 12, "/a/{id}/b" adds "/a/" and "12", and the next pass copies "/b".
    std::string_view rest = route.path;
    while (!rest.empty()) {
        const size_t open = rest.find('{');
        if (open == std::string_view::npos) {
            path += rest;
            break;
        }
        const size_t close = rest.find('}', open);
        path += rest.substr(0, open);
        auto component = url_component(args, rest.substr(open + 1, close - open - 1));
        if (!component) return std::nullopt;
        path += *component;
        rest.remove_prefix(close + 1);
    }
    char separator = '?';
    for (const QueryParam& param : route.query) {
        path += separator;
        separator = '&';
        path += param.key;
        path += '=';
        // An absent argument keeps its key with an empty value, as in "?from=&to=5".
        path += url_component(args, param.arg).value_or("");
    }
    return path;
}

json forward_body(const ForwardRoute& route, const Arguments& args) {
    switch (route.body) {
        case BodySource::none:
            return nullptr;
        case BodySource::empty_object:
            return json::object();
        case BodySource::argument:
            return args.value(route.body_arg);
        case BodySource::fields: {
            json body = json::object();
            for (const BodyField& field : route.fields) {
                const json& value = args.value(field.arg);
                // Leaving a key out and sending it as null are different messages to the server;
                // only fields marked `omit_when_absent` are left out.
                if (value.is_null() && field.value == FieldValue::omit_when_absent) continue;
                body[std::string(field.key)] =
                    value.is_null() ? json(nullptr) : field_value(value, field.value);
            }
            return body;
        }
        case BodySource::record_fields: {
            const json& record = args.value(route.body_arg);
            json body = json::object();
            for (size_t i = 0; i < route.fields.size(); ++i) {
                // Each listed key is written, with null where the record has no value. The field's
                // `value` kind isn't consulted here, so no hashing or omitting takes place.
                body[std::string(route.fields[i].key)] = record_field(record, route.fields, i);
            }
            return body;
        }
    }
    return nullptr;
}

json forward_command(const ForwardRoute& route, const Arguments& args, const ApiClient& client) {
    if (route.action == ClientAction::refuse)
        throw CommandError(std::string(k_not_on_client_terminal));
    // An empty text is answered with the route's stored JSON, without contacting the server.
    if (!route.empty_arg.empty() && args.text(route.empty_arg).empty())
        return json::parse(route.empty_answer);
    // The PIN cases come before the path is built because they send their own requests.
    switch (route.special) {
        case SpecialAnswer::pin_verify:
            return pin_verify(route, args, client);
        case SpecialAnswer::pin_change:
            return pin_change(route, args, client);
        default:
            break;
    }
    const std::optional<std::string> path = forward_path(route, args);
    // Only the picture of a product has an optional path argument; without it there is nothing
    // to ask for.
    if (!path) return nullptr;
    // Kept apart from the body itself, since `none` also yields JSON null: an `argument` body that
    // is null is still sent, while `none` passes no body.
    const bool has_body = route.body != BodySource::none;
    const json body = forward_body(route, args);

    // This case has its own request because a failure here must become null, while the request
    // below lets its errors through.
    if (route.special == SpecialAnswer::text_key_or_null) {
        try {
            const json value = answer_key(
                client.request(route.method, *path, has_body ? &body : nullptr), route.answer_key);
            return value.is_string() ? value : json(nullptr);
        } catch (const CommandError&) {
            return nullptr;
        }
    }
    json answer = client.request(route.method, *path, has_body ? &body : nullptr);
    switch (route.special) {
        case SpecialAnswer::boolean_key: {
            const json value = answer_key(answer, route.answer_key);
            // A missing key or a value of another type counts as false; the integer case below
            // falls back to 0 in the same way.
            return value.is_boolean() && value.get<bool>();
        }
        case SpecialAnswer::integer_key:
            return json_to_int64(answer_key(answer, route.answer_key)).value_or(0);
        case SpecialAnswer::permission_names:
            return with_permission_names(std::move(answer));
        default:
            return answer;
    }
}

}  // namespace tillora
