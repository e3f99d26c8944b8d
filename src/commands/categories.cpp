// The categories family: a flat list of unique names. Products bear their category by name, so a
// rename carries the new name to every product with the old one
// (services/catalogue/category_service.h), and a category still borne by a product cannot be
// deleted.

#include <fmt/format.h>

#include "commands/families.h"
#include "db/query.h"
#include "db/reads/category_reads.h"
#include "db/writes/category_writes.h"
#include "services/catalogue/category_service.h"
#include "util/command_error.h"

namespace tillora {
namespace {

Answer categories_add(CommandContext& context, const Arguments& args) {
    add_category(*context.pool().acquire(), args.text("name"));
    return json{{"success", true}};
}

Answer categories_update(CommandContext& context, const Arguments& args) {
    update_category(*context.pool().acquire(), args.integer("id"), args.text("name"));
    return json{{"success", true}};
}

Answer categories_delete(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const std::int64_t count =
        db::fetch_one(*connection, db::category_item_count_sql(), {id},
                      [](const db::Row& row) { return row.integer("count"); });
    if (count > 0) {
        throw CommandError(fmt::format(
            "Cannot delete category with {} item(s). Move items to another category first.",
            count));
    }
    db::delete_category(*connection, id);
    transaction.commit();
    return json{{"success", true}};
}

}  // namespace

const CommandFamily& categories_family() {
    using route::M;
    static const CommandFamily family = {
        {"categories_add",
         {arg::text("name")},
         categories_add,
         route::send_fields(M::post, "/api/categories", {{"name", "name"}})},
        {"categories_delete",
         {arg::integer("id")},
         categories_delete,
         route::del("/api/categories/{id}")},
        {"categories_update",
         {arg::integer("id"), arg::text("name")},
         categories_update,
         route::send_fields(M::put, "/api/categories/{id}", {{"name", "name"}})},
    };
    return family;
}

}  // namespace tillora
