#pragma once
// The LAN pairing key: one random secret per installation that a client terminal must present
// ("Authorization: Bearer KEY") before the server reads or writes anything for it. It is kept in a
// file of its own, readable by this user only, and survives restarts. Any thread may call these.

#include <filesystem>
#include <string>
#include <string_view>

namespace tillora {

// The key file under the terminal's data folder.
std::filesystem::path pairing_key_path(const std::filesystem::path& data_folder);

// The stored key, or a new one (256 random bits as 64 hexadecimal digits) written 0600 when the
// file is missing or does not hold a key. Throws CommandError with the system's text when the
// file can be neither read nor written.
std::string load_or_create_pairing_key(const std::filesystem::path& key_file);

// Whether an Authorization header value carries exactly this key with the Bearer scheme, whose
// name is matched in any case as HTTP's schemes are. The comparison takes the same time wherever
// the keys differ, so that a peer cannot guess the key one character at a time.
bool authorization_matches(std::string_view header_value, std::string_view key);

// Whether a request head as it arrived (its lines up to the blank line, read ahead of the HTTP
// parser) carries the key in its first Authorization header, read as that parser reads it: the
// name in any case, the value after the colon and its spaces, up to the line's end.
bool head_shows_key(std::string_view head, std::string_view key);

}  // namespace tillora
