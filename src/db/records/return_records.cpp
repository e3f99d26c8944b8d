/*
 * Joins one return and its line items into a single JSON object through the shared record writers.
 */
#include "db/records/return_records.h"

namespace tillora::db {

json return_with_items_to_json(const ReturnEntry& entry, const std::vector<ReturnItem>& items) {
    json object = record_to_json(entry);
    object["items"] = records_to_json(items);
    return object;
}

}  // namespace tillora::db
