#pragma once
// The customers family's reads, each written once for the terminal's customer commands and the
// LAN server's customer routes, so that a till and the server answer from the same statement: the
// whole and the active list, one customer, the customers of a date, the searches and a
// customer's order count, the lookup by phone that guards a customer's phone, and the counts of
// sales and owed credit orders that keep a customer from being deleted.
//
// A list is shared as its statement: the commands read its rows into their typed records, the
// routes answer them as read, every column as stored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/records/customer_records.h"

namespace tillora::db {

// Every customer (`customers` columns), by name compared byte for byte.
const std::string& customers_sql();

// The active customers, by name.
const std::string& active_customers_sql();

// The customer with the id ?1, whatever its status.
const std::string& customer_by_id_sql();
std::optional<Customer> read_customer(Connection& connection, std::int64_t id);

// The customers created on the date ?1.
const std::string& customers_created_on_sql();

// The first ten active customers, by name, whose name is LIKE ?1 or whose phone is LIKE ?2: the
// search a terminal's own pages run.
const std::string& active_customers_like_sql();

// Every customer of any status, by name, whose name or phone is LIKE ?1: the search the LAN
// server answers its client terminals, without a status filter or a row limit.
const std::string& customers_like_sql();

// {order_count}: how many orders name the customer ?1, of any payment method and status.
const std::string& customer_order_count_sql();

// {count}: the sales rows that name the customer ?1.
const std::string& customer_sale_count_sql();

// {count}: the customer ?1's credit orders still owed.
const std::string& customer_owing_credit_order_count_sql();

// The customer whose phone is byte for byte this text.
std::optional<Customer> find_customer_by_phone(Connection& connection, std::string_view phone);

}  // namespace tillora::db
