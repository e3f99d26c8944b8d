// The credit payments: paying what a credit order still owes, or a part of it. Each payment reads
// the order, writes the order, its lines and its cash-book row in one write transaction, so two
// payments at once can neither both pass the check nor lose an update (credit_payments.h).

#include "commands/families.h"
#include "db/credit_payments.h"
#include "db/query.h"

namespace tillora {
namespace {

Answer credit_pay_full(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const db::CreditPayment payment = db::pay_credit_in_full(*connection, args.integer("orderId"));
    transaction.commit();
    return payment.to_json();
}

Answer credit_pay_partial(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const db::CreditPayment payment =
        db::pay_credit_part(*connection, args.integer("orderId"), args.real("amount"));
    transaction.commit();
    return payment.to_json();
}

}  // namespace

const CommandFamily& credit_family() {
    using route::M;
    static const CommandFamily family = {
        {"credit_pay_full",
         {arg::integer("orderId")},
         credit_pay_full,
         route::send_empty(M::post, "/api/credit/orders/{orderId}/pay-full")},
        {"credit_pay_partial",
         {arg::integer("orderId"), arg::real("amount")},
         credit_pay_partial,
         route::send_fields(M::post, "/api/credit/orders/{orderId}/pay-partial",
                            {{"amount", "amount"}})},
    };
    return family;
}

}  // namespace tillora
