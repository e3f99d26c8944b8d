#pragma once
// The writes of customers, shared by the customer commands and the sample-data seeder. Each is one
// statement; the caller holds the transaction. A failure (the UNIQUE phone among them) throws
// DbError with the database's message.

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/connection.h"

namespace tillora::db {

// Inserts an active customer only when no customer holds the phone number; answers whether it did.
bool insert_customer_if_new(Connection& connection, std::string_view name, std::string_view phone,
                            std::optional<std::string_view> address);

// Inserts an active customer; answers the new id. Without a phone the column's NOT NULL refuses
// it (a LAN peer may send none).
std::int64_t insert_customer(Connection& connection, std::string_view name,
                             std::optional<std::string_view> phone,
                             std::optional<std::string_view> address);

// Replaces name, phone and address and stamps `updated_at`; answers whether a row had the id.
bool update_customer(Connection& connection, std::int64_t id, std::string_view name,
                     std::optional<std::string_view> phone,
                     std::optional<std::string_view> address);

// Switches the customer between active and inactive.
void toggle_customer_status(Connection& connection, std::int64_t id);

// Removes the customer; whether it still has sales or credit orders is the caller's check.
void delete_customer(Connection& connection, std::int64_t id);

}  // namespace tillora::db
