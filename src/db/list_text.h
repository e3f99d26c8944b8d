#pragma once
// List answers written in one pass over the rows: each row is read into its record and written as
// text before the next row is read. A long list (a year of orders, the whole catalogue) so never
// exists as a vector of records or as a tree of values, only as its answer text.

#include <string>
#include <string_view>

#include "db/query.h"
#include "db/records/record.h"

namespace tillora::db {

// The JSON array of every row of the query, read with `read(const Row&)` and written in `form`;
// the first bad row fails the whole list, as with fetch_all.
template <JsonForm form = JsonForm::value, class Read>
std::string list_text(Connection& connection, std::string_view sql, Params params, Read read) {
    std::string out = "[";
    Query query(connection, sql, params);
    for (bool first = true; query.step(); first = false) {
        if (!first) out += ',';
        append_record_text<form>(out, read(query.row()));
    }
    out += ']';
    return out;
}

}  // namespace tillora::db
