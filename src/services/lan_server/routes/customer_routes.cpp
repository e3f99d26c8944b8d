/*
 * Serves the customer list, lookups, search and changes of client terminals. The reads pass a
 * statement and its bound values to the row helpers. The create and edit routes first reduce the
 * body to a CustomerBody, then write through a pooled connection that is held for that one
 * statement. Only the deletion runs inside answer_refusals, since it goes through a service
 * instead of a plain write.
 */
#include "services/lan_server/routes/customer_routes.h"

#include <fmt/format.h>

#include "db/query.h"
#include "db/reads/customer_reads.h"
#include "db/records/json_keys.h"
#include "db/writes/customer_writes.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "services/lan_server/service_refusals.h"
#include "services/sales/customer_removal.h"

namespace tillora {
namespace {

// The three keys of a customer body: a name that is not a text is the empty name, a phone or an
// address that is not a text none.
struct CustomerBody {
    std::string name;
    std::optional<std::string> phone;
    std::optional<std::string> address;
};

// Missing keys are not told apart from keys of another type. An edit therefore passes on all three
// values: a body with only a phone yields an empty name and no address, not the former ones.
CustomerBody customer_body(const json& body) {
    return CustomerBody{db::get_text(body, "name").value_or(""), db::get_text(body, "phone"),
                        db::get_text(body, "address")};
}

// Gives the value in its sent JSON type, unlike customer_body, which keeps only texts.
json sent_value(const json& body, std::string_view key) {
    const json* value = db::find_key(body, key);
    return value ? *value : json(nullptr);
}

}  // namespace

LanAnswer customers_get_route(const LanRequest& request) {
    return rows_answer(request, db::customers_sql());
}

LanAnswer customers_active_route(const LanRequest& request) {
    return rows_answer(request, db::active_customers_sql());
}

LanAnswer customer_get_route(const LanRequest& request) {
    return row_answer(request, db::customer_by_id_sql(), {path_id(request)});
}

LanAnswer customers_by_date_route(const LanRequest& request) {
    return rows_answer(request, db::customers_created_on_sql(), {request.captures.at(0)});
}

LanAnswer customers_search_route(const LanRequest& request) {
    // The text is bound as a value and not joined into the SQL. A `q` of "ann" gives "%ann%"; a
    // missing or empty one gives "%%", which LIKE matches with any text.
    const std::string pattern = fmt::format("%{}%", query_value(request, "q").value_or(""));
    return rows_answer(request, db::customers_like_sql(), {pattern});
}

LanAnswer customers_post_route(const LanRequest& request) {
    const CustomerBody customer = customer_body(request.body);
    const std::int64_t id = db::insert_customer(*request.state.pool->acquire(), customer.name,
                                                customer.phone, customer.address);
    // Echoes the body and not the stored row, so the two can differ: a name sent as the number 5
    // is stored as the empty name but answered as 5. Only the id comes from the insertion.
    return json_answer(json{{"address", sent_value(request.body, "address")},
                            {"id", id},
                            {"name", sent_value(request.body, "name")},
                            {"phone", sent_value(request.body, "phone")}});
}

LanAnswer customer_put_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    const CustomerBody customer = customer_body(request.body);
    db::update_customer(*request.state.pool->acquire(), id, customer.name, customer.phone,
                        customer.address);
    return success_answer();
}

LanAnswer customer_toggle_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    db::toggle_customer_status(*request.state.pool->acquire(), id);
    return success_answer();
}

LanAnswer customer_delete_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    return answer_refusals([&] {
        // The removal must run inside the lambda, or its refusals would pass answer_refusals by.
        remove_customer(*request.state.pool->acquire(), id);
        return success_answer();
    });
}

}  // namespace tillora
