#pragma once
// The cost price that the stock and production routes charge a quantity at.

#include <cstdint>
#include <optional>

#include "db/connection.h"

namespace tillora {

// The product's cost price (0 when it holds no number), or nothing when no product has the id.
std::optional<double> item_cost(db::Connection& connection, std::int64_t item_id);

}  // namespace tillora
