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
#include <vector>

#include "db/connection.h"
#include "db/records/input_records.h"
#include "services/sales/return_taxes.h"

namespace tillora {

struct CreatedReturn {
    std::int64_t id = 0;
    std::vector<ReturnTaxLine> taxes;
    double total_amount = 0.0;
};

// Refuses "Order not found", a return without lines, and any line the order cannot take back,
// with nothing written.
CreatedReturn create_return(db::Connection& connection, const db::CreateReturnInput& input);

}  // namespace tillora
