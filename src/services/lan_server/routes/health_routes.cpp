#include "services/lan_server/routes/health_routes.h"

#include <fmt/format.h>

#include <ctime>

#include "db/query.h"

namespace tillora {
namespace {

// The first of the columns that holds text; SQLite's other storage classes count as no name.
std::optional<std::string> first_text(const db::Row& row) {
    for (int i = 0; i < row.column_count(); ++i) {
        if (row.storage_class(i) == SQLITE_TEXT) return row.text_at(i);
    }
    return std::nullopt;
}

}  // namespace

std::string rfc3339_utc(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(moment);
    const auto nanos = duration_cast<nanoseconds>(moment - seconds).count();
    const std::time_t whole = system_clock::to_time_t(seconds);
    std::tm utc{};
    gmtime_r(&whole, &utc);
    std::string text =
        fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", utc.tm_year + 1900, utc.tm_mon + 1,
                    utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    if (nanos != 0) {
        if (nanos % 1'000'000 == 0) {
            text += fmt::format(".{:03}", nanos / 1'000'000);
        } else if (nanos % 1'000 == 0) {
            text += fmt::format(".{:06}", nanos / 1'000);
        } else {
            text += fmt::format(".{:09}", nanos);
        }
    }
    return text + "+00:00";
}

LanAnswer health_route(const LanRequest& request) {
    const std::string& name = request.state.server_name;
    json answer = {
        {"server", name}, {"serverName", name}, {"status", "ok"}, {"version", k_lan_api_version}};
    if (request.paired) answer["timestamp"] = rfc3339_utc(std::chrono::system_clock::now());
    return json_answer(answer);
}

LanAnswer server_info_route(const LanRequest& request) {
    const db::PooledConnection connection = request.state.pool->acquire();
    const std::optional<std::optional<std::string>> names = db::fetch_optional(
        *connection, "SELECT business_name, bakery_name FROM settings WHERE id = 1", {},
        first_text);
    return json_answer({{"businessName", names.value_or(std::nullopt).value_or("POS Server")},
                        {"serverName", request.state.server_name},
                        {"version", k_lan_api_version}});
}

}  // namespace tillora
