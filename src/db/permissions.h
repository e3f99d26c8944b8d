#pragma once
// The page permissions a PIN user can be granted, in the order the pages list them. This is the
// one list in the code base: the PIN commands answer it and the upgrade steps grant all of it to
// the Admin user they make from an older single PIN.

#include <array>
#include <string_view>

namespace tillora::db {

inline constexpr std::array<std::string_view, 10> k_permission_names{
    "dashboard", "items",   "production", "sales",   "sales_history",
    "customers", "credits", "cash",       "reports", "settings",
};

constexpr const std::array<std::string_view, 10>& all_permission_names() {
    return k_permission_names;
}

}  // namespace tillora::db
