/*
 * Produces one SELECT per setting or group of settings, all through a single helper that fixes the
 * table and the row. Each accessor builds its text on the first call and returns a reference to
 * the same static string from then on, so callers may keep the reference.
 */
#include "db/reads/settings_reads.h"

#include <string_view>

namespace tillora::db {
namespace {

// The column list goes into the SQL as it stands, so pass only fixed text. The row id is written
// in, which leaves the caller nothing to bind.
std::string settings_columns(std::string_view columns) {
    return "SELECT " + std::string(columns) + " FROM settings WHERE id = 1";
}

}  // namespace

const std::string& business_type_sql() {
    static const std::string sql = settings_columns("business_type");
    return sql;
}

const std::string& credit_enabled_sql() {
    static const std::string sql = settings_columns("credit_enabled");
    return sql;
}

const std::string& onboarding_completed_sql() {
    static const std::string sql = settings_columns("onboarding_completed");
    return sql;
}

const std::string& pin_enabled_sql() {
    static const std::string sql = settings_columns("pin_enabled");
    return sql;
}

const std::string& business_names_sql() {
    static const std::string sql = settings_columns("business_name, bakery_name");
    return sql;
}

// The receipt logo's path is included, so a receipt needs one read rather than a second through
// receipt_logo_path_sql.
const std::string& receipt_settings_sql() {
    static const std::string sql = settings_columns(
        "currency, business_name, bakery_name, receipt_header, receipt_footer, "
        "receipt_footer_description, receipt_logo_path");
    return sql;
}

const std::string& company_logo_path_sql() {
    static const std::string sql = settings_columns("logo_path");
    return sql;
}

const std::string& receipt_logo_path_sql() {
    static const std::string sql = settings_columns("receipt_logo_path");
    return sql;
}

}  // namespace tillora::db
