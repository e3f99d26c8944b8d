/*
 * Tells callers which server answers and in which API version. The health answer is built from the
 * request's state and constants alone, while the information route also reads the business names
 * from the database and falls back to a fixed name.
 */
#include "services/lan_server/routes/health_routes.h"

#include "db/query.h"
#include "db/reads/settings_reads.h"
#include "util/local_time_text.h"

namespace tillora {
namespace {

// The first of the columns that holds text; SQLite's other storage classes count as no name.
std::optional<std::string> first_text(const db::Row& row) {
    // The order of the columns in the statement is the order of preference, since the first text
    // ends the search.
    for (int i = 0; i < row.column_count(); ++i) {
        if (row.storage_class(i) == SQLITE_TEXT) return row.text_at(i);
    }
    return std::nullopt;
}

}  // namespace

LanAnswer health_route(const LanRequest& request) {
    const std::string& name = request.state.server_name;
    json answer = {
        {"server", name}, {"serverName", name}, {"status", "ok"}, {"version", k_lan_api_version}};
    if (request.paired) answer["timestamp"] = utc_rfc3339(std::chrono::system_clock::now());
    return json_answer(answer);
}

LanAnswer server_info_route(const LanRequest& request) {
    const db::PooledConnection connection = request.state.pool->acquire();
    // The outer optional is empty without a settings row, the inner one when the row has no text
    // among its names.
    const std::optional<std::optional<std::string>> names =
        db::fetch_optional(*connection, db::business_names_sql(), {}, first_text);
    // The first value_or turns a missing row into a missing name, so both cases end in the same
    // fallback.
    return json_answer({{"businessName", names.value_or(std::nullopt).value_or("POS Server")},
                        {"serverName", request.state.server_name},
                        {"version", k_lan_api_version}});
}

}  // namespace tillora
