#pragma once
// The checks of a manual cash-book entry, the same whether the terminal's own cash-flow page or a
// client till sends it: a type of exactly "IN" or "OUT", a positive finite amount (rounded to the
// cent; one that rounds to 0 is refused) and a real date, refused in that order with CommandError.

#include "db/records/input_records.h"

namespace tillora {

struct CheckedCashEntry {
    db::CashEntryInput input;  // type and date are present once checked
    double amount = 0.0;
};

CheckedCashEntry checked_cash_entry(db::CashEntryInput input);

}  // namespace tillora
