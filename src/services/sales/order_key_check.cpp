#include "services/sales/order_key_check.h"

#include <string>

#include "db/reads/order_reads.h"
#include "db/records/untyped_inputs.h"

namespace tillora {

json order_stored_under_key(db::Connection& connection, std::string_view key) {
    // The key is checked by the same rule that admits it with an order.
    const json sent = std::string(key);
    db::retry_key(&sent, "Invalid order key");
    const std::optional<db::OrderKey> filed = db::read_order_key(connection, key);
    if (!filed) return nullptr;
    return json{{"order_id", filed->order_id}};
}

}  // namespace tillora
