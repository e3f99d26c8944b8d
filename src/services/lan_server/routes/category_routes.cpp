/*
 * Lists and changes product categories for client tills. An addition goes through the catalogue
 * service, whose refusals answer_refusals turns into answers; renaming and deleting call the
 * database writes directly. Products refer to their category by its name, which is why a rename
 * has to touch two tables.
 */
#include "services/lan_server/routes/category_routes.h"

#include "db/query.h"
#include "db/reads/category_reads.h"
#include "db/records/json_keys.h"
#include "db/writes/category_writes.h"
#include "db/writes/item_writes.h"
#include "services/catalogue/category_service.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "services/lan_server/service_refusals.h"

namespace tillora {

LanAnswer categories_get_route(const LanRequest& request) {
    return rows_answer(request, db::categories_sql());
}

// The name is the body's `name`, or the body itself when it is a text; the terminal's checks
// refuse a missing or empty one with 400.
LanAnswer categories_post_route(const LanRequest& request) {
    std::string name = db::get_text(request.body, "name").value_or("");
    // A text body takes precedence over the lookup above: "Drinks" and {"name":"Drinks"} add the
    // same category.
    if (request.body.is_string()) name = request.body.get<std::string>();
    return answer_refusals([&] {
        const AddedCategory added = add_category(*request.state.pool->acquire(), name);
        return json_answer(json{{"id", added.id}, {"name", added.name}});
    });
}

LanAnswer category_put_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    const std::string name = db::get_text(request.body, "name").value_or("");
    auto connection = request.state.pool->acquire();
    db::Transaction transaction(*connection);
    // Must be read before the rename, after which the row no longer holds the old name that the
    // products are found by.
    const auto old_name = db::fetch_optional(*connection, db::category_name_sql(), {id},
                                             [](const db::Row& row) { return row.text("name"); });
    db::rename_category(*connection, id, name);
    // There is no old name when no row has this id, and then no product is touched. Renaming
    // Drinks to Beverages moves the products marked Drinks, and the commit below makes both
    // updates take effect together.
    if (old_name) db::rename_item_category(*connection, *old_name, name);
    transaction.commit();
    return success_answer();
}

LanAnswer category_delete_route(const LanRequest& request) {
    // Read first, so an unreadable id is refused before a connection is taken.
    const std::int64_t id = path_id(request);
    db::delete_category(*request.state.pool->acquire(), id);
    return success_answer();
}

}  // namespace tillora
