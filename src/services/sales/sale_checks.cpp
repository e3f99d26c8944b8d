/*
 * Tests on plain values that need no database, so a caller can run them before opening a
 * transaction.
 */
#include "services/sales/sale_checks.h"

#include <cmath>
#include <string>

#include "util/command_error.h"

namespace tillora {

// Infinity would pass the comparison alone, hence the finite test.
bool is_positive_quantity(double quantity) { return std::isfinite(quantity) && quantity > 0; }

void require_payment_method(std::string_view method) {
    if (method != "cash" && method != "online" && method != "credit")
        throw CommandError(std::string(k_invalid_payment_method));
}

}  // namespace tillora
