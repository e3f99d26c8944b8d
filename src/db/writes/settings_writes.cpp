/*
 * Creates and changes the single settings row. Several setters go through update_settings_row,
 * which adds the id condition and, on request, the time stamp to the assignments it is given; the
 * form, the logo paths and the reset carry complete statements of their own. Values travel as
 * bound parameters, while assignments become part of the SQL text, so set_settings_column first
 * puts its column name through is_peer_writable_settings_column.
 */
#include "db/writes/settings_writes.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "db/query.h"
#include "util/command_error.h"

namespace tillora::db {
namespace {

// Turns the flag into a nullable parameter: none becomes NULL, which COALESCE in update_settings
// replaces with the stored value, while a flag that is neither none nor on becomes 0 and is
// written.
std::optional<std::int64_t> flag_param(Flag flag) {
    if (flag == Flag::none) return std::nullopt;
    return flag == Flag::on ? 1 : 0;
}

// One UPDATE of the settings row with these assignments.
void update_settings_row(Connection& connection, std::string_view assignments, Stamp stamp,
                         Params params = {}) {
    // The text opens with a comma, so the assignments must not be empty or end in one: "language =
    // ?1" becomes "SET language = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = 1".
    const std::string_view stamped =
        stamp == Stamp::updated_at ? ", updated_at = CURRENT_TIMESTAMP" : "";
    execute(connection, fmt::format("UPDATE settings SET {}{} WHERE id = 1", assignments, stamped),
            params);
}

}  // namespace

void update_settings(Connection& connection, const SettingsInput& settings) {
    // The business name is bound twice, as ?1 and ?2, which keeps both name columns equal.
    // Parameters go by position, so a new column needs its value at the matching place in the
    // list.
    execute(
        connection,
        "UPDATE settings SET bakery_name = ?1, business_name = ?2, business_type = COALESCE(?3, "
        "business_type), "
        "currency = ?4, auto_excel_generation = ?5, low_stock_alert = ?6, "
        "credit_enabled = COALESCE(?7, credit_enabled), tax_enabled = COALESCE(?8, tax_enabled), "
        "updated_at = CURRENT_TIMESTAMP WHERE id = 1",
        {settings.business_name, settings.business_name, settings.business_type, settings.currency,
         settings.auto_excel_generation, settings.low_stock_alert,
         flag_param(settings.credit_enabled), flag_param(settings.tax_enabled)});
}

void set_business_type(Connection& connection, std::string_view business_type, Stamp stamp) {
    update_settings_row(connection, "business_type = ?1", stamp, {business_type});
}

void set_theme_color(Connection& connection, std::string_view color, Stamp stamp) {
    update_settings_row(connection, "theme_color = ?1", stamp, {color});
}

void set_language(Connection& connection, std::string_view language, Stamp stamp) {
    update_settings_row(connection, "language = ?1", stamp, {language});
}

void set_credit_enabled(Connection& connection, bool enabled, Stamp stamp) {
    update_settings_row(connection, "credit_enabled = ?1", stamp, {enabled ? 1 : 0});
}

void set_receipt_texts(Connection& connection, std::string_view header, std::string_view footer,
                       std::string_view footer_description, Stamp stamp) {
    update_settings_row(connection,
                        "receipt_header = ?1, receipt_footer = ?2, receipt_footer_description = ?3",
                        stamp, {header, footer, footer_description});
}

bool is_peer_writable_settings_column(std::string_view column) {
    // The size has to equal the number of names: a larger one would leave empty entries at the
    // end, and an empty column name would then be accepted. The match is exact, including case.
    static constexpr std::array<std::string_view, 20> k_columns = {"bakery_name",
                                                                   "business_name",
                                                                   "business_type",
                                                                   "currency",
                                                                   "auto_excel_generation",
                                                                   "low_stock_alert",
                                                                   "google_drive_connected",
                                                                   "pin_enabled",
                                                                   "receipt_header",
                                                                   "receipt_footer",
                                                                   "receipt_footer_description",
                                                                   "credit_enabled",
                                                                   "theme_color",
                                                                   "language",
                                                                   "onboarding_completed",
                                                                   "tax_enabled",
                                                                   "tax_name",
                                                                   "tax_rate",
                                                                   "created_at",
                                                                   "updated_at"};
    return std::find(k_columns.begin(), k_columns.end(), column) != k_columns.end();
}

void set_settings_column(Connection& connection, std::string_view column, const Param& value) {
    // A column name cannot be bound as a parameter and goes into the statement as text, so this
    // check has to come before the format call below.
    if (!is_peer_writable_settings_column(column))
        throw CommandError(fmt::format("no such settings column: {}", column));
    // Keeping the stamp also matters when the column is updated_at itself: a stamp would assign it
    // twice in one UPDATE, and SQLite takes the rightmost assignment, so the given value would be
    // lost.
    update_settings_row(connection, fmt::format("{} = ?1", column), Stamp::keep, {value});
}

void set_single_pin(Connection& connection, const std::optional<std::string>& pin_hash) {
    // Hash and flag change in one statement, so neither is stored without the other. The flag
    // follows from whether a hash is present, not from its text.
    update_settings_row(connection, "pin_hash = ?1, pin_enabled = ?2", Stamp::keep,
                        {pin_hash, pin_hash ? 1 : 0});
}

void set_company_logo_path(Connection& connection, const std::optional<std::string>& path) {
    execute(connection,
            "UPDATE settings SET logo_path = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = 1",
            {path});
}

void set_receipt_logo_path(Connection& connection, const std::optional<std::string>& path) {
    execute(
        connection,
        "UPDATE settings SET receipt_logo_path = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = 1",
        {path});
}

void set_google_drive_connected(Connection& connection, bool connected) {
    update_settings_row(connection, "google_drive_connected = ?1", Stamp::updated_at,
                        {connected ? 1 : 0});
}

void insert_default_settings(Connection& connection) {
    execute(connection,
            "INSERT INTO settings (id, bakery_name, currency, auto_excel_generation, "
            "low_stock_alert) VALUES (1, 'My Business', 'PKR', 1, 1)");
}

void complete_onboarding(Connection& connection, Stamp stamp) {
    update_settings_row(connection, "onboarding_completed = 1", stamp);
}

void fill_business_name_from_legacy(Connection& connection) {
    // Only NULL counts as lacking a name; an empty business_name stays. A repeated run leaves
    // filled rows alone, and a row whose bakery_name is NULL too stays NULL.
    execute(connection,
            "UPDATE settings SET business_name = bakery_name WHERE business_name IS NULL");
}

void reset_onboarding(Connection& connection, Stamp stamp) {
    update_settings_row(connection, "onboarding_completed = 0", stamp);
}

void reset_settings_to_first_run(Connection& connection) {
    // Both name columns are cleared, because fill_business_name_from_legacy would otherwise copy a
    // remaining bakery_name back into business_name. The PIN hash and its flag go together too, as
    // in set_single_pin.
    execute(
        connection,
        "UPDATE settings SET business_name = NULL, bakery_name = NULL, business_type = 'retail', "
        "currency = 'PKR', language = 'en', theme_color = '#2563EB', auto_excel_generation = 1, "
        "low_stock_alert = 1, credit_enabled = 1, onboarding_completed = 0, pin_hash = NULL, "
        "pin_enabled = 0, updated_at = CURRENT_TIMESTAMP WHERE id = 1");
}

}  // namespace tillora::db
