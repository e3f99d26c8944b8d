// The credit payments: paying what a credit order still owes, or a part of it, through the credit
// payment service, which reads the order and writes the order, its lines and its cash-book row in
// one write transaction (credit_payment_service.h).

#include "commands/families.h"
#include "db/records/untyped_inputs.h"
#include "services/sales/credit_payment_service.h"

namespace tillora {
namespace {

CreditPaymentInput payment_of(const Arguments& args, std::optional<double> amount) {
    return {args.integer("orderId"), amount, db::payment_key_of(&args.value("paymentKey"))};
}

Answer credit_pay_full(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return pay_credit(*connection, payment_of(args, std::nullopt)).to_json();
}

Answer credit_pay_partial(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    return pay_credit(*connection, payment_of(args, args.real("amount"))).to_json();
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
