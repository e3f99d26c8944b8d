#pragma once
// Recording a return against an order, for the terminal's own command and for the LAN route
// alike. A return is written in one write transaction that first checks it against the order:
// every line's product was sold on the order, its quantity is above 0 and no more than was sold
// less what earlier returns and the return's other lines of that product already take back, and
// its unit price is no more than a unit of that product was paid. With the earlier returns it
// refunds no more of a product's goods than its lines were paid (a product sold on two lines at
// two prices could otherwise be refunded at the higher one throughout). So a return can neither
// refund more than was paid nor mark an order returned with nothing returned. The lines, the
// stock taken back, the order's status and the refund row are stored together or not at all.
//
// The return's `total_amount` is the value of the goods brought back. On a credit order it first
// lowers what the order still owes; the cash book's refund row holds only what goes back in cash.

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/records/input_records.h"
#include "services/sales/return_taxes.h"

namespace tillora {

struct CreatedReturn {
    std::int64_t id = 0;
    std::vector<ReturnTaxLine> taxes;
    double total_amount = 0.0;
    double cash_refund = 0.0;  // what the cash book's refund row holds; 0 when none was written
};

// Refuses "Order not found", a return without lines, and any line the order cannot take back,
// with nothing written. Runs in a write transaction of its own; the return is dated today.
CreatedReturn create_return(db::Connection& connection, const db::CreateReturnInput& input);

// The same checks and writes inside the write transaction that the caller holds, dated
// `return_date`: the sample data's returns, made in the past of the orders it makes. A refusal
// throws before anything of the return is written; rolling back is the caller's.
CreatedReturn record_return(db::Connection& connection, const db::CreateReturnInput& input,
                            std::string_view return_date);

}  // namespace tillora
