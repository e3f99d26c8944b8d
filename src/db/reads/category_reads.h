#pragma once
// The categories family's reads, each written once for the terminal's item and category commands,
// the category service and the LAN server's category routes: the category list that the product
// form offers, a category's name, which a rename carries to its products, and how many products
// bear a category, which keeps it from being deleted.

#include <string>

namespace tillora::db {

// Every category, by name compared byte for byte, so capitals sort before small letters.
const std::string& categories_sql();

// {name} of the category ?1.
const std::string& category_name_sql();

// {count}: the products of any status whose category is the name of the category ?1.
const std::string& category_item_count_sql();

}  // namespace tillora::db
