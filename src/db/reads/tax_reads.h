#pragma once
// The taxes family's reads, each written once for the terminal's tax commands and the LAN
// server's tax routes: the tax list as the till applies it, and the highest list position, after
// which a new tax is put.

#include <string>

namespace tillora::db {

// Every tax (`taxes` columns), by position and then id.
const std::string& taxes_sql();

// {max}: the highest position of a tax, NULL without taxes.
const std::string& highest_tax_position_sql();

}  // namespace tillora::db
