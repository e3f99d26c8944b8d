/*
 * Checks a manual cash-book entry and returns it with its rounded amount, throwing at the first
 * rule it breaks.
 */
#include "services/sales/cash_entry_check.h"

#include <cmath>

#include "util/calendar_date.h"
#include "util/cents.h"
#include "util/command_error.h"

namespace tillora {

CheckedCashEntry checked_cash_entry(db::CashEntryInput input) {
    CheckedCashEntry entry{std::move(input)};
    // The input has been moved into the entry, so it is read from there from here on.
    const db::CashEntryInput& checked = entry.input;
    if (checked.type != "IN" && checked.type != "OUT")
        throw CommandError(R"(Type must be either "IN" or "OUT")");
    if (checked.amount && checked.amount->is_number())
        entry.amount = round_to_cents(checked.amount->get<double>());
    // A missing or non-numeric amount is still 0 here, and 0.004 has been rounded to 0. The
    // negated comparison refuses NaN as well.
    if (!(entry.amount > 0) || !std::isfinite(entry.amount))
        throw CommandError("Amount must be a valid positive number");
    if (!checked.date || checked.date->empty()) throw CommandError("Date is required");
    require_calendar_date(*checked.date);
    return entry;
}

}  // namespace tillora
