/*
 * Checks prepared queries on a single connection: that statements in use are not disturbed by
 * others, and that failures carry SQLite's code and message. The first two tests keep one Query
 * part-way through its rows while other SQL runs, then step it again to see that its position
 * held.
 */
#include "db/query.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/temp_dir.h"

namespace tillora::db {
namespace {

using namespace std::chrono_literals;

// The folder is declared first because the connection's initializer needs its path, and so the
// connection is destroyed before the folder.
struct ThreeRows {
    testing::TempDir dir;
    Connection connection{dir.path() / "query.db", 1s};
    ThreeRows() {
        connection.execute_script(
            "CREATE TABLE t (id INTEGER PRIMARY KEY); INSERT INTO t VALUES (1), (2), (3);");
    }
};

TEST(Query, AQueryNestedInALoopOverTheSameSqlLeavesTheOuterOneWhereItWas) {
    ThreeRows db;
    constexpr std::string_view sql = "SELECT id FROM t ORDER BY id";
    Query outer(db.connection, sql);
    int steps = 0;
    // The cap of 10 ends the loop should the inner query keep rewinding the outer one, which would
    // otherwise return row 1 for ever.
    while (outer.step() && steps < 10) {
        ++steps;
        Query inner(db.connection, sql);
        ASSERT_TRUE(inner.step());
        EXPECT_EQ(inner.row().integer("id"), 1);
    }
    EXPECT_EQ(steps, 3);
}

TEST(Query, FillingTheCacheNeverFinalizesAStatementInUse) {
    ThreeRows db;
    Query held(db.connection, "SELECT id FROM t ORDER BY id");
    ASSERT_TRUE(held.step());
    // The number makes each SQL text different, so the cache receives more statements than it can
    // hold while `held` stays on row 1.
    for (size_t i = 0; i < Connection::k_statement_cache_size + 5; ++i) {
        execute(db.connection, fmt::format("SELECT {}", i));
    }
    ASSERT_TRUE(held.step());
    EXPECT_EQ(held.row().integer("id"), 2);
}

TEST(Query, FailuresCarryTheExtendedCodeAndSqlitesMessage) {
    ThreeRows db;
    db.connection.execute_script(
        "CREATE TABLE u (name TEXT NOT NULL UNIQUE); INSERT INTO u VALUES ('a');");
    struct Case {
        const char* sql;
        int code;
        const char* message;
    };
    // A duplicate INTEGER PRIMARY KEY has its own extended code, yet SQLite words the message as a
    // UNIQUE failure.
    const Case cases[] = {
        {"INSERT INTO u VALUES ('a')", SQLITE_CONSTRAINT_UNIQUE,
         "UNIQUE constraint failed: u.name"},
        {"INSERT INTO u VALUES (NULL)", SQLITE_CONSTRAINT_NOTNULL,
         "NOT NULL constraint failed: u.name"},
        {"INSERT INTO t VALUES (1)", SQLITE_CONSTRAINT_PRIMARYKEY,
         "UNIQUE constraint failed: t.id"},
        {"SELECT missing FROM t", SQLITE_ERROR, "no such column: missing"},
    };
    for (const Case& c : cases) {
        try {
            execute(db.connection, c.sql);
            ADD_FAILURE() << c.sql << " did not fail";
        } catch (const DbError& error) {
            EXPECT_EQ(error.code(), c.code) << c.sql;
            EXPECT_STREQ(error.what(), c.message) << c.sql;
            EXPECT_EQ(error.route_text(),
                      fmt::format("error returned from database: (code: {}) {}", c.code, c.message))
                << c.sql;
        }
    }
}

}  // namespace
}  // namespace tillora::db
