#pragma once
// Adding and renaming a category, for the terminal's commands and the LAN route alike. A name is
// stored trimmed, never empty ("Category name is required") and within its length, and it is free
// in any letter case ("A category with the name \"{}\" already exists"), also when two tills add
// it at once (the table's unique name). A rename carries the new name to every product with the
// old one. Each runs in one write transaction; a refusal throws CommandError and writes nothing.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace tillora {

struct AddedCategory {
    std::int64_t id = 0;
    std::string name;  // as stored
};

AddedCategory add_category(db::Connection& connection, std::string_view name);

// Refuses "Category not found" for an id without a row.
void update_category(db::Connection& connection, std::int64_t id, std::string_view name);

}  // namespace tillora
