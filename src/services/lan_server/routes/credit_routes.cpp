/*
 * Turns a client terminal's credit requests into calls of the payment service or of the credit
 * reads. Both payment routes meet in payment_answer, which gets the order's id and, for a part
 * payment only, an amount; the payment key is taken from the body there. The read routes hand the
 * pool or a statement on and use nothing from the body.
 */
#include "services/lan_server/routes/credit_routes.h"

#include "db/reads/credit_reads.h"
#include "db/records/json_keys.h"
#include "db/records/untyped_inputs.h"
#include "services/lan_server/route_input.h"
#include "services/lan_server/route_rows.h"
#include "services/lan_server/service_refusals.h"
#include "services/sales/credit_payment_service.h"

namespace tillora {
namespace {

// The payment key is read inside, so that a key the service cannot take answers 400 as the
// service's own refusals do.
LanAnswer payment_answer(const LanRequest& request, std::int64_t id, std::optional<double> amount) {
    return answer_refusals([&] {
        const CreditPaymentInput input{
            id, amount, db::payment_key_of(db::find_key(request.body, "payment_key"))};
        // This catch has to sit inside the lambda: it takes the missing order first, for the 404,
        // while other exceptions go on to answer_refusals.
        try {
            return json_answer(pay_credit(*request.state.pool->acquire(), input).to_json());
        } catch (const CreditOrderNotFound& missing) {
            return error_response(404, missing.what());
        }
    });
}

}  // namespace

LanAnswer credit_pay_full_route(const LanRequest& request) {
    return payment_answer(request, path_id(request), std::nullopt);
}

LanAnswer credit_pay_partial_route(const LanRequest& request) {
    const std::int64_t id = path_id(request);
    const std::optional<double> amount = db::get_number(request.body, "amount");
    // Without this check a missing amount would reach payment_answer as nullopt, which is how the
    // full payment is asked for. An amount of 0 is present, so it passes here and is left to the
    // service.
    if (!amount) return error_response(400, "amount required");
    return payment_answer(request, id, amount);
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
