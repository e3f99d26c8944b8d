/*
 * Turns one report into a chain of blocking Drive requests, each needing what the one before
 * returned. The date, the name and the file's bytes are settled locally first, so a bad report
 * fails before Drive is touched. Then three folders are found or made from the top down, each id
 * serving as the parent of the next, and the last one is searched for a file of the same name. A
 * usable match gets new content under its old id; otherwise a new file is created. Failures leave
 * as CommandError, and folders made by then stay in Drive.
 */
#include "services/gdrive/drive_upload.h"

#include <fmt/format.h>

#include <cerrno>
#include <system_error>

#include "services/gdrive/google_http.h"
#include "services/gdrive/report_date_folders.h"
#include "util/command_error.h"
#include "util/confined_path.h"
#include "util/percent_encode.h"
#include "util/read_file.h"
#include "util/untrusted_json.h"
#include "util/utf8.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view k_folder_type = "application/vnd.google-apps.folder";
// Used both in the Content-Type header and in the body's delimiter lines; the two must agree or
// the server cannot split the parts.
constexpr std::string_view k_boundary = "tillora_upload_boundary";

// The error text leaves out the body that failed to parse.
json read_json_answer(const GoogleAnswer& answer) {
    try {
        return parse_untrusted_json(answer.body);
    } catch (const UntrustedJsonError&) {
        throw CommandError("error decoding response body");
    }
}

// Content type and body stay unset, so a search goes out without either; callers that send
// something fill them in afterwards.
GoogleRequest drive_request(HttpMethod method, std::string url, const std::string& access_token) {
    GoogleRequest request;
    request.method = method;
    request.url = std::move(url);
    request.bearer = access_token;
    return request;
}

// The match is case-sensitive: "a.pdf" gives application/pdf, while "a.PDF" falls through to the
// generic type.
std::string mime_type_of(const std::string& name) {
    if (name.size() >= 5 && name.ends_with(".xlsx"))
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (name.size() >= 4 && name.ends_with(".pdf")) return "application/pdf";
    return "application/octet-stream";
}

// The last component after either slash; empty when the path ends in one.
std::string file_name_of(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Nothing when the item is not an object or its id is missing or not a string. A search result
// without an id leads its caller on to creating, whereas a creation answer without one is an
// error.
std::optional<std::string> text_id(const json& item) {
    if (!item.is_object()) return std::nullopt;
    const auto id = item.find("id");
    if (id == item.end() || !id->is_string()) return std::nullopt;
    return id->get<std::string>();
}

// Two parts: the JSON metadata, then the file's bytes as they are. The line break before each
// later delimiter belongs to the delimiter and not to the content, so the stored file gains no
// extra bytes. The last delimiter ends in "--", which marks the end of the body.
std::string multipart_body(const std::string& name, const std::string& folder_id,
                           const std::string& mime_type, const std::string& bytes) {
    ordered_json metadata = ordered_json::object();
    metadata["name"] = name;
    metadata["parents"] = ordered_json::array({folder_id});
    std::string body;
    body +=
        fmt::format("--{}\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n", k_boundary);
    body += write_json(metadata);
    body += fmt::format("\r\n--{}\r\nContent-Type: {}\r\n\r\n", k_boundary, mime_type);
    body += bytes;
    body += fmt::format("\r\n--{}--\r\n", k_boundary);
    return body;
}

}  // namespace

std::string drive_query_literal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // O'Brien becomes O\'Brien. The backslash needs the same care: a name ending in one would
        // otherwise escape the quote that closes the literal.
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out;
}

std::vector<json> find_drive_folder(const GoogleEndpoints& endpoints,
                                    const std::string& access_token, const std::string& query) {
    // Two encodings apply in turn: callers have already escaped the names inside the query, and
    // encode_form then makes the whole query fit for a URL.
    const std::string url =
        endpoints.api + "/drive/v3/files?" +
        encode_form({{"q", query}, {"fields", "files(id, name)"}, {"spaces", "drive"}});
    const GoogleAnswer answer =
        send_google_request(drive_request(HttpMethod::get, url, access_token), endpoints);
    if (!answer.ok()) throw CommandError(fmt::format("Drive API error: {}", answer.body));
    const json list = read_json_answer(answer);
    std::vector<json> items;
    // An answer without a "files" array gives an empty list, the same as a search that matched
    // nothing.
    if (list.is_object()) {
        const auto files = list.find("files");
        if (files != list.end() && files->is_array()) items.assign(files->begin(), files->end());
    }
    return items;
}

