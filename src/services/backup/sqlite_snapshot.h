#pragma once
// Whole-database copies through SQLite's online backup API. A copy runs as one step, so it reads
// the source inside one read transaction (one moment of the data, however many writers go on) and
// writes the target inside one write transaction (all of it or, on failure, nothing). No side
// files are copied by hand: the engine reads what the source's write-ahead log holds.

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tillora {

// Owns a plain SQLite connection on one file, outside the pool (a snapshot being written, a
// candidate being checked). Closed when this ends.
class SqliteFile {
  public:
    // Opens read-write (a write-ahead-log file needs its shared-memory index even to be read),
    // creating an empty database when missing. Throws DbError with SQLite's text.
    explicit SqliteFile(const std::filesystem::path& file);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* handle() const { return m_db; }

    // Runs `sql` (no parameters) and gives the first column of each row as text, NULL as "".
    // Throws DbError.
    std::vector<std::string> first_column(const std::string& sql) const;

  private:
    sqlite3* m_db = nullptr;
};

// Copies the whole "main" database of `source` over that of `target`. A busy target is waited for
// with its busy time-out. Throws DbError with SQLite's text; the target is then unchanged.
void copy_database(sqlite3* source, sqlite3* target);

// Fills the empty file `target` with one moment of `source`, in rollback-journal mode so that the
// copy stands alone without side files. Throws DbError; the caller removes the file then.
void write_snapshot(sqlite3* source, const std::filesystem::path& target);

}  // namespace tillora
