/*
 * Reads, caches and writes the terminal's connection settings, a small JSON file in the
 * application data folder. Lookups go through stored_connection_config, which compares the file's
 * stamp with a cached entry and parses the text only when it has changed. Saving replaces the file
 * and the cache entry under the same mutex that lookups hold while they read. A missing or
 * unusable file is no error: loading then falls back to defaults, and the narrower lookups return
 * nothing.
 */
#include "services/terminal/connection_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "util/indented_json.h"
#include "util/replace_file.h"
#include "util/mutex.h"
#include "util/trim.h"
#include "util/untrusted_json.h"
#include "util/utf8.h"

namespace tillora {

namespace fs = std::filesystem;

namespace {

// False means only that the key holds something other than text. A missing key or null is accepted
// and leaves `out` as it was.
bool read_optional_text(const ordered_json& object, const char* key,
                        std::optional<std::string>& out) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return true;
    if (!found->is_string()) return false;
    out = found->get<std::string>();
    return true;
}

// Stricter than the optional reader: a missing key or null fails too, and with it the whole file.
bool read_required_text(const ordered_json& object, const char* key, std::string& out) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return false;
    out = found->get<std::string>();
    return true;
}

}  // namespace

fs::path connection_config_path(const fs::path& app_data) {
    return app_data / "connection-config.json";
}

// The id comes from the clock in milliseconds, so a later call gives a different one. Nothing is
// stored here; the id lasts only if the caller saves the settings.
ConnectionConfig default_connection_config() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    ConnectionConfig config;
    config.mode = "standalone";
    config.terminal_id =
        "terminal-" +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    config.terminal_name = get_computer_name();
    return config;
}

// Gives settings only when the whole text is acceptable; one key of the wrong type rejects
// everything, so no half-read settings come out. The mode may be any text, and
// client_mode_server_url treats whatever is not "client" as not being a client.
std::optional<ConnectionConfig> parse_connection_config(std::string_view text) {
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is not part of the
    // JSON.
    constexpr std::string_view k_bom = "\xEF\xBB\xBF";
    if (text.starts_with(k_bom)) text.remove_prefix(k_bom.size());
    std::vector<std::string> repeated;
    ordered_json value;
    try {
        value = parse_untrusted_ordered_json(text, &repeated);
    } catch (const UntrustedJsonError&) {
        return std::nullopt;
    }
    for (const std::string& pointer : repeated) {
        // A repeated key at the top level leaves its setting ambiguous and rejects the file. The
        // second slash tells the levels apart: "/mode" has none and is refused, while
        // "/discoveredServers/0/name" has one and is let through.
        if (pointer.find('/', 1) == std::string::npos) return std::nullopt;
    }
    if (!value.is_object()) return std::nullopt;

    ConnectionConfig config;
    if (!read_required_text(value, "mode", config.mode) ||
        !read_required_text(value, "terminalId", config.terminal_id) ||
        !read_required_text(value, "terminalName", config.terminal_name) ||
        !read_optional_text(value, "serverUrl", config.server_url) ||
        !read_optional_text(value, "lastConnectedServer", config.last_connected_server) ||
        !read_optional_text(value, "lanKey", config.lan_key)) {
        return std::nullopt;
    }
    // The list may be missing, but when the key is there it must be an array; unlike the optional
    // texts, null is refused.
    if (auto servers = value.find("discoveredServers"); servers != value.end()) {
        if (!servers->is_array()) return std::nullopt;
        config.discovered_servers = *servers;
    }
    return config;
}

