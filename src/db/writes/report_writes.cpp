/*
 * Keeps the list of daily report files and their upload flag, one SQL statement per call.
 */
#include "db/writes/report_writes.h"

#include <string>

#include "db/query.h"

namespace tillora::db {

void record_day_report(Connection& connection, std::string_view date, std::string_view file_path) {
    // REPLACE deletes the old row first, so its id need not survive.
    execute(
        connection,
        "INSERT OR REPLACE INTO reports (date, file_path, uploaded_to_drive) VALUES (?1, ?2, 0)",
        {std::string(date), std::string(file_path)});
}

void mark_report_uploaded(Connection& connection, std::int64_t id) {
    execute(connection, "UPDATE reports SET uploaded_to_drive = 1 WHERE id = ?1", {id});
}

}  // namespace tillora::db
