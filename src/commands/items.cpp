// The items family: the product catalogue with each product's stock, read and written, and the
// category list that the product form offers. Pictures are in item_images.cpp.

#include <fmt/format.h>

#include "commands/families.h"
#include "db/list_text.h"
#include "db/query.h"
#include "db/reads/category_reads.h"
#include "db/reads/item_reads.h"
#include "db/reads/item_window_reads.h"
#include "db/records/catalogue_records.h"
#include "db/records/untyped_inputs.h"
#include "db/writes/item_writes.h"
#include "services/catalogue/item_prices.h"
#include "services/catalogue/item_window.h"
#include "util/command_error.h"
#include "util/trim.h"

namespace tillora {
namespace {

Answer item_list(CommandContext& context, const std::string& sql, db::Params params = {}) {
    auto connection = context.pool().acquire();
    return Answer::from_text(db::list_text(*connection, sql, params, db::item_from_row));
}

std::optional<db::Item> fetch_item_by_id(db::Connection& connection, std::int64_t id) {
    return db::fetch_optional(connection, db::item_by_id_sql(), {id}, db::item_from_row);
}

json optional_item_json(const std::optional<db::Item>& item) {
    return item ? db::item_to_json(*item) : json(nullptr);
}

Answer items_get_all(CommandContext& context, const Arguments&) {
    return item_list(context, db::items_sql());
}

Answer items_get_window(CommandContext& context, const Arguments& args) {
    const ItemWindowRequest request{
        args.text("search"),    args.text("category"),
        args.text("status"),    args.opt_text("stock_level").value_or(""),
        args.text("sort"),      args.text("direction"),
        args.integer("offset"), args.integer("limit")};
    auto connection = context.pool().acquire();
    return item_window(*connection, request);
}

Answer items_get_counts(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return db::read_catalogue_counts(*connection);
}

Answer items_get_active(CommandContext& context, const Arguments&) {
    return item_list(context, db::active_items_sql());
}

Answer items_get_by_id(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return optional_item_json(fetch_item_by_id(*connection, args.integer("id")));
}

Answer items_get_by_barcode(CommandContext& context, const Arguments& args) {
    const std::string barcode = args.text("barcode");
    if (barcode.empty()) return nullptr;
    auto connection = context.pool().acquire();
    return optional_item_json(db::fetch_optional(*connection, db::active_item_by_barcode_sql(),
                                                 {barcode}, db::item_from_row));
}

// A prefix match left to LIKE: ASCII letters match in either case, and a "%" or "_" in the text
// works as a wildcard. The text is always bound, never pasted into the statement.
Answer items_search_by_barcode(CommandContext& context, const Arguments& args) {
    const std::string barcode = args.text("barcode");
    if (barcode.empty()) return json::array();
    return item_list(context, db::active_items_by_barcode_like_sql(), {barcode + "%"});
}

// ---- writes -----------------------------------------------------------------------------------

// The refusals of create and update, in their order: an empty name, a name taken under LOWER
// (which folds A to Z only), a barcode held by another product. An update of product `self`
// leaves the product itself out and looks at inactive products' barcodes too.
void check_item_input(db::Connection& connection, const db::ItemInput& input,
                      std::optional<std::int64_t> self) {
    if (input.name.empty()) throw CommandError("Product name is required");
    const auto first_row = [&](const std::string& sql, const std::string& text, auto read) {
        return self ? db::fetch_optional(connection, sql, {text, *self}, read)
                    : db::fetch_optional(connection, sql, {text}, read);
    };
    const std::string& name_taken = self ? db::other_item_named_sql() : db::item_named_sql();
    if (first_row(name_taken, input.name, [](const db::Row&) { return true; })) {
        throw CommandError(
            fmt::format("A product with the name \"{}\" already exists", input.name));
    }
    if (!input.barcode) return;
    const auto name = [](const db::Row& row) { return row.text("name"); };
    const std::string& barcode_holder =
        self ? db::other_barcode_holder_sql() : db::active_barcode_holder_sql();
    if (auto holder = first_row(barcode_holder, *input.barcode, name)) {
        throw CommandError(
            fmt::format("Barcode \"{}\" is already assigned to \"{}\"", *input.barcode, *holder));
    }
}

// The form's fields with the name trimmed of white space.
db::ItemInput read_item(const Arguments& args, db::ItemFallbacks fallbacks) {
    db::ItemInput input = db::item_input_from_json(args.value("item"), fallbacks);
    input.name = std::string(trim_unicode_space(input.name));
    return input;
}

// The product and its stock row are written together or not at all.
Answer items_create(CommandContext& context, const Arguments& args) {
    const db::ItemInput input = read_item(args, db::ItemFallbacks::creation);
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    check_item_input(*connection, input, std::nullopt);
    require_item_prices(input);
    const std::int64_t id = db::insert_item(*connection, input);
    transaction.commit();
    json created = db::record_to_json(input);
    created["id"] = id;
    return created;
}

// Replaces the eight editable columns; the status and the stock stay. An id without a product
// changes nothing and answers null.
Answer items_update(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    const db::ItemInput input = read_item(args, db::ItemFallbacks::update);
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    check_item_input(*connection, input, id);
    require_item_prices(input);
    db::update_item(*connection, id, input);
    auto item = fetch_item_by_id(*connection, id);
    transaction.commit();
    return optional_item_json(item);
}

Answer items_toggle_status(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    db::toggle_item_status(*connection, id);
    auto item = fetch_item_by_id(*connection, id);
    transaction.commit();
    return optional_item_json(item);
}

// Byte-wise name order, so capitals sort before small letters.
Answer items_get_categories(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return db::fetch_all(*connection, db::categories_sql(), {}, db::category_row_to_json);
}

}  // namespace

const CommandFamily& items_family() {
    using route::M;
    static const CommandFamily family = {
        {"items_create",
         {arg::any("item")},
         items_create,
         route::send_arg(M::post, "/api/items", "item")},
        {"items_get_active", {}, items_get_active, route::get("/api/items/active")},
        {"items_get_all", {}, items_get_all, route::get("/api/items")},
        {"items_get_counts", {}, items_get_counts, route::get("/api/items/counts")},
        {"items_get_window",
         {arg::text("search"), arg::text("category"), arg::text("status"), arg::text("sort"),
          arg::text("direction"), arg::integer("offset"), arg::integer("limit"),
          arg::opt_text("stock_level")},
         items_get_window,
         route::get("/api/items/window", {{"search", "search"},
                                          {"category", "category"},
                                          {"status", "status"},
                                          {"stock_level", "stock_level"},
                                          {"sort", "sort"},
                                          {"direction", "direction"},
                                          {"offset", "offset"},
                                          {"limit", "limit"}})},
        {"items_get_by_barcode",
         {arg::text("barcode")},
         items_get_by_barcode,
         route::unless_empty(route::get("/api/items/barcode/{barcode}"), "barcode", "null")},
        {"items_get_by_id", {arg::integer("id")}, items_get_by_id, route::get("/api/items/{id}")},
        {"items_get_categories", {}, items_get_categories, route::get("/api/categories")},
        {"items_search_by_barcode",
         {arg::text("barcode")},
         items_search_by_barcode,
         route::unless_empty(route::get("/api/items/search/barcode/{barcode}"), "barcode", "[]")},
        {"items_toggle_status",
         {arg::integer("id")},
         items_toggle_status,
         route::send_empty(M::patch, "/api/items/{id}/toggle-status")},
        {"items_update",
         {arg::integer("id"), arg::any("item")},
         items_update,
         route::send_arg(M::put, "/api/items/{id}", "item")},
    };
    return family;
}

}  // namespace tillora
