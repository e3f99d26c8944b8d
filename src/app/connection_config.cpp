/*
 * Loads and saves the terminal's connection settings as one JSON file in the app data folder.
 * Loading goes from file text through the UTF-8 check to the strict parser, and any failure on
 * that path yields a fresh default configuration instead of an error. Saving writes the same keys
 * that the parser reads, so a saved file loads back. Nothing is cached here: each load reads the
 * disk again.
 */
#include "app/connection_config.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <set>
#include <sstream>

#include "util/indented_json.h"
#include "util/replace_file.h"
#include "util/trim.h"
#include "util/utf8.h"

namespace tillora {

namespace fs = std::filesystem;

namespace {

// An absent key and an explicit null both succeed and leave `out` untouched; only a present value
// of another type fails.
bool read_optional_text(const ordered_json& object, const char* key, std::optional<std::string>& out) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return true;
    if (!found->is_string()) return false;
    out = found->get<std::string>();
    return true;
}

// Stricter than the optional reader: an absent key or a null fails as well. An empty string
// passes.
bool read_required_text(const ordered_json& object, const char* key, std::string& out) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return false;
    out = found->get<std::string>();
    return true;
}

}  // namespace

fs::path connection_config_path(const fs::path& app_data) { return app_data / "connection-config.json"; }

// The id is taken from the clock in milliseconds, so two calls normally give different ids.
// Nothing is stored here; an id lasts only once the configuration is saved.
ConnectionConfig default_connection_config() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    ConnectionConfig config;
    config.mode = "standalone";
    config.terminal_id = "terminal-" + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    config.terminal_name = get_computer_name();
    return config;
}

std::optional<ConnectionConfig> parse_connection_config(std::string_view text) {
    bool duplicate = false;
    std::set<std::string> top_level_keys;
    ordered_json::parser_callback_t note_keys = [&](int depth, ordered_json::parse_event_t event, ordered_json& parsed) {
        // Keys of the outermost object are reported at depth 1, so repeated keys inside
        // discoveredServers are not noticed. Without this callback the parser would silently
        // accept a key given twice.
        if (event == ordered_json::parse_event_t::key && depth == 1 &&
            !top_level_keys.insert(parsed.get<std::string>()).second) {
            duplicate = true;
        }
        return true;
    };
    const ordered_json value = ordered_json::parse(text, note_keys, /*allow_exceptions=*/false);
    // With exceptions off, malformed text comes back as a discarded value.
    if (value.is_discarded() || duplicate || !value.is_object()) return std::nullopt;

    ConnectionConfig config;
    if (!read_required_text(value, "mode", config.mode) || !read_required_text(value, "terminalId", config.terminal_id) ||
        !read_required_text(value, "terminalName", config.terminal_name) ||
        !read_optional_text(value, "serverUrl", config.server_url) ||
        !read_optional_text(value, "lastConnectedServer", config.last_connected_server)) {
        return std::nullopt;
    }
    // The list may be absent, but a null or any other non-array rejects the whole text. Its
    // elements are not examined.
    if (auto servers = value.find("discoveredServers"); servers != value.end()) {
        if (!servers->is_array()) return std::nullopt;
        config.discovered_servers = *servers;
    }
    return config;
}

ConnectionConfig load_connection_config(const fs::path& app_data) {
    const fs::path path = connection_config_path(app_data);
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return default_connection_config();
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened leaves `in` failed. An empty file gets past this line and is
    // rejected by the parser, with the same default result.
    if (!in || !is_valid_utf8(text.str())) return default_connection_config();
    auto config = parse_connection_config(text.str());
    return config ? std::move(*config) : default_connection_config();
}

std::string connection_config_file_text(const ConnectionConfig& config) {
    auto optional = [](const std::optional<std::string>& text) { return text ? ordered_json(*text) : ordered_json(nullptr); };
    // The ordered type keeps the keys in the order they are assigned here. Unset texts are written
    // as null, which read_optional_text takes back as unset.
    ordered_json file = ordered_json::object();
    file["mode"] = config.mode;
    file["serverUrl"] = optional(config.server_url);
    file["terminalId"] = config.terminal_id;
    file["terminalName"] = config.terminal_name;
    file["lastConnectedServer"] = optional(config.last_connected_server);
    file["discoveredServers"] = config.discovered_servers;
    return write_json_indented(file);
}

void save_connection_config(const fs::path& app_data, const ConnectionConfig& config) {
    replace_file(connection_config_path(app_data), connection_config_file_text(config));
}

json connection_config_to_json(const ConnectionConfig& config) {
    auto optional = [](const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); };
    // The server list passes through text to turn the stored value into a `json` value.
    return json{{"mode", config.mode},
                {"serverUrl", optional(config.server_url)},
                {"terminalId", config.terminal_id},
                {"terminalName", config.terminal_name},
                {"lastConnectedServer", optional(config.last_connected_server)},
                {"discoveredServers", json::parse(write_json(config.discovered_servers))}};
}

// Also nullopt for a client whose serverUrl is unset.
std::optional<std::string> client_mode_server_url(const ConnectionConfig& config) {
    if (config.mode != "client") return std::nullopt;
    return config.server_url;
}

std::string get_computer_name() {
    // The zeroed buffer is one byte longer than the size passed on, so even a cut-off name stays
    // terminated.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "Unknown";
    const std::string_view text(name);
    if (!is_valid_utf8(text)) return "Unknown";
    return std::string(trim_unicode_space(text));
}

}  // namespace tillora
