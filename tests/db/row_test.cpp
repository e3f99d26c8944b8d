#include "db/row.h"

#include <gtest/gtest.h>

#include <functional>

#include "db/pool.h"
#include "db/query.h"
#include "support/temp_dir.h"
#include "util/command_error.h"

namespace tillora::db {
namespace {

class RowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_pool = DbPool::connect(PoolOptions{.file = m_dir.path() / "rows.db"});
    }

    // The error text of reading the first row of `sql` with `read`, or "" when it succeeds.
    template <class Read>
    std::string error_of(std::string_view sql, Read read) {
        auto connection = m_pool->acquire();
        try {
            fetch_one(*connection, sql, {}, read);
            return "";
        } catch (const CommandError& error) {
            return error.what();
        }
    }

    testing::TempDir m_dir;
    std::shared_ptr<DbPool> m_pool;
};

TEST_F(RowTest, NullInARequiredFieldReadsAsZero) {
    auto connection = m_pool->acquire();
    auto values = fetch_one(
        *connection, "SELECT NULL AS i, NULL AS r, NULL AS t, (SELECT SUM(1) WHERE 0) AS s", {},
        [](const Row& row) {
            return std::make_tuple(row.integer("i"), row.real("r"), row.text("t"), row.integer("s"),
                                   row.opt_text("t"));
        });
    EXPECT_EQ(values, std::make_tuple(std::int64_t{0}, 0.0, std::string(), std::int64_t{0},
                                      std::optional<std::string>()));
}

TEST_F(RowTest, RefusesMissingColumnsOtherStorageClassesAndBadPositions) {
    struct Case {
        const char* sql;
        std::function<void(const Row&)> read;
        const char* error;
    };
    const Case cases[] = {
        {"SELECT 1 AS a", [](const Row& r) { r.opt_integer("b"); }, "no column found for name: b"},
        {"SELECT 0 AS stock", [](const Row& r) { r.real("stock"); },
         "error occurred while decoding column \"stock\": mismatched types; field of SQL type REAL "
         "is "
         "not compatible with a value of SQL type INTEGER"},
        {"SELECT 2.5 AS id", [](const Row& r) { r.integer("id"); },
         "error occurred while decoding column \"id\": mismatched types; field of SQL type INTEGER "
         "is "
         "not compatible with a value of SQL type REAL"},
        {"SELECT x'00' AS name", [](const Row& r) { r.text("name"); },
         "error occurred while decoding column \"name\": mismatched types; field of SQL type TEXT "
         "is "
         "not compatible with a value of SQL type BLOB"},
        {"SELECT 'x' AS a", [](const Row& r) { r.integer_at(1); },
         "column index out of bounds: the len is 1, but the index is 1"},
        {"SELECT 7 AS a", [](const Row& r) { r.text_at(0); },
         "error occurred while decoding column 0: mismatched types; field of SQL type TEXT is not "
         "compatible with a value of SQL type INTEGER"},
        {"SELECT CAST(x'ff' AS TEXT) AS t", [](const Row& r) { r.text("t"); },
         "error occurred while decoding column \"t\": invalid utf-8 sequence in text value"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(c.sql,
                           [&](const Row& row) {
                               c.read(row);
                               return 0;
                           }),
                  c.error)
            << c.sql;
    }
}

TEST_F(RowTest, AListFailsAsAWholeAtItsFirstBadRow) {
    auto connection = m_pool->acquire();
    EXPECT_THROW(fetch_all(*connection, "SELECT 1.0 AS v UNION ALL SELECT 2.0 UNION ALL SELECT 3",
                           {}, [](const Row& row) { return row.real("v"); }),
                 CommandError);
}

TEST_F(RowTest, FetchOneWithoutARowFails) {
    EXPECT_EQ(error_of("SELECT 1 AS a WHERE 0", [](const Row& row) { return row.integer("a"); }),
              "no rows returned by a query that expected to return at least one row");
}

}  // namespace
}  // namespace tillora::db
