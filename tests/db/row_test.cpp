/*
 * Checks how values are read out of a SQLite result row, by name or by position, and which error
 * text a refusal gives. Each test gets its own database file and pool from the fixture but creates
 * no tables: the rows come from SELECTs of constants. A reader lambda receives the row inside
 * fetch_one or fetch_all, and what it throws comes out through that call, where error_of turns it
 * into text to compare.
 */
#include "db/row.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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
    // SUM over no rows is NULL, so s covers a computed NULL beside the literal ones. Column t is
    // read twice: text gives an empty string, while opt_text keeps the NULL as an empty optional.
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
    // Storage classes are not converted, even where nothing would be lost: integer 0 is refused as
    // a real. Positions count from zero, so 1 is already outside a one-column row. The CAST makes
    // byte ff a TEXT value, which passes the class check and then fails as UTF-8.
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
    // The column has no declared type, so each row keeps its own class: 1.0 and 2.0 can be read,
    // then the integer 3 throws and no partial list comes back.
    EXPECT_THROW(fetch_all(*connection, "SELECT 1.0 AS v UNION ALL SELECT 2.0 UNION ALL SELECT 3",
                           {}, [](const Row& row) { return row.real("v"); }),
                 CommandError);
}

TEST_F(RowTest, FetchOneWithoutARowFails) {
    // WHERE 0 leaves no row for the reader, so the error comes from fetch_one itself.
    EXPECT_EQ(error_of("SELECT 1 AS a WHERE 0", [](const Row& row) { return row.integer("a"); }),
              "no rows returned by a query that expected to return at least one row");
}

// Names are found whatever order the fields are read in, on every row, and a name two columns
// share gives the first of them, as a scan from the first column would.
TEST_F(RowTest, FindsEachNamedColumnOnEveryRowWhateverTheReadingOrder) {
    struct Case {
        const char* name;
        std::vector<const char*> reads;
        std::vector<std::int64_t> first_row;
    };
    // In the first row v is 0, giving d=0, b=1, c=2, a=0 and the second d=10; the reader adds 1 to
    // each. The last case reads c first, so a search that went on from there would meet the second
    // d and give 11 in place of 1.
    const Case cases[] = {
        {"in selected order", {"a", "b", "c"}, {1, 2, 3}},
        {"backwards", {"c", "b", "a"}, {3, 2, 1}},
        {"one column twice", {"b", "b", "a", "c", "c"}, {2, 2, 1, 3, 3}},
        {"shared name after its later column", {"c", "d", "d"}, {3, 1, 1}},
    };
    auto connection = m_pool->acquire();
    for (const Case& c : cases) {
        const auto rows = fetch_all(
            *connection,
            "SELECT v AS d, v + 1 AS b, v + 2 AS c, v AS a, v + 10 AS d FROM "
            "(SELECT 0 AS v UNION ALL SELECT 100) ORDER BY v",
            {}, [&](const Row& row) {
                std::vector<std::int64_t> values;
                for (const char* name : c.reads) values.push_back(row.integer(name) + 1);
                return values;
            });
        ASSERT_EQ(rows.size(), 2u) << c.name;
        EXPECT_EQ(rows[0], c.first_row) << c.name;
        // With v at 100 each column is 100 higher: c, b, a must give 103, 102, 101.
        std::vector<std::int64_t> second = c.first_row;
        for (std::int64_t& value : second) value += 100;
        EXPECT_EQ(rows[1], second) << c.name;
    }
}

TEST_F(RowTest, AMissingNameFailsAfterOthersWereFound) {
    // The missing name contains both real names, so matching on part of a name would show up here.
    EXPECT_EQ(error_of("SELECT 1 AS a, 2 AS b",
                       [](const Row& row) { return row.integer("b") + row.integer("ab"); }),
              "no column found for name: ab");
}

}  // namespace
}  // namespace tillora::db
