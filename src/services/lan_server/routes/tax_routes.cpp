#include "services/lan_server/routes/tax_routes.h"

#include "db/query.h"
#include "db/reads/tax_reads.h"
#include "db/records/json_keys.h"
#include "db/records/untyped_inputs.h"
#include "db/writes/tax_writes.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"

namespace tillora {
namespace {

// A peer's `enabled` is off only for false and the integer 0; a text or a fraction is on.
db::TaxInput tax_from_body(const json& body) {
    db::TaxInput tax = db::tax_input_from_json(body);
    const json* enabled = db::find_key(body, "enabled");
    tax.enabled = 1;
    if (enabled && enabled->is_boolean()) tax.enabled = enabled->get<bool>() ? 1 : 0;
    if (enabled && enabled->is_number_integer()) tax.enabled = *enabled == 0 ? 0 : 1;
    return tax;
}

}  // namespace

LanAnswer taxes_get_route(const LanRequest& request) {
    return rows_answer(request, db::taxes_sql());
}

// The highest position and the insert share one transaction, so two taxes added at once never
// take the same position. A peer's first tax goes to position 1, as the server has always put it.
LanAnswer taxes_post_route(const LanRequest& request) {
    const db::TaxInput tax = tax_from_body(request.body);
    auto connection = request.state.pool->acquire();
    db::Transaction transaction(*connection);
    const std::int64_t highest =
        db::fetch_one(*connection, db::highest_tax_position_sql(), {}, [](const db::Row& row) {
            return row.storage_class(0) == SQLITE_INTEGER ? row.integer_value(0) : 0;
        });
    const std::int64_t id = db::insert_tax(*connection, tax, highest + 1);
    transaction.commit();
    return json_answer(json{{"created_at", nullptr},
                            {"enabled", tax.enabled},
                            {"id", id},
                            {"name", tax.name},
                            {"rate", tax.rate},
                            {"sort_order", highest + 1}});
}

LanAnswer taxes_put_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    const db::TaxInput tax = tax_from_body(request.body);
    db::update_tax(*request.state.pool->acquire(), id, tax);
    return json_answer(json{{"enabled", tax.enabled},
                            {"id", id},
                            {"name", tax.name},
                            {"rate", tax.rate},
                            {"success", true}});
}

LanAnswer taxes_delete_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    db::delete_tax(*request.state.pool->acquire(), id);
    return success_answer();
}

}  // namespace tillora
