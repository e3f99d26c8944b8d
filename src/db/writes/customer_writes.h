#pragma once
// The insert of a customer. The caller holds the transaction.

#include <optional>
#include <string_view>

#include "db/connection.h"

namespace tillora::db {

// Inserts an active customer only when no customer holds the phone number; answers whether it did.
bool insert_customer_if_new(Connection& connection, std::string_view name, std::string_view phone,
                            std::optional<std::string_view> address);

}  // namespace tillora::db
