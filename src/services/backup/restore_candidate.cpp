#include "services/backup/restore_candidate.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <fstream>

#include "db/change_counters.h"
#include "db/db_error.h"
#include "db/init_database.h"
#include "db/query.h"
#include "services/backup/sqlite_snapshot.h"
#include "util/command_error.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// Every SQLite database file begins with these 16 bytes; an empty or foreign file would otherwise
// open as a fresh empty database.
bool has_sqlite_header(const fs::path& file) {
    static constexpr char k_header[16] = "SQLite format 3";  // with its closing zero byte
    std::array<char, 16> start{};
    std::ifstream in(file, std::ios::binary);
    return in.read(start.data(), start.size()) && std::memcmp(start.data(), k_header, 16) == 0;
}

int page_size_of(db::DbPool& pool) {
    auto connection = pool.acquire();
    return db::fetch_one(*connection, "PRAGMA page_size", {},
                         [](const db::Row& row) { return static_cast<int>(row.integer_at(0)); });
}

// What every release of this program has had: the settings, whose business name kept its first
// column name `bakery_name`, and the products. The other tables and columns came with later
// releases (the upgrade steps add them), so an older release's backup may lack them. Another
// program's database lacks these, and the upgrade steps would make an empty shop of it, so it is
// refused before anything changes.
bool holds_core_tables(const SqliteFile& file) {
    return file.first_column(
               "SELECT COUNT(DISTINCT t.name COLLATE NOCASE) FROM sqlite_master t, "
               "pragma_table_info(t.name) c WHERE t.type = 'table' AND ((t.name = 'settings' "
               "COLLATE NOCASE AND c.name = 'bakery_name' COLLATE NOCASE) OR (t.name = 'items' "
               "COLLATE NOCASE AND c.name = 'name' COLLATE NOCASE))") ==
           std::vector<std::string>{"2"};
}

// A database in write-ahead-log mode cannot take pages of another size, so a candidate written
// with a different page size is rebuilt with the live one first.
void check_file(const fs::path& candidate, int live_page_size) {
    if (!has_sqlite_header(candidate)) throw CommandError(k_not_a_database_text);
    try {
        SqliteFile file(candidate);
        if (file.first_column("PRAGMA integrity_check") != std::vector<std::string>{"ok"}) {
            throw CommandError(k_damaged_database_text);
        }
        if (!holds_core_tables(file)) throw CommandError(k_foreign_database_text);
        if (file.first_column("PRAGMA page_size").at(0) != std::to_string(live_page_size)) {
            file.first_column("PRAGMA journal_mode = DELETE");
            file.first_column(fmt::format("PRAGMA page_size = {}", live_page_size));
            file.first_column("VACUUM");
        }
    } catch (const db::DbError&) {
        throw CommandError(k_damaged_database_text);
    }
}

}  // namespace

void check_and_upgrade(const fs::path& candidate, db::DbPool& live) {
    check_file(candidate, page_size_of(live));
    // The same steps as at start; the pool ends here, closing the candidate.
    db::init_database(db::database_url(candidate.string()));
}

void replace_live_data(const fs::path& candidate, db::DbPool& live) {
    SqliteFile source(candidate);
    auto connection = live.acquire();
    const json before = db::read_data_versions(*connection);
    copy_database(source.handle(), connection->handle());
    db::move_counters_past(*connection, before);
}

}  // namespace tillora
