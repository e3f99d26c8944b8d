#pragma once
// The writes that settle credit orders, shared by the credit payments and the sample-data seeder.
// A note is appended to an existing `notes` text after " | "; empty or NULL notes become the note.
// The caller holds the transaction; a failure throws DbError with the database's message.

#include <cstdint>
#include <string_view>

#include "db/connection.h"

namespace tillora::db {

// The order and every one of its sale lines become "cash", each with the note on its own notes.
void settle_credit_order(Connection& connection, std::int64_t order_id, std::string_view note);

// The order keeps "credit" and now owes `total_amount`; its lines are not touched.
void lower_credit_order(Connection& connection, std::int64_t order_id, double subtotal, double total_amount,
                        std::string_view note);

}  // namespace tillora::db
