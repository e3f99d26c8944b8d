/*
 * Reads and changes the settings row for client terminals. The whole-row PUT converts each JSON
 * value to a column parameter and writes the accepted ones in one transaction, while the
 * single-purpose updates go through settings_write with one setter each. Those setters are passed
 * db::Stamp::keep, which leaves the time of the last change alone. The two switches are read as
 * plain booleans, with anything unexpected counting as off.
 */
#include "services/lan_server/routes/settings_routes.h"

#include "db/query.h"
#include "db/reads/settings_reads.h"
#include "db/records/json_keys.h"
#include "db/records/settings_records.h"
#include "db/writes/settings_writes.h"
#include "services/lan_server/route_rows.h"

namespace tillora {
namespace {

// The fallback replaces a missing key or one that is not a text; an empty text that was sent is
// kept.
std::string text_or(const json& body, std::string_view key, std::string_view fallback) {
    return db::get_text(body, key).value_or(std::string(fallback));
}

// A body value as the column stores it; nothing for an array or an object, which are skipped.
std::optional<db::Param> column_value(const json& value) {
    // A null is a value to store, unlike the empty result at the end, which means there is nothing
    // to write.
    if (value.is_null()) return db::Param(nullptr);
    if (value.is_boolean()) return db::Param(value.get<bool>() ? 1 : 0);
    // The JSON library counts unsigned numbers as integers too, so they are excluded here and get
    // the range check below. A parsed -5 is taken here, a parsed 5 by the next branch.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return db::Param(value.get<std::int64_t>());
    if (value.is_number_unsigned()) {
        const auto whole = value.get<std::uint64_t>();
        if (whole <= static_cast<std::uint64_t>(INT64_MAX))
            return db::Param(static_cast<std::int64_t>(whole));
        // Above the signed 64-bit range the number is kept as a double, at the cost of exact
        // digits: 9223372036854775807 still fits as an integer, 9223372036854775808 does not.
        return db::Param(static_cast<double>(whole));
    }
    if (value.is_number_float()) return db::Param(value.get<double>());
    if (value.is_string()) return db::Param(value.get_ref<const std::string&>());
    return std::nullopt;
}

// Holds one connection for the setter and answers success only if it returns; an exception from it
// passes through to the caller.
template <class Write>
LanAnswer settings_write(const LanRequest& request, Write write) {
    auto connection = request.state.pool->acquire();
    write(*connection);
    return success_answer();
}

}  // namespace

LanAnswer settings_get_route(const LanRequest& request) {
    return json_answer(db::read_settings_object(*request.state.pool->acquire()));
}

// All keys are stored together or not at all; the reading after them sees them all. A body that
// is not an object (none, null, a list, a text, a number) holds no change, so it is refused
// rather than answered as if a change had been saved.
LanAnswer settings_put_route(const LanRequest& request) {
    if (!request.body.is_object()) return error_response(400, "Settings must be a JSON object");
    auto connection = request.state.pool->acquire();
    // Leaving the loop through an exception skips the commit, so columns already set in this
    // request are not kept.
    db::Transaction transaction(*connection);
    for (const auto& [column, value] : request.body.items()) {
        // The key becomes a column name, so it must pass this check before it reaches the write.
        // Other keys are skipped without an error, and the rest of the body is still stored.
        if (!db::is_peer_writable_settings_column(column)) continue;
        if (auto param = column_value(value)) db::set_settings_column(*connection, column, *param);
    }
    transaction.commit();
    // Read on the same connection after the commit, so the answer shows the stored row, including
    // columns the body did not name.
    return json_answer(db::read_settings_object(*connection));
}

LanAnswer settings_language_route(const LanRequest& request) {
    return settings_write(request, [&](db::Connection& connection) {
        db::set_language(connection, text_or(request.body, "language", "en"), db::Stamp::keep);
    });
}

LanAnswer settings_business_type_route(const LanRequest& request) {
    return settings_write(request, [&](db::Connection& connection) {
        // Production counts as enabled only for this same text, so a body without `businessType`
        // also switches production on.
        db::set_business_type(connection, text_or(request.body, "businessType", "manufacturing"),
                              db::Stamp::keep);
    });
}

LanAnswer settings_theme_color_route(const LanRequest& request) {
    return settings_write(request, [&](db::Connection& connection) {
        db::set_theme_color(connection, text_or(request.body, "color", "#4a90d9"), db::Stamp::keep);
    });
}

LanAnswer settings_receipt_route(const LanRequest& request) {
    return settings_write(request, [&](db::Connection& connection) {
        db::set_receipt_texts(connection, text_or(request.body, "header", ""),
                              text_or(request.body, "footer", ""),
                              text_or(request.body, "footerDescription", ""), db::Stamp::keep);
    });
}

LanAnswer credit_enabled_get_route(const LanRequest& request) {
    const auto value = query_integer(request, db::credit_enabled_sql());
    // An absent value compares unequal to 1, so it reads as off, as does any number other than 1.
    return json_answer(json{{"enabled", value == 1}});
}

LanAnswer credit_enabled_put_route(const LanRequest& request) {
    return settings_write(request, [&](db::Connection& connection) {
        db::set_credit_enabled(connection, db::is_true(request.body, "enabled"), db::Stamp::keep);
    });
}

LanAnswer production_enabled_route(const LanRequest& request) {
    bool enabled = false;
    try {
        // Acquiring the connection is inside the try as well, so a pool failure also answers false
        // instead of an error.
        auto connection = request.state.pool->acquire();
        const auto type =
            db::fetch_optional(*connection, db::business_type_sql(), {}, [](const db::Row& row) {
                // A column that holds no text becomes an empty string, which cannot match the
                // comparison below.
                return row.storage_class(0) == SQLITE_TEXT ? std::string(row.text_value(0))
                                                           : std::string();
            });
        enabled = type == "manufacturing";
    } catch (const std::exception&) {
        // Every failure reads as off, as a missing row does.
    }
    return json_answer(json{{"enabled", enabled}});
}

}  // namespace tillora