std::string get_or_create_drive_folder(const GoogleEndpoints& endpoints,
                                       const std::string& access_token, const std::string& name,
                                       const std::string& parent) {
    // "root" is Drive's alias for the top folder of the user's Drive, so an empty parent searches
    // there and not everywhere.
    const std::string within = parent.empty() ? "root" : drive_query_literal(parent);
    const std::string query =
        fmt::format("name='{}' and mimeType='{}' and '{}' in parents and trashed=false",
                    drive_query_literal(name), k_folder_type, within);
    const std::vector<json> found = find_drive_folder(endpoints, access_token, query);
    // Drive allows several folders of one name in the same place; the first one listed is taken.
    // If it carries no usable id, a new folder is made.
    if (!found.empty()) {
        if (auto id = text_id(found.front())) return *id;
    }
    ordered_json metadata = ordered_json::object();
    metadata["mimeType"] = k_folder_type;
    metadata["name"] = name;
    // Without "parents" Drive puts the folder in the root, the same place the search above looked
    // in for an empty parent.
    if (!parent.empty()) metadata["parents"] = ordered_json::array({parent});
    GoogleRequest request =
        drive_request(HttpMethod::post, endpoints.api + "/drive/v3/files?fields=id", access_token);
    request.content_type = "application/json";
    request.body = write_json(metadata);
    const GoogleAnswer answer = send_google_request(request, endpoints);
    if (!answer.ok()) throw CommandError(fmt::format("Failed to create folder: {}", answer.body));
    if (auto id = text_id(read_json_answer(answer))) return *id;
    throw CommandError("No folder ID returned");
}

json upload_report_file(const GoogleEndpoints& endpoints, const std::string& access_token,
                        const fs::path& reports_folder, const std::string& file_path,
                        const std::string& report_date) {
    // The year and month folder names come from the date, so one that gives none ends the upload
    // here.
    const auto folders = report_date_folders(report_date);
    if (!folders) throw CommandError(fmt::format("Invalid date: {}", report_date));
    const std::string name = file_name_of(file_path);
    // The name is empty when the path ends in a slash. It must be UTF-8 because it goes into both
    // a search query and a JSON text.
    if (name.empty() || !is_valid_utf8(name)) throw CommandError("Invalid file path");
    // A stored path that leads out of the reports folder is never sent anywhere.
    const auto inside = regular_file_under_folder(reports_folder, fs::path(file_path));
    // Every refused path gets the same "no such file" text, whether the file is missing or lies
    // elsewhere.
    if (!inside) {
        throw CommandError(
            fmt::format("Failed to read file: {}", std::generic_category().message(ENOENT)));
    }
    // The bytes come from the path the check returned, while the name in Drive comes from
    // file_path as given. Reading before the first request means an unreadable file leaves no
    // empty folders behind.
    const std::string bytes = read_whole_file(*inside);
    const std::string mime_type = mime_type_of(name);

    const std::string top =
        get_or_create_drive_folder(endpoints, access_token, "Business Reports", "");
    const std::string year =
        get_or_create_drive_folder(endpoints, access_token, folders->year, top);
    const std::string month =
        get_or_create_drive_folder(endpoints, access_token, folders->month, year);

    // A copy in the trash does not count as existing, so it stays there and a new file is created.
    const std::vector<json> existing =
        find_drive_folder(endpoints, access_token,
                          fmt::format("name='{}' and '{}' in parents and trashed=false",
                                      drive_query_literal(name), drive_query_literal(month)));
    if (!existing.empty()) {
        if (auto id = text_id(existing.front())) {
            // With uploadType=media the body is the content alone, so the file keeps its name,
            // folder and id, and links to it go on working. The id is encoded because it becomes a
            // segment of the path.
            GoogleRequest request = drive_request(HttpMethod::patch,
                                                  endpoints.api + "/upload/drive/v3/files/" +
                                                      percent_encode(*id) + "?uploadType=media",
                                                  access_token);
            request.content_type = mime_type;
            request.body = bytes;
            const GoogleAnswer answer = send_google_request(request, endpoints);
            if (!answer.ok())
                throw CommandError(fmt::format("Failed to update file: {}", answer.body));
            // The answer's body is not read, since the id is already known from the search.
            return json{{"fileId", *id}, {"success", true}, {"updated", true}};
        }
    }
    // A multipart upload carries name, folder and content in one request, so no nameless or empty
    // file exists in between. fields=id limits the answer to the one value read below.
    GoogleRequest request = drive_request(
        HttpMethod::post, endpoints.api + "/upload/drive/v3/files?uploadType=multipart&fields=id",
        access_token);
    request.content_type = fmt::format("multipart/related; boundary={}", k_boundary);
    request.body = multipart_body(name, month, mime_type, bytes);
    const GoogleAnswer answer = send_google_request(request, endpoints);
    if (!answer.ok()) throw CommandError(fmt::format("Failed to upload file: {}", answer.body));
    if (auto id = text_id(read_json_answer(answer)))
        return json{{"created", true}, {"fileId", *id}, {"success", true}};
    throw CommandError("No file ID returned");
}

}  // namespace tillora
