#pragma once
// The reads of single settings that the terminal's commands and the LAN server's routes both
// make, each written once: the business type that production hangs on, the credit switch, the
// first-run wizard's mark, the single PIN switch, and the names the server shows its peers; and
// the receipt's settings and the logos' paths, which only the terminal reads. Each
// reads the one settings row (id 1); no row reads as no value. The whole row is
// `read_settings_object` (records/settings_records.h).

#include <string>

namespace tillora::db {

// {business_type}
const std::string& business_type_sql();

// {credit_enabled}
const std::string& credit_enabled_sql();

// {onboarding_completed}
const std::string& onboarding_completed_sql();

// {pin_enabled}
const std::string& pin_enabled_sql();

// {business_name, bakery_name}: the shop's name, and the name older releases kept it under.
const std::string& business_names_sql();

// The receipt's settings: {currency, business_name, bakery_name, receipt_header, receipt_footer,
// receipt_footer_description, receipt_logo_path}.
const std::string& receipt_settings_sql();

// {logo_path}: the company logo's stored path.
const std::string& company_logo_path_sql();

// {receipt_logo_path}: the receipt logo's stored path.
const std::string& receipt_logo_path_sql();

}  // namespace tillora::db
