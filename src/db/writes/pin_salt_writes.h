#pragma once
// The shop's PIN salt (util/pin_secret.h): one random salt per database, under which every PIN of
// the shop is sealed. It lives in the database so that a backup restored on another computer
// keeps finding its PINs at the cost of one derivation.

#include <string>

#include "db/connection.h"

namespace tillora::db {

// The shop's salt, made at its first need. Two callers at once get the same one.
std::string shop_pin_salt(Connection& connection);

}  // namespace tillora::db
