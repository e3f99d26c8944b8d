#pragma once
// Recording a return against an order, for the terminal's own command and for the LAN route
// alike. A return is written in one write transaction that first checks it against the order:
// every line's product was sold on the order, its quantity is above 0 and no more than was sold
// less what earlier returns and the return's other lines of that product already take back, and
// its unit price is no more than a unit of that product was paid. With the earlier returns it
// refunds no more of a product's goods than its lines were paid (a product sold on two lines at
// two prices could otherwise be refunded at the higher one throughout), and no more than the
// order took, tax included. So a return can neither refund more than was paid nor mark an order
// returned with nothing returned. The lines, the stock taken back, the order's status and the
// refund row are stored together or not at all.
//
// A line's quantity is taken at 3 places. Each line's goods (its return_items.total_amount) is
// its quantity x unit price rounded to the cent; the return's `total_amount` is their sum with the
// order's taxes on it, so its tax part is the total less the goods. A return that takes back
// everything the order has left refunds exactly what is left, goods and tax alike, however the
// cents of its lines fell. On a credit order the refund first lowers what the order still owes; the
// cash book's refund row holds only what goes back in cash.

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/records/input_records.h"
#include "services/sales/return_taxes.h"
#include "util/json_writer.h"

namespace tillora {

struct CreatedReturn {
    std::int64_t id = 0;
    std::vector<ReturnTaxLine> taxes;
    double total_amount = 0.0;
    double cash_refund = 0.0;  // what the cash book's refund row holds; 0 when none was written
};

// Refuses "Order not found", a return without lines, any line the order cannot take back, and
// "Cannot refund {total} on Order #{id}: it took {taken} and {left} is left to refund", with
// nothing written. Runs in a write transaction of its own; the return is dated today.
CreatedReturn create_return(db::Connection& connection, const db::CreateReturnInput& input);

// The same checks and writes inside the write transaction that the caller holds, dated
// `return_date`: the sample data's returns, made in the past of the orders it makes. A refusal
// throws before anything of the return is written; rolling back is the caller's.
CreatedReturn record_return(db::Connection& connection, const db::CreateReturnInput& input,
                            std::string_view return_date);

// The refund that create_return would make of `input` now, worked and refused by the same checks,
// in a read transaction of its own; nothing is written. The return dialog shows it.
RefundFigures preview_return(db::Connection& connection, const db::CreateReturnInput& input);

// {goods, items: [{item_id, quantity, unit_price, total_amount}], taxes: [{tax_name, tax_rate,
// tax_amount}], total_amount}, the lines in the order of `input`.
json refund_preview_json(const db::CreateReturnInput& input, const RefundFigures& refund);

// [{tax_name, tax_rate, tax_amount}].
json return_taxes_json(const std::vector<ReturnTaxLine>& taxes);

}  // namespace tillora
