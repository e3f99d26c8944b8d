// The credit payments: paying what a credit order still owes, or a part of it. Each payment reads
// the order, writes the order, its lines and its cash-book row in one write transaction, so two
// payments at once can neither both pass the check nor lose an update (credit_payments.h).

#include "commands/families.h"
#include "db/credit_payments.h"
#include "db/query.h"
#include "db/records/untyped_inputs.h"
#include "util/local_date.h"

namespace tillora {
namespace {

std::optional<std::string> payment_key(const Arguments& args) {
    return db::payment_key_of(&args.value("paymentKey"));
}

Answer credit_pay_full(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const db::CreditPayment payment = db::pay_credit_in_full(*connection, args.integer("orderId"),
                                                             local_date_today(), payment_key(args));
    transaction.commit();
    return payment.to_json();
}

Answer credit_pay_partial(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const db::CreditPayment payment =
        db::pay_credit_part(*connection, args.integer("orderId"), args.real("amount"),
                            local_date_today(), payment_key(args));
    transaction.commit();
    return payment.to_json();
}

}  // namespace

const CommandFamily& credit_family() {
    using route::M;
    const BodyField k_payment_key = {"payment_key", "paymentKey", FieldValue::omit_when_absent};
    static const CommandFamily family = {
        {"credit_pay_full",
         {arg::integer("orderId"), arg::opt_text("paymentKey")},
         credit_pay_full,
         route::send_fields(M::post, "/api/credit/orders/{orderId}/pay-full", {k_payment_key})},
        {"credit_pay_partial",
         {arg::integer("orderId"), arg::real("amount"), arg::opt_text("paymentKey")},
         credit_pay_partial,
         route::send_fields(M::post, "/api/credit/orders/{orderId}/pay-partial",
                            {{"amount", "amount"}, k_payment_key})},
    };
    return family;
}

}  // namespace tillora
