#pragma once
// Deleting a customer, for the terminal's own command and for the LAN route alike, so that a
// client till keeps the same records a standalone one does. A customer with sales lines, or with a
// credit order still owed (whose lines may be gone), keeps its row: deactivation is the way out.
// The counts and the delete share one write transaction, so a sale recorded meanwhile cannot slip
// between them.

#include <cstdint>

#include "db/connection.h"

namespace tillora {

// Deletes the customer. Refuses, writing nothing, with "Cannot delete customer with {n} sales
// record(s). Set to inactive instead." or "Cannot delete customer with {n} unpaid credit
// order(s). Set to inactive instead.".
void remove_customer(db::Connection& connection, std::int64_t id);

}  // namespace tillora
