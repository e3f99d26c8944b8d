// The taxes family: the named percentage rates the point of sale may apply, in list order. The
// inputs are read leniently (see TaxInput); nothing else is validated.

#include "commands/families.h"
#include "db/query.h"
#include "db/reads/tax_reads.h"
#include "db/records/catalogue_records.h"
#include "db/records/untyped_inputs.h"
#include "db/writes/tax_writes.h"

namespace tillora {
namespace {

Answer taxes_get_all(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return db::records_to_json(db::fetch_all(*connection, db::taxes_sql(), {}, db::tax_from_row));
}

// The new tax goes to the end of the list, the first at position 0. Reading the highest position
// and inserting in one transaction keeps two creations from taking the same position.
Answer taxes_create(CommandContext& context, const Arguments& args) {
    const db::TaxInput input = db::tax_input_from_json(args.value("data"));
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const std::int64_t highest =
        db::fetch_one(*connection, db::highest_tax_position_sql(), {},
                      [](const db::Row& row) { return row.opt_integer("max").value_or(-1); });
    const db::Tax tax =
        db::fetch_tax_row(*connection, db::insert_tax(*connection, input, highest + 1));
    transaction.commit();
    return db::tax_to_json(tax);
}

// Every column is written, so a key missing from `data` resets its column. An id without a tax
// fails in the read-back, and the transaction leaves nothing behind.
Answer taxes_update(CommandContext& context, const Arguments& args) {
    const std::int64_t id = args.integer("id");
    const db::TaxInput input = db::tax_input_from_json(args.value("data"));
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    db::update_tax(*connection, id, input);
    const db::Tax tax = db::fetch_tax_row(*connection, id);
    transaction.commit();
    return db::tax_to_json(tax);
}

Answer taxes_delete(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    db::delete_tax(*connection, args.integer("id"));
    return json{{"success", true}};
}

}  // namespace

const CommandFamily& taxes_family() {
    using route::M;
    static const CommandFamily family = {
        {"taxes_create",
         {arg::any("data")},
         taxes_create,
         route::send_arg(M::post, "/api/taxes", "data")},
        {"taxes_delete", {arg::integer("id")}, taxes_delete, route::del("/api/taxes/{id}")},
        {"taxes_get_all", {}, taxes_get_all, route::get("/api/taxes")},
        {"taxes_update",
         {arg::integer("id"), arg::any("data")},
         taxes_update,
         route::send_arg(M::put, "/api/taxes/{id}", "data")},
    };
    return family;
}

}  // namespace tillora
