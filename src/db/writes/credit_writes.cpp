/*
 * Turns a credit order into a cash one, or writes it a lower subtotal and total, adding the note
 * in the same UPDATE.
 */
#include "db/writes/credit_writes.h"

#include "db/query.h"

namespace tillora::db {

// Order and lines each carry a payment method and notes, so a failure between the two updates
// needs the caller's rollback. The CASE is there because || with NULL yields NULL and would lose
// the note: 'a' with note 'b' becomes 'a | b'.
void settle_credit_order(Connection& connection, std::int64_t order_id, std::string_view note) {
    execute(connection,
            "UPDATE orders SET payment_method = 'cash', notes = CASE WHEN notes IS NULL OR notes = '' THEN ?1 "
            "ELSE notes || ' | ' || ?1 END, updated_at = CURRENT_TIMESTAMP WHERE id = ?2",
            {note, order_id});
    execute(connection,
            "UPDATE sales SET payment_method = 'cash', notes = CASE WHEN notes IS NULL OR notes = '' THEN ?1 "
            "ELSE notes || ' | ' || ?1 END, updated_at = CURRENT_TIMESTAMP WHERE order_id = ?2",
            {note, order_id});
}

// Both figures replace the stored ones; nothing is subtracted here.
void lower_credit_order(Connection& connection, std::int64_t order_id, double subtotal, double total_amount,
                        std::string_view note) {
    execute(connection,
            "UPDATE orders SET total_amount = ?1, subtotal = ?2, notes = CASE WHEN notes IS NULL OR notes = '' "
            "THEN ?3 ELSE notes || ' | ' || ?3 END, updated_at = CURRENT_TIMESTAMP WHERE id = ?4",
            {total_amount, subtotal, note, order_id});
}

}  // namespace tillora::db
