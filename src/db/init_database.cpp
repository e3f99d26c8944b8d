#include "db/init_database.h"

#include <fmt/format.h>

#include "db/migrations.h"
#include "db/schema.h"
#include "util/command_error.h"

namespace tillora::db {
namespace {

constexpr std::string_view k_scheme = "sqlite:";
constexpr std::string_view k_mode = "?mode=rwc";
// The program's connections: more than the requests that the command workers and a shop's tills
// keep under way at once, so that reads, which the write-ahead log lets run side by side, do not
// queue for a connection behind one another (SQLite itself serialises the writes). Connections are
// opened only as they are needed and closed after their idle time.
constexpr size_t k_pool_connections = 64;

// The file path inside "sqlite:{path}?mode=rwc".
std::string path_of(std::string_view url) {
    if (url.substr(0, k_scheme.size()) == k_scheme) url.remove_prefix(k_scheme.size());
    if (url.size() >= k_mode.size() && url.substr(url.size() - k_mode.size()) == k_mode) {
        url.remove_suffix(k_mode.size());
    }
    return std::string(url);
}

template <class Step>
void run_step(std::string_view failure, Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        throw CommandError(fmt::format("{}: {}", failure, error.what()));
    }
}

}  // namespace

std::string database_url(std::string_view path) { return fmt::format("sqlite:{}{}", path, k_mode); }

std::shared_ptr<DbPool> init_database(std::string_view url) {
    std::shared_ptr<DbPool> pool;
    run_step("Failed to connect to database", [&] {
        pool = DbPool::connect(
            PoolOptions{.file = path_of(url), .max_connections = k_pool_connections});
    });
    run_step("Failed to create tables", [&] { create_tables(*pool); });
    run_step("Failed to run migrations", [&] { run_migrations(*pool); });
    return pool;
}

}  // namespace tillora::db
