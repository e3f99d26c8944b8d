#include "app/command_table.h"

#include <unordered_map>

#include "db/records/input_records.h"

namespace tillora {
namespace {

using K = ArgKind;

ArgSpec text(std::string_view key) { return {key, K::text}; }
ArgSpec integer(std::string_view key) { return {key, K::integer}; }
ArgSpec real(std::string_view key) { return {key, K::real}; }
ArgSpec boolean(std::string_view key) { return {key, K::boolean}; }
ArgSpec opt_text(std::string_view key) { return {key, K::opt_text}; }
ArgSpec opt_integer(std::string_view key) { return {key, K::opt_integer}; }
ArgSpec text_list(std::string_view key) { return {key, K::text_list}; }
ArgSpec any(std::string_view key) { return {key, K::any}; }
ArgSpec record(std::string_view key, RecordCheck check) { return {key, K::record, check}; }

void check_customer(const json& v) { db::create_customer_input_from_json(v); }
void check_production(const json& v) { db::production_input_from_json(v); }
void check_cash_entry(const json& v) { db::cash_entry_input_from_json(v); }
void check_save_text_file(const json& v) { db::save_text_file_payload_from_json(v); }

std::vector<CommandSpec> build_table() {
    constexpr RunOn main = RunOn::main_thread;
    return {
        // app
        {"app_get_path", {text("name")}, main},
        {"app_get_version", {}, main},
        {"app_save_text_file", {record("payload", check_save_text_file)}},
        {"app_is_dev", {}, main},
        // connection settings
        {"connection_get_config", {}, main},
        {"connection_get_local_ips", {}, main},
        {"connection_get_mode", {}, main},
        {"connection_get_server_url", {}, main},
        {"connection_is_client_mode", {}, main},
        {"connection_set_terminal_name", {text("name")}, main},
        // print store
        {"get_print_html", {}, main},
        // dev
        {"dev_reset_all_data", {}},
        {"dev_seed_test_data", {}},
        // categories
        {"categories_add", {text("name")}},
        {"categories_delete", {integer("id")}},
        {"categories_update", {integer("id"), text("name")}},
        // inventory
        {"inventory_adjust_stock", {integer("itemId"), real("quantity"), opt_text("notes")}},
        {"inventory_get_all", {}},
        {"inventory_get_by_item", {integer("itemId")}},
        {"inventory_get_low_stock", {}},
        // items
        {"items_create", {any("item")}},
        {"items_get_active", {}},
        {"items_get_all", {}},
        {"items_get_by_barcode", {text("barcode")}},
        {"items_get_by_id", {integer("id")}},
        {"items_get_categories", {}},
        {"items_get_image", {opt_text("imagePath"), opt_integer("itemId")}},
        {"items_save_image", {integer("itemId"), opt_text("imageDataUrl")}},
        {"items_search_by_barcode", {text("barcode")}},
        {"items_toggle_status", {integer("id")}},
        {"items_update", {integer("id"), any("item")}},
        // production
        {"production_create", {record("entry", check_production)}},
        {"production_delete", {integer("id")}},
        {"production_get_by_date", {text("date")}},
        {"production_get_by_date_range", {text("start"), text("end")}},
        {"production_update", {integer("id"), record("entry", check_production)}},
        // taxes
        {"taxes_create", {any("data")}},
        {"taxes_delete", {integer("id")}},
        {"taxes_get_all", {}},
        {"taxes_update", {integer("id"), any("data")}},
        // orders
        {"orders_create", {any("orderData")}},
        {"orders_delete", {integer("id")}},
        {"orders_get_by_date", {text("date")}},
        {"orders_get_by_date_range", {text("start"), text("end")}},
        {"orders_get_by_id", {integer("id")}},
        {"orders_get_items", {integer("id")}},
        {"orders_get_stats", {text("date")}},
        {"orders_get_with_items", {integer("id")}},
        {"orders_update_payment", {integer("id"), text("method")}},
        // print
        {"print_html", {text("html")}},
        {"print_receipt", {any("data")}},
        // returns
        {"returns_create", {any("orderData")}},
        {"returns_get_by_date_range", {text("startDate"), text("endDate")}},
        {"returns_get_by_order_id", {integer("orderId")}},
        {"returns_get_order_status", {integer("orderId")}},
        {"returns_get_returned_items", {integer("orderId")}},
        {"returns_get_summary", {text("startDate"), text("endDate")}},
        {"returns_get_with_items", {integer("returnId")}},
        // sales
        {"sales_create", {any("entry")}},
        {"sales_delete", {integer("id")}},
        {"sales_get_by_date", {text("date")}},
        {"sales_get_by_date_range", {text("start"), text("end")}},
        {"sales_get_by_id", {integer("id")}},
        {"sales_get_last_id", {}},
        {"sales_get_profit", {text("date")}},
        {"sales_update", {integer("id"), any("entry")}},
        // cash
        {"cash_create", {record("entry", check_cash_entry)}},
        {"cash_delete", {integer("id")}},
        {"cash_get_balance", {}},
        {"cash_get_by_date", {text("date")}},
        {"cash_get_by_date_range", {text("start"), text("end")}},
        {"cash_update", {integer("id"), record("entry", check_cash_entry)}},
        // credit
        {"credit_get_all_customers_with_credit", {}},
        {"credit_get_all_orders", {}},
        {"credit_get_customer_balance", {integer("customerId")}},
        {"credit_get_customer_orders", {integer("customerId")}},
        {"credit_get_summary", {}},
        {"credit_get_total_balance", {}},
        {"credit_pay_full", {integer("orderId")}},
        {"credit_pay_partial", {integer("orderId"), real("amount")}},
        // customers
        {"customers_create", {record("customer", check_customer)}},
        {"customers_delete", {integer("id")}},
        {"customers_get_active", {}},
        {"customers_get_all", {}},
        {"customers_get_all_with_stats", {}},
        {"customers_get_by_id", {integer("id")}},
        {"customers_get_order_count", {integer("id")}},
        {"customers_search", {text("query")}},
        {"customers_toggle_status", {integer("id")}},
        {"customers_update", {integer("id"), record("customer", check_customer)}},
        // onboarding
        {"onboarding_complete", {}},
        {"onboarding_is_completed", {}},
        {"onboarding_reset", {}},
        // pin
        {"pin_change", {text("oldPin"), text("newPin"), opt_integer("pinId")}},
        {"pin_create_admin", {text("name"), text("pin")}},
        {"pin_disable", {text("pin")}},
        {"pin_has_admin", {}},
        {"pin_is_enabled", {}},
        {"pin_set", {text("pin")}},
        {"pin_verify", {text("pin"), opt_integer("userId")}},
        // pins
        {"pins_activate", {integer("id")}},
        {"pins_change_pin", {integer("id"), text("newPin")}},
        {"pins_create", {text("name"), text("pin"), text_list("permissions"), opt_integer("createdBy")}},
        {"pins_deactivate", {integer("id")}},
        {"pins_delete", {integer("id")}},
        {"pins_get_all", {}},
        {"pins_get_all_permissions", {}},
        {"pins_get_by_id", {integer("id")}},
        {"pins_get_count", {}},
        {"pins_set_permissions", {integer("id"), text_list("permissions")}},
        {"pins_update", {integer("id"), text("name")}},
        // settings
        {"settings_get", {}},
        {"settings_get_logo", {}},
        {"settings_get_receipt_logo", {}},
        {"settings_is_credit_enabled", {}},
        {"settings_is_production_enabled", {}},
        {"settings_remove_receipt_logo", {}},
        {"settings_save_receipt_logo", {text("dataUrl")}},
        {"settings_update", {any("settings")}},
        {"settings_update_business_type", {text("businessType")}},
        {"settings_update_credit_enabled", {boolean("enabled")}},
        {"settings_update_language", {text("language")}},
        {"settings_update_logo", {opt_text("logoDataUrl")}},
        {"settings_update_receipt", {text("header"), text("footer"), opt_text("footerDescription")}},
        {"settings_update_theme_color", {text("color")}},
        // dashboard
        {"dashboard_get_stats", {text("date")}},
        {"dashboard_get_weekly_trend", {}},
        // reports
        {"reports_generate", {text("date")}},
        {"reports_generate_pdf", {text("date")}},
        {"reports_generate_range", {text("startDate"), text("endDate")}},
        {"reports_generate_range_pdf", {text("startDate"), text("endDate")}},
        {"reports_get_history", {}},
        {"reports_open_file", {text("filePath")}},
        {"reports_open_folder", {}},
        // backup
        {"backup_create", {}},
        {"backup_export", {}},
        {"backup_get_list", {}},
        {"backup_import", {}},
        {"backup_restore", {text("backupPath")}},
        // gdrive
        {"gdrive_authenticate", {text("code")}},
        {"gdrive_disconnect", {}},
        {"gdrive_get_auth_url", {}},
        {"gdrive_get_credentials_path", {}},
        {"gdrive_is_connected", {}},
        {"gdrive_save_client_secrets", {text("json")}},
        {"gdrive_start_auth_flow", {}},
        {"gdrive_sync_pending", {}},
        // terminal networking
        {"connection_discover_servers", {}},
        {"connection_quick_scan", {}},
        {"connection_set_mode", {text("mode"), opt_text("serverUrl")}},
        {"connection_test_server", {text("serverUrl")}},
        // server
        {"server_start", {}},
        {"server_status", {}},
        {"server_stop", {}},
    };
}

}  // namespace

const std::vector<CommandSpec>& command_table() {
    static const std::vector<CommandSpec> table = build_table();
    return table;
}

const CommandSpec* find_command_spec(std::string_view name) {
    static const auto index = [] {
        std::unordered_map<std::string_view, const CommandSpec*> map;
        for (const CommandSpec& spec : command_table()) map.emplace(spec.name, &spec);
        return map;
    }();
    auto found = index.find(name);
    return found == index.end() ? nullptr : found->second;
}

}  // namespace tillora