namespace {

// What the file held when it was last read or written, so that an unchanged file is not parsed
// again: a change of any of these means a new file.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// Nothing for a path that is missing or is not a regular file, so a directory of that name counts
// as no settings.
std::optional<FileStamp> stamp_of(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size,
                     std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// File times advance in coarse steps (up to seconds on some file systems), so a file changed
// within the last steps may have changed again without a new stamp; its text is compared instead.
bool recently_modified(const FileStamp& stamp) {
    constexpr std::int64_t k_window_ns = 2'000'000'000;
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // A file time ahead of the clock gives a negative difference and so counts as recent, which
    // means its text is compared as well.
    return now - stamp.modified_ns < k_window_ns;
}

struct CachedFile {
    FileStamp stamp;
    std::string text;
    // Shared, so that a look at the mode copies no settings; null when the file is not usable.
    std::shared_ptr<const ConnectionConfig> config;
};

Mutex g_cache_mutex;
// Keyed by the full path, so different data folders keep separate entries.
std::map<fs::path, CachedFile> g_cache TILLORA_GUARDED_BY(g_cache_mutex);

std::optional<std::string> read_config_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Checks the file stream and not the string stream: a file that cannot be opened fails here,
    // while an empty one passes as "" and is turned down later by the parser.
    if (!in) return std::nullopt;
    return text.str();
}

std::shared_ptr<const ConnectionConfig> config_of_text(const std::string& text) {
    if (!is_valid_utf8(text)) return nullptr;
    std::optional<ConnectionConfig> config = parse_connection_config(text);
    return config ? std::make_shared<const ConnectionConfig>(std::move(*config)) : nullptr;
}

// The stored settings, or null when there is no usable file.
std::shared_ptr<const ConnectionConfig> stored_connection_config(const fs::path& app_data) {
    const fs::path path = connection_config_path(app_data);
    // Taken before the text is read. If the file is replaced in between, the new text is cached
    // under the old stamp, and the next look sees a different stamp and reads again.
    const std::optional<FileStamp> stamp = stamp_of(path);
    if (!stamp) return nullptr;
    const bool recent = recently_modified(*stamp);
    MutexLock lock(g_cache_mutex);
    auto found = g_cache.find(path);
    const bool same_stamp = found != g_cache.end() && found->second.stamp == *stamp;
    // May return null: an unusable file is remembered as such and is not parsed again until it
    // changes.
    if (same_stamp && !recent) return found->second.config;
    const std::optional<std::string> text = read_config_text(path);
    if (!text) return nullptr;
    // The stamp is too fresh to rely on, but the text is the same, so the earlier result stands
    // and parsing is saved.
    if (same_stamp && found->second.text == *text) return found->second.config;
    std::shared_ptr<const ConnectionConfig> config = config_of_text(*text);
    g_cache[path] = CachedFile{*stamp, *text, config};
    return config;
}

}  // namespace

// Returns a copy, so a caller can change its settings without touching the cached ones that others
// share.
ConnectionConfig load_connection_config(const fs::path& app_data) {
    const std::shared_ptr<const ConnectionConfig> config = stored_connection_config(app_data);
    return config ? *config : default_connection_config();
}

std::optional<std::string> stored_client_server_url(const fs::path& app_data) {
    const std::shared_ptr<const ConnectionConfig> config = stored_connection_config(app_data);
    return config ? client_mode_server_url(*config) : std::nullopt;
}

std::optional<std::string> stored_lan_key(const fs::path& app_data) {
    const std::shared_ptr<const ConnectionConfig> config = stored_connection_config(app_data);
    return config ? config->lan_key : std::nullopt;
}

// An absent server address is written as null, while an absent LAN key is left out altogether;
// parse_connection_config reads both as not set.
std::string connection_config_file_text(const ConnectionConfig& config) {
    auto optional = [](const std::optional<std::string>& text) {
        return text ? ordered_json(*text) : ordered_json(nullptr);
    };
    ordered_json file = ordered_json::object();
    file["mode"] = config.mode;
    file["serverUrl"] = optional(config.server_url);
    file["terminalId"] = config.terminal_id;
    file["terminalName"] = config.terminal_name;
    file["lastConnectedServer"] = optional(config.last_connected_server);
    file["discoveredServers"] = config.discovered_servers;
    if (config.lan_key) file["lanKey"] = *config.lan_key;
    return write_json_indented(file);
}

void save_connection_config(const fs::path& app_data, const ConnectionConfig& config) {
    const fs::path path = connection_config_path(app_data);
    const std::string text = connection_config_file_text(config);
    // Held over both the replacement and the new stamp, so that no lookup in this process can put
    // an entry in the cache between the two steps.
    MutexLock lock(g_cache_mutex);
    replace_file(path, text);
    if (std::optional<FileStamp> stamp = stamp_of(path)) {
        g_cache[path] = CachedFile{*stamp, text, std::make_shared<const ConnectionConfig>(config)};
    } else {
        // Without a stamp a later change could not be noticed, so the entry is dropped and the
        // next lookup starts from the file.
        g_cache.erase(path);
    }
}

// The form for showing the settings: the LAN key itself is not included, only whether there is
// one, as "paired". The discovered servers pass through text because they are held as ordered
// JSON, a different type from the result.
json connection_config_to_json(const ConnectionConfig& config) {
    auto optional = [](const std::optional<std::string>& text) {
        return text ? json(*text) : json(nullptr);
    };
    return json{{"mode", config.mode},
                {"serverUrl", optional(config.server_url)},
                {"terminalId", config.terminal_id},
                {"terminalName", config.terminal_name},
                {"lastConnectedServer", optional(config.last_connected_server)},
                {"discoveredServers", json::parse(write_json(config.discovered_servers))},
                {"paired", config.lan_key.has_value()}};
}

// Also empty in client mode when no server address has been set.
std::optional<std::string> client_mode_server_url(const ConnectionConfig& config) {
    if (config.mode != "client") return std::nullopt;
    return config.server_url;
}

std::string get_computer_name() {
    // One byte more than gethostname may fill, and zeroed, so the name is terminated even if it is
    // cut short.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "Unknown";
    const std::string_view text(name);
    if (!is_valid_utf8(text)) return "Unknown";
    return std::string(trim_unicode_space(text));
}

}  // namespace tillora
