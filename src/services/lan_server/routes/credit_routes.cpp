#include "services/lan_server/routes/credit_routes.h"

#include <string_view>

#include "db/credit_payments.h"
#include "db/credit_reads.h"
#include "db/query.h"
#include "db/records/json_keys.h"
#include "db/records/untyped_inputs.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "util/command_error.h"
#include "util/local_date.h"

namespace tillora {
namespace {

std::optional<std::string> payment_key(const LanRequest& request) {
    return db::payment_key_of(db::find_key(request.body, "payment_key"));
}

template <class Pay>
LanAnswer payment_answer(const LanRequest& request, Pay pay) {
    auto connection = request.state.pool->acquire();
    db::Transaction transaction(*connection);
    try {
        const db::CreditPayment payment = pay(*connection);
        transaction.commit();
        return json_answer(payment.to_json());
    } catch (const db::DbError&) {
        // A failure of the database is the server's (500), not a refusal of the payment.
        throw;
    } catch (const CommandError& refused) {
        const std::string_view text = refused.what();
        return error_response(text == "Order not found" ? 404 : 400, text);
    }
}

}  // namespace

LanAnswer credit_pay_full_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    return payment_answer(request, [&](db::Connection& connection) {
        return db::pay_credit_in_full(connection, id, local_date_today(), payment_key(request));
    });
}

LanAnswer credit_pay_partial_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    const std::optional<double> amount = db::get_number(request.body, "amount");
    if (!amount) return error_response(400, "amount required");
    return payment_answer(request, [&](db::Connection& connection) {
        return db::pay_credit_part(connection, id, *amount, local_date_today(),
                                   payment_key(request));
    });
}

LanAnswer credit_total_balance_route(const LanRequest& request) {
    return json_answer(db::credit_total_balance(*request.state.pool));
}

LanAnswer credit_summary_route(const LanRequest& request) {
    return json_answer(db::credit_summary(*request.state.pool));
}

LanAnswer credit_orders_route(const LanRequest& request) {
    return rows_answer(request, db::credit_orders_sql());
}

}  // namespace tillora
