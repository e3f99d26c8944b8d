#pragma once
// The prices and costs that every write path of a product (the items commands and the LAN item
// routes) is tried with, as the JSON numbers a page or a peer sends: from 0 (a free product) up
// to the bound of stored figures they are stored as sent; below 0 or beyond the bound they are
// refused with these texts and nothing is written.

namespace tillora::testing {

struct PriceCase {
    const char* key;    // "cost_price" or "selling_price"
    const char* value;  // JSON number text
    const char* error;  // "" when stored as sent
};

inline constexpr PriceCase k_price_cases[] = {
    {"selling_price", "0", ""},
    {"cost_price", "0", ""},
    {"selling_price", "0.01", ""},
    {"cost_price", "0.01", ""},
    {"selling_price", "1000000000000", ""},
    {"cost_price", "999999999999.99", ""},
    {"selling_price", "-0.01", "Selling price cannot be negative"},
    {"selling_price", "-0.5", "Selling price cannot be negative"},
    {"selling_price", "-1", "Selling price cannot be negative"},
    {"cost_price", "-0.01", "Cost price cannot be negative"},
    {"cost_price", "-1", "Cost price cannot be negative"},
    {"cost_price", "-1.7976931348623157e308", "Cost price cannot be negative"},
    {"selling_price", "1000000000000.01", "Amount is too large"},
    {"cost_price", "1.7976931348623157e308", "Amount is too large"},
};

}  // namespace tillora::testing
