// The inventory family: the one stock level of each product, read alone, as the overview of the
// active products and as the low-stock list (whole, or its head with its length), and corrected
// by hand. A correction is recorded as a production entry with the signed quantity, so the
// production history shows it too.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "commands/families.h"
#include "db/query.h"
#include "db/reads/item_reads.h"
#include "db/reads/stock_figures_reads.h"
#include "db/records/catalogue_records.h"
#include "db/records/text_limits.h"
#include "db/writes/production_writes.h"
#include "db/writes/stock_writes.h"
#include "util/cents.h"
#include "util/command_error.h"
#include "util/local_date.h"
#include "util/number_text.h"

namespace tillora {
namespace {

Answer inventory_get_by_item(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    auto item = db::fetch_optional(*connection, db::item_quantity_by_id_sql(),
                                   {args.integer("itemId")}, db::item_stock_from_row);
    // The one answer of this family written in declaration order.
    return Answer::from_text(db::item_stock_to_json_text(item));
}

Answer inventory_get_all(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return db::records_to_json(
        db::fetch_all(*connection, db::stock_levels_sql(), {}, db::stock_level_from_row));
}

Answer inventory_get_low_stock(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return db::records_to_json(db::read_low_stock(*connection));
}

Answer inventory_get_figures(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return db::read_stock_figures(*connection);
}

// For a page that shows a few of the list: a negative limit reads none.
Answer inventory_get_low_stock_head(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return db::read_low_stock_head(*connection, std::max<std::int64_t>(args.integer("limit"), 0));
}

// The check, the recorded movement and the stock move run in one transaction, so the stock the
// check read is the stock the move changes and `newStock` is what was stored.
Answer inventory_adjust_stock(CommandContext& context, const Arguments& args) {
    const std::int64_t item_id = args.integer("itemId");
    const double quantity = round_quantity(args.real("quantity"));
    const std::optional<std::string> notes = args.opt_text("notes");
    if (notes) db::check_text_length("notes", *notes);

    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    struct Product {
        double cost_price;
        double stock;
    };
    auto product = db::fetch_optional(*connection, db::item_cost_and_stock_sql(), {item_id},
                                      [](const db::Row& row) {
                                          return Product{row.real("cost_price"), row.real("stock")};
                                      });
    if (!product) throw CommandError("Item not found");
    if (quantity < 0 && product->stock < std::fabs(quantity)) {
        throw CommandError(fmt::format("Cannot remove more than available stock ({})",
                                       number_text(product->stock)));
    }
    db::insert_production(*connection, {item_id, local_date_today(), quantity,
                                        round_to_cents(product->cost_price * std::fabs(quantity)),
                                        notes.value_or("Stock adjustment")});
    db::change_stock(*connection, item_id, quantity);
    transaction.commit();
    return json{{"success", true}, {"newStock", product->stock + quantity}};
}

}  // namespace

const CommandFamily& inventory_family() {
    using route::M;
    static const CommandFamily family = {
        {"inventory_adjust_stock",
         {arg::integer("itemId"), arg::real("quantity"), arg::opt_text("notes")},
         inventory_adjust_stock,
         route::send_fields(M::post, "/api/stock/{itemId}/adjust",
                            {{"quantity", "quantity"}, {"notes", "notes"}})},
        {"inventory_get_all", {}, inventory_get_all, route::get("/api/stock")},
        {"inventory_get_figures", {}, inventory_get_figures, route::get("/api/stock/figures")},
        {"inventory_get_by_item", {arg::integer("itemId")}, inventory_get_by_item, route::local()},
        {"inventory_get_low_stock", {}, inventory_get_low_stock, route::get("/api/stock/low")},
        {"inventory_get_low_stock_head",
         {arg::integer("limit")},
         inventory_get_low_stock_head,
         route::get("/api/stock/low/head/{limit}")},
    };
    return family;
}

}  // namespace tillora
