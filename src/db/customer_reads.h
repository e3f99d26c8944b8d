#pragma once
// The reads of one customer that the customer commands share.

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/connection.h"
#include "db/records/customer_records.h"

namespace tillora::db {

std::optional<Customer> read_customer(Connection& connection, std::int64_t id);

// The customer whose phone is byte for byte this text.
std::optional<Customer> find_customer_by_phone(Connection& connection, std::string_view phone);

}  // namespace tillora::db
