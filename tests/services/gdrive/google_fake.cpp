/*
 * Plays Google's side of the conversation in the Drive tests. Each request comes from the server's
 * callback into handle, which chooses the answer by path and method; Drive requests then read or
 * change the list of items. One mutex guards the token answer, the two flags and the items, and
 * handle holds it for the whole request, so search runs under it and must not lock again. A
 * stalled request waits on the condition variable, which gives up the mutex meanwhile, until the
 * destructor sets m_closing.
 */
#include "services/gdrive/google_fake.h"

#include "util/json_writer.h"

namespace tillora::testing {

// Collects the text between single quotes. Inside a literal a backslash is dropped and the next
// character kept as it is, so 'it\'s' gives it's; a literal that is never closed runs to the end
// of the query.
std::vector<std::string> query_literals(const std::string& query) {
    std::vector<std::string> literals;
    for (size_t at = 0; at < query.size(); ++at) {
        if (query[at] != '\'') continue;
        std::string literal;
        for (++at; at < query.size() && query[at] != '\''; ++at) {
            if (query[at] == '\\' && at + 1 < query.size()) ++at;
            literal += query[at];
        }
        literals.push_back(literal);
    }
    return literals;
}

GoogleFake::GoogleFake()
    : m_server([this](const httplib::Request& request, httplib::Response& response) {
          handle(request, response);
      }) {}

// The lock ends with this body, before the members are destroyed. Handlers woken here can
// therefore take the mutex again and return while it still exists, as m_server goes first.
GoogleFake::~GoogleFake() {
    std::lock_guard lock(m_mutex);
    m_closing = true;
    m_released.notify_all();
}

void GoogleFake::answer_token_with(int status, std::string body) {
    std::lock_guard lock(m_mutex);
    m_token_status = status;
    m_token_body = std::move(body);
}

void GoogleFake::stall_drive() {
    std::lock_guard lock(m_mutex);
    m_stall = true;
}

std::vector<DriveItem> GoogleFake::items() const {
    std::lock_guard lock(m_mutex);
    return m_items;
}

void GoogleFake::search(const httplib::Request& request, httplib::Response& response) {
    const std::string query = request.get_param_value("q");
    const std::vector<std::string> literals = query_literals(query);
    // Only an equality test marks a folder search; "mimeType!=" does not contain this text.
    const bool folders = query.find("mimeType=") != std::string::npos;
    json files = json::array();
    for (const DriveItem& item : m_items) {
        // The name must be the first quoted literal of the query and the parent the last; a
        // mimeType literal may stand between them. The query needs at least one literal.
        if (item.name == literals.front() && item.parent == literals.back() &&
            item.folder == folders) {
            files.push_back({{"id", item.id}, {"name", item.name}});
        }
    }
    response.set_content(write_json(json{{"files", files}}), "application/json");
}

void GoogleFake::handle(const httplib::Request& request, httplib::Response& response) {
    std::unique_lock lock(m_mutex);
    if (request.path == "/token") {
        response.status = m_token_status;
        response.set_content(m_token_body, "application/json");
        return;
    }
    if (request.path == "/revoke") return;
    // Token and revoke requests have been answered above, so a stall holds up Drive requests only.
    if (m_stall) {
        m_released.wait(lock, [this] { return m_closing; });
        return;
    }
    // Items are added but not removed, so the count gives each new one its own id: id-1, id-2 and
    // so on.
    const std::string id = "id-" + std::to_string(m_items.size() + 1);
    if (request.method == "GET" && request.path == "/drive/v3/files")
        return search(request, response);
    if (request.method == "POST" && request.path == "/drive/v3/files") {
        const json metadata = json::parse(request.body);
        const std::string parent =
            metadata.contains("parents") ? metadata["parents"][0].get<std::string>() : "root";
        m_items.push_back({id, metadata["name"], parent, true, ""});
    } else if (request.method == "POST" && request.path == "/upload/drive/v3/files") {
        // The metadata part is the first JSON object of the body, the file after the second
        // part's blank line.
        const size_t start = request.body.find('{');
        const size_t end = request.body.find("\r\n--", start);
        const json metadata = json::parse(request.body.substr(start, end - start));
        // Searching from the end of the metadata skips that part's own blank line; the 4 steps
        // over the two line breaks found.
        const size_t content = request.body.find("\r\n\r\n", end) + 4;
        // Searched from the back, so content that itself has a line starting with "--" is not cut
        // short.
        const size_t content_end = request.body.rfind("\r\n--");
        m_items.push_back({id, metadata["name"], metadata["parents"][0], false,
                           request.body.substr(content, content_end - content)});
    } else if (request.method == "PATCH") {
        for (DriveItem& item : m_items) {
            if (request.path == "/upload/drive/v3/files/" + item.id) item.content = request.body;
        }
        return;
    } else {
        response.status = 404;
        return;
    }
    response.set_content(write_json(json{{"id", id}}), "application/json");
}

}  // namespace tillora::testing
