#pragma once
// The writes of the one settings row (id 1), shared by the set-up of a new file and the settings,
// onboarding, logo and developer commands. Each update stamps `updated_at`; a database without the
// row changes nothing and does not fail. The caller holds the connection, and the transaction where
// the write is one of several.

#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/query.h"
#include "db/records/untyped_inputs.h"
#include "db/writes/stamp.h"

namespace tillora::db {

// The first row of a new file. Only the columns that every release's settings table has, so that
// an older file whose row is missing starts too; the other values come from the column defaults,
// or in an older file from the upgrade steps.
void insert_default_settings(Connection& connection);

// The settings page's form: the business name goes into both name columns; an absent business
// type, credit flag or tax flag keeps its stored value.
void update_settings(Connection& connection, const SettingsInput& settings);

void set_business_type(Connection& connection, std::string_view business_type,
                       Stamp stamp = Stamp::updated_at);
void set_theme_color(Connection& connection, std::string_view color,
                     Stamp stamp = Stamp::updated_at);
void set_language(Connection& connection, std::string_view language,
                  Stamp stamp = Stamp::updated_at);
void set_credit_enabled(Connection& connection, bool enabled, Stamp stamp = Stamp::updated_at);
void set_receipt_texts(Connection& connection, std::string_view header, std::string_view footer,
                       std::string_view footer_description, Stamp stamp = Stamp::updated_at);

// The columns a LAN peer may write one by one: every column but `id`, the stored PIN and the two
// logo paths (a path a peer chose must never become a file this terminal reads or removes).
bool is_peer_writable_settings_column(std::string_view column);

// Writes one of those columns; `updated_at` changes only as a column of its own. Any other column
// name is refused with CommandError.
void set_settings_column(Connection& connection, std::string_view column, const Param& value);

// The older single PIN of the settings row: a PIN hash turns it on, none turns it off.
void set_single_pin(Connection& connection, const std::optional<std::string>& pin_hash);

// The path of the stored picture, or NULL for none.
void set_company_logo_path(Connection& connection, const std::optional<std::string>& path);
void set_receipt_logo_path(Connection& connection, const std::optional<std::string>& path);

// Whether this terminal's Google Drive is signed in, as the pages' start-up reads it.
void set_google_drive_connected(Connection& connection, bool connected);

void complete_onboarding(Connection& connection, Stamp stamp = Stamp::updated_at);
// For a file from before business_name: it takes the old bakery_name where it has none.
void fill_business_name_from_legacy(Connection& connection);
void reset_onboarding(Connection& connection, Stamp stamp = Stamp::updated_at);

// First-run values: the wizard shows again and no PIN lock is active. Receipt texts, logos, the
// tax settings and the Drive flag stay as they are.
void reset_settings_to_first_run(Connection& connection);

}  // namespace tillora::db
