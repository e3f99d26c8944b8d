#pragma once
// Result rows as the LAN routes answer them: one object per row, a key per result column (the
// last of two columns with one name wins), each value typed by the column's declared type and
// the value's storage class:
//   - declared INT... or BOOL... (an integer column): the integer; any other stored value is null;
//   - declared REAL, FLOA..., DOUB... (a real column): the finite real; any other value is null;
//   - anything else, expressions included: text, integer or finite real as stored; NULL, a blob
//     and a non-finite real are null.
// A value that fits none of these is null; a row never fails to convert.

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/query.h"
#include "services/lan_server/lan_route.h"

namespace tillora {

json row_to_json(const db::Row& row);

// The answer of every row of the statement as an array (empty for none), on a connection of the
// route's pool, written straight to JSON text: lists of a hundred thousand products are answered
// without building a value per row. A database failure throws DbError, which the router answers
// with its coded text.
LanAnswer rows_answer(const LanRequest& request, std::string_view sql, db::Params params = {});

// Every row's object, as an array, for the reads that gather several statements on one connection.
json query_rows(db::Connection& connection, std::string_view sql, db::Params params = {});

// The first row's object, or null when there is none.
json query_row(db::Connection& connection, std::string_view sql, db::Params params = {});
// The same as an answer, written straight to JSON text as rows_answer writes its rows.
LanAnswer row_answer(const LanRequest& request, std::string_view sql, db::Params params = {});

// For the reads that answer a default instead of an error: the first column of the first row when
// it holds an integer; nothing for no row, any other value or any failure.
std::optional<std::int64_t> query_integer(const LanRequest& request, std::string_view sql,
                                          db::Params params = {});

}  // namespace tillora
