#pragma once
// Whether an update stamps the row's `updated_at`: the terminal's own changes do; a LAN peer's
// changes of the settings row and of production entries leave the stamp as it was, so that it
// keeps telling when this terminal last edited them.

namespace tillora::db {

enum class Stamp { updated_at, keep };

}  // namespace tillora::db
