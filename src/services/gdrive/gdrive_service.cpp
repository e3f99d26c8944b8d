#include "services/gdrive/gdrive_service.h"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

#include "util/command_error.h"
#include "util/indented_json.h"
#include "util/json_describe.h"
#include "util/private_files.h"
#include "util/replace_file.h"
#include "util/untrusted_json.h"
#include "util/utf8.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view k_utf8_bom = "\xEF\xBB\xBF";
constexpr std::string_view k_expected = "struct OAuthToken";

// The token's fields in the order of token.json and of the array form.
constexpr std::array<std::string_view, 6> k_token_fields{
    "access_token", "refresh_token", "token_type", "expires_in", "scope", "expiry_date",
};

// The whole file as UTF-8 text, or nothing when it is missing, unreadable or not UTF-8.
std::optional<std::string> read_utf8_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !is_valid_utf8(text)) return std::nullopt;
    return text;
}

// nlohmann's parser skips a leading byte-order mark; a JSON text may not start with one, so it is
// refused before the parser sees it. Outside that the parser's rules are the ones wanted: only
// space, tab, CR and LF around the value, nothing after it, and no comments.
bool starts_with_bom(std::string_view text) {
    return text.substr(0, k_utf8_bom.size()) == k_utf8_bom;
}

// A string found where it does not belong is named without its content: it may be a token.
std::string describe(const json& value) {
    return value.is_string() ? "string" : describe_json_value(value);
}

[[noreturn]] void fail_type(const json& value, std::string_view expected) {
    throw CommandError(fmt::format("invalid type: {}, expected {}", describe(value), expected));
}

std::string required_text(const json& value) {
    if (!value.is_string()) fail_type(value, "a string");
    return value.get<std::string>();
}

std::optional<std::string> optional_text(const json& value) {
    if (value.is_null()) return std::nullopt;
    return required_text(value);
}

// Whole numbers within the signed 64-bit range only: a number with a fraction or an exponent, or
// one beyond that range, fails.
std::optional<std::int64_t> optional_integer(const json& value) {
    if (value.is_null()) return std::nullopt;
    if (const auto number = json_to_int64(value)) return number;
    if (value.is_number_unsigned()) {
        throw CommandError(
            fmt::format("invalid value: {}, expected i64", describe_json_value(value)));
    }
    fail_type(value, "i64");
}

// Fills the field at `index` of the field order from `value`.
void read_field(OAuthToken& token, size_t index, const json& value) {
    switch (index) {
        case 0:
            token.access_token = required_text(value);
            break;
        case 1:
            token.refresh_token = optional_text(value);
            break;
        case 2:
            token.token_type = optional_text(value);
            break;
        case 3:
            token.expires_in = optional_integer(value);
            break;
        case 4:
            token.scope = optional_text(value);
            break;
        case 5:
            token.expiry_date = optional_integer(value);
            break;
    }
}

std::optional<size_t> field_index(std::string_view key) {
    for (size_t i = 0; i < k_token_fields.size(); ++i) {
        if (k_token_fields[i] == key) return i;
    }
    return std::nullopt;
}

OAuthToken token_from_object(const json& object) {
    OAuthToken token;
    bool has_access_token = false;
    for (const auto& [key, value] : object.items()) {
        const auto index = field_index(key);
        if (!index) continue;
        read_field(token, *index, value);
        if (*index == 0) has_access_token = true;
    }
    if (!has_access_token) throw CommandError("missing field `access_token`");
    return token;
}

OAuthToken token_from_array(const json& array) {
    if (array.size() != k_token_fields.size()) {
        throw CommandError(fmt::format("invalid length {}, expected {} with 6 elements",
                                       array.size(), k_expected));
    }
    OAuthToken token;
    for (size_t i = 0; i < k_token_fields.size(); ++i) read_field(token, i, array[i]);
    return token;
}

void load_client(GdriveService& service) TILLORA_REQUIRES(service.mutex) {
    const auto text = read_utf8_file(service.credentials_dir / "client_secrets.json");
    if (!text || starts_with_bom(*text)) return;
    // A key that occurs twice keeps its last value, which is what the parser's objects do.
    json file;
    try {
        file = parse_untrusted_json(*text);
    } catch (const UntrustedJsonError&) {
        return;
    }
    if (!file.is_object()) return;
    // A present "installed" member is used even when it is unusable; "web" is only the fallback
    // for a file without it.
    const auto member = file.contains("installed") ? file.find("installed") : file.find("web");
    if (member == file.end() || !member->is_object()) return;
    const auto id = member->find("client_id");
    const auto secret = member->find("client_secret");
    if (id == member->end() || secret == member->end() || !id->is_string() ||
        !secret->is_string()) {
        return;
    }
    service.oauth_client = OAuthClient{id->get<std::string>(), secret->get<std::string>()};
}

void load_token(GdriveService& service) TILLORA_REQUIRES(service.mutex) {
    const auto text = read_utf8_file(service.credentials_dir / "token.json");
    if (!text) return;
    try {
        service.token = oauth_token_from_json(*text);
    } catch (const CommandError&) {
        // A bad token file leaves the token held before, or none.
    }
}

}  // namespace

void write_credential_file(const fs::path& credentials_dir, std::string_view name,
                           std::string_view bytes) {
    make_private_folder(credentials_dir);
    // The temporary file of replace_file is made 0600 by mkstemp and renamed into place.
    replace_file(credentials_dir / name, bytes);
}

std::string token_file_text(const OAuthToken& token) {
    ordered_json file = ordered_json::object();
    file["access_token"] = token.access_token;
    if (token.refresh_token) file["refresh_token"] = *token.refresh_token;
    if (token.token_type) file["token_type"] = *token.token_type;
    if (token.expires_in) file["expires_in"] = *token.expires_in;
    if (token.scope) file["scope"] = *token.scope;
    if (token.expiry_date) file["expiry_date"] = *token.expiry_date;
    return write_json_indented(file);
}

void save_token(GdriveService& service, const OAuthToken& token) {
    write_credential_file(service.credentials_dir, "token.json", token_file_text(token));
}

void clear_token(GdriveService& service) {
    std::error_code ignored;
    fs::remove(service.credentials_dir / "token.json", ignored);
    service.token.reset();
}

OAuthToken oauth_token_from_json(std::string_view text) {
    if (starts_with_bom(text)) throw CommandError("expected value at line 1 column 1");
    // The parser keeps the last of two equal keys; a token field named twice must fail instead.
    std::vector<std::string> repeated;
    json value;
    try {
        value = parse_untrusted_json(text, &repeated);
    } catch (const UntrustedJsonError&) {
        throw CommandError("the token is not a JSON text");
    }
    for (const std::string& pointer : repeated) {
        if (pointer.find('/', 1) != std::string::npos) continue;
        if (const auto index = field_index(std::string_view(pointer).substr(1))) {
            throw CommandError(fmt::format("duplicate field `{}`", k_token_fields[*index]));
        }
    }
    if (value.is_object()) return token_from_object(value);
    if (value.is_array()) return token_from_array(value);
    fail_type(value, k_expected);
}

void load_gdrive_service(GdriveService& service) {
    load_client(service);
    load_token(service);
}

}  // namespace tillora
