#pragma once
// The terminal's own connection settings, kept in connection-config.json in the application data
// folder: its role on the LAN, the server it forwards to in client mode, and how it names itself.
// The file is the source of truth: every operation loads a fresh copy, changes it and saves it
// whole, so a change is seen by the next command. A load that finds the file unchanged (same
// inode, size and modification time) takes the copy parsed before. The file has no lock; of two
// overlapping savers the later wins. Any thread may call these.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/json_writer.h"

namespace tillora {

struct ConnectionConfig {
    std::string mode;  // "standalone", "server" or "client"; only "client" is ever tested for
    std::optional<std::string> server_url;
    std::string terminal_id;
    std::string terminal_name;
    std::optional<std::string> last_connected_server;
    // Kept as read, member order included; nothing in the program fills it.
    ordered_json discovered_servers = ordered_json::array();
    // The server's pairing key, sent with every request of client mode. A secret: written to the
    // file (created 0600) and never answered to a page.
    std::optional<std::string> lan_key;
};

std::filesystem::path connection_config_path(const std::filesystem::path& app_data);

// Mode "standalone", no server, terminal id "terminal-<Unix milliseconds>", the computer's name.
ConnectionConfig default_connection_config();

// The record in a file's text, or nothing when the text is not exactly one JSON object with the
// three required texts, a key given twice, or a known key of the wrong type. A leading UTF-8
// byte-order mark is skipped; nesting beyond the reader's limit is not JSON.
std::optional<ConnectionConfig> parse_connection_config(std::string_view text);

// Never fails: a missing, unreadable or invalid file gives fresh defaults, which are not saved.
ConnectionConfig load_connection_config(const std::filesystem::path& app_data);

// The file's text: the six keys in declaration order, then `lanKey` when there is one, indented
// by two spaces.
std::string connection_config_file_text(const ConnectionConfig& config);

// Replaces the file whole (creating the folder chain), so a crash mid-write leaves the previous
// settings in place. Throws CommandError with the system's description.
void save_connection_config(const std::filesystem::path& app_data, const ConnectionConfig& config);

// The answer form: all six keys, absent texts as null, and `paired` (whether a key is stored)
// in place of the key.
json connection_config_to_json(const ConnectionConfig& config);

// The server URL of the stored settings, without building defaults when there is no usable file.
std::optional<std::string> stored_client_server_url(const std::filesystem::path& app_data);

// The stored pairing key, without building defaults when there is no usable file.
std::optional<std::string> stored_lan_key(const std::filesystem::path& app_data);

// The server URL to forward to: present only when the mode is exactly "client" and a server URL
// is stored.
std::optional<std::string> client_mode_server_url(const ConnectionConfig& config);

// The host name, trimmed of white space; "Unknown" when it cannot be read or is not UTF-8.
std::string get_computer_name();

}  // namespace tillora
