#include "db/writes/settings_writes.h"

#include "db/query.h"

namespace tillora::db {
namespace {

std::optional<std::int64_t> flag_param(Flag flag) {
    if (flag == Flag::none) return std::nullopt;
    return flag == Flag::on ? 1 : 0;
}

}  // namespace

void update_settings(Connection& connection, const SettingsInput& settings) {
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

void set_business_type(Connection& connection, std::string_view business_type) {
    execute(connection,
            "UPDATE settings SET business_type = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = 1",
            {business_type});
}

void set_theme_color(Connection& connection, std::string_view color) {
    execute(connection,
            "UPDATE settings SET theme_color = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = 1",
            {color});
}

void set_language(Connection& connection, std::string_view language) {
    execute(connection,
            "UPDATE settings SET language = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = 1",
            {language});
}

void set_credit_enabled(Connection& connection, bool enabled) {
    execute(connection,
            "UPDATE settings SET credit_enabled = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = 1",
            {enabled ? 1 : 0});
}

void set_receipt_texts(Connection& connection, std::string_view header, std::string_view footer,
                       std::string_view footer_description) {
    execute(connection,
            "UPDATE settings SET receipt_header = ?1, receipt_footer = ?2, "
            "receipt_footer_description = ?3, "
            "updated_at = CURRENT_TIMESTAMP WHERE id = 1",
            {header, footer, footer_description});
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

void insert_default_settings(Connection& connection) {
    execute(connection,
            "INSERT INTO settings (id, bakery_name, currency, auto_excel_generation, "
            "low_stock_alert) VALUES (1, 'My Business', 'PKR', 1, 1)");
}

void complete_onboarding(Connection& connection) {
    execute(connection,
            "UPDATE settings SET onboarding_completed = 1, updated_at = CURRENT_TIMESTAMP WHERE id "
            "= 1");
}

void fill_business_name_from_legacy(Connection& connection) {
    execute(connection,
            "UPDATE settings SET business_name = bakery_name WHERE business_name IS NULL");
}

void reset_onboarding(Connection& connection) {
    execute(connection,
            "UPDATE settings SET onboarding_completed = 0, updated_at = CURRENT_TIMESTAMP WHERE id "
            "= 1");
}

void reset_settings_to_first_run(Connection& connection) {
    execute(
        connection,
        "UPDATE settings SET business_name = NULL, bakery_name = NULL, business_type = 'retail', "
        "currency = 'PKR', language = 'en', theme_color = '#2563EB', auto_excel_generation = 1, "
        "low_stock_alert = 1, credit_enabled = 1, onboarding_completed = 0, pin_hash = NULL, "
        "pin_enabled = 0, updated_at = CURRENT_TIMESTAMP WHERE id = 1");
}

}  // namespace tillora::db
