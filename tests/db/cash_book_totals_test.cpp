/*
 * Checks the cash book sums that the database keeps in whole cents against sums taken afresh from
 * the cash_flow rows. Each case opens a new database, adds the same starting rows, changes them
 * with plain SQL and then compares both results for the drawer and the online account. It also
 * checks whether the kept cents could be used, since the sums must be right even when they cannot.
 * The last test carries the same comparison through replacing a live database with another file.
 */
#include "db/cash_book_totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/init_database.h"
#include "db/query.h"
#include "db/reads/cash_reads.h"
#include "services/backup/restore_candidate.h"
#include "support/kept_figures.h"
#include "support/temp_dir.h"
#include "util/cents.h"

namespace tillora::db {
namespace {

// The rows every case starts from: both accounts, both types, a row of neither type, and amounts
// whose plain sum carries binary noise (0.1 + 0.2).
constexpr const char* k_rows =
    "INSERT INTO cash_flow (id, date, type, category, amount, payment_method) VALUES "
    "(1, '2026-01-01', 'IN', 'Sales', 0.1, 'cash'), (2, '2026-01-01', 'IN', 'Sales', 0.2, "
    "'cash'), (3, '2026-01-02', 'OUT', 'Expense', 12.35, 'cash'), (4, '2026-01-02', 'IN', "
    "'Sales', 1000.07, 'online'), (5, '2026-01-03', 'OUT', 'Sales Return', 7.5, 'online'), (6, "
    "'2026-01-03', 'in', 'Sales', 99, 'cash')";

// The sums of the rows themselves, each rounded to the cent, as the cash book always answered.
CashBookSums plain_sums(Connection& connection) {
    // Any method other than 'online' counts as the drawer, and IS NOT also lets a NULL method in,
    // where <> would drop it. The type must match exactly, so the row of type 'in' enters no sum.
    // COALESCE turns the NULL that SUM gives without matching rows into 0.0.
    return fetch_one(
        connection,
        "SELECT COALESCE(SUM(CASE WHEN type = 'IN' AND payment_method IS NOT 'online' THEN amount "
        "END), 0.0) as a, COALESCE(SUM(CASE WHEN type = 'OUT' AND payment_method IS NOT 'online' "
        "THEN amount END), 0.0) as b, COALESCE(SUM(CASE WHEN type = 'IN' AND payment_method = "
        "'online' THEN amount END), 0.0) as c, COALESCE(SUM(CASE WHEN type = 'OUT' AND "
        "payment_method = 'online' THEN amount END), 0.0) as d FROM cash_flow",
        {}, [](const Row& row) {
            // The rounding comes after the summing: 0.1 + 0.2 adds up to 0.30000000000000004 and
            // is then rounded to 0.3.
            const auto cents = [&](const char* name) { return round_to_cents(row.real(name)); };
            return CashBookSums{{cents("a"), cents("b")}, {cents("c"), cents("d")}};
        });
}

// Compares the doubles exactly, without a tolerance, so both sides must round to the very same
// value.
void expect_same(const CashBookSums& kept, const CashBookSums& plain, const std::string& label) {
    EXPECT_EQ(kept.drawer.in, plain.drawer.in) << label;
    EXPECT_EQ(kept.drawer.out, plain.drawer.out) << label;
    EXPECT_EQ(kept.online.in, plain.online.in) << label;
    EXPECT_EQ(kept.online.out, plain.online.out) << label;
}

class CashBookTotalsTest : public ::testing::Test {
  protected:
    // The name becomes the file's name in the test's folder, so two databases opened by one test
    // need different names or they would share their rows.
    std::shared_ptr<DbPool> open(const char* name) {
        return init_database(database_url((m_dir.path() / name).string()));
    }

    // A member of the fixture, so the folder outlives the pools, which the tests hold as locals.
    testing::TempDir m_dir;
};

TEST_F(CashBookTotalsTest, EveryChangeOfARowKeepsTheSumsOfTheRows) {
    struct Case {
        const char* name;
        std::vector<const char*> statements;
        // False means that kept_cash_book_cents has no value. The sums are compared in that case
        // too and must still equal those of the rows.
        bool kept;  // whether the sums are read from the kept cents afterwards
    };
    // Two rows of 0.125 add up to 0.25, but rounding each to 0.13 first would give 0.26, so such
    // amounts cannot be kept as cents. The integer case starts a total at the largest 64-bit
    // value, and the 100 cents of the next row would pass it. Once the odd amount is edited back
    // or its row deleted, the kept cents are usable again.
    const Case cases[] = {
        {"nothing", {}, true},
        {"add",
         {"INSERT INTO cash_flow (date, type, amount, payment_method) VALUES ('2026-02-01', 'IN', "
          "5.55, 'online'), ('2026-02-01', 'OUT', 0.01, 'cash')"},
         true},
        {"edit amount", {"UPDATE cash_flow SET amount = 0.3 WHERE id = 1"}, true},
        {"change method", {"UPDATE cash_flow SET payment_method = 'online' WHERE id = 3"}, true},
        {"change method of every row", {"UPDATE cash_flow SET payment_method = 'online'"}, true},
        {"change type", {"UPDATE cash_flow SET type = 'OUT' WHERE id = 4"}, true},
        {"type of neither sum", {"UPDATE cash_flow SET type = 'out' WHERE id = 5"}, true},
        {"into a sum", {"UPDATE cash_flow SET type = 'IN' WHERE id = 6"}, true},
        {"edit date and text",
         {"UPDATE cash_flow SET date = '2025-01-01', description = 'x'"},
         true},
        {"delete", {"DELETE FROM cash_flow WHERE id IN (2, 4)"}, true},
        {"delete all", {"DELETE FROM cash_flow"}, true},
        {"amount off the cent",
         {"INSERT INTO cash_flow (date, type, amount) VALUES ('2026-02-01', 'IN', 0.125), "
          "('2026-02-01', 'IN', 0.125)"},
         false},
        {"off the cent edited back",
         {"UPDATE cash_flow SET amount = 3.1900000000000004 WHERE id = 1",
          "UPDATE cash_flow SET amount = 3.19 WHERE id = 1"},
         true},
        {"sum past the integers",
         {"UPDATE cash_book_totals SET cents = 9223372036854775807 WHERE account = 'drawer' AND "
          "type = 'IN'",
          "INSERT INTO cash_flow (date, type, amount) VALUES ('2026-02-01', 'IN', 1)"},
         false},
        {"off the cent deleted",
         {"INSERT INTO cash_flow (id, date, type, amount) VALUES (9, '2026-02-01', 'OUT', 1e13)",
          "DELETE FROM cash_flow WHERE id = 9"},
         true},
    };
    for (const Case& c : cases) {
        auto pool = open(c.name);
        auto connection = pool->acquire();
        // The rows go in after init_database, so the kept sums have to follow these inserts as
        // well as the case's own statements.
        execute(*connection, k_rows);
        for (const char* sql : c.statements) execute(*connection, sql);
        expect_same(cash_book_sums(*connection, std::nullopt), plain_sums(*connection), c.name);
        EXPECT_EQ(kept_cash_book_cents(*connection).has_value(), c.kept) << c.name;
    }
}

TEST_F(CashBookTotalsTest, TheBalanceAnswersTheKeptSums) {
    auto pool = open("shop.db");
    auto connection = pool->acquire();
    execute(*connection, k_rows);
    // The drawer is 0.3 - 12.35 = -12.05 and the online account 1000.07 - 7.5 = 992.57. The 99 of
    // the row typed 'in' appears in neither.
    EXPECT_EQ(cash_balance(*connection), (json{{"balance", -12.05},
                                               {"total_in", 0.3},
                                               {"total_out", 12.35},
                                               {"online_balance", 992.57},
                                               {"online_in", 1000.07},
                                               {"online_out", 7.5}}));
}

// A restore and an archive's import put a checked file in place of the live data: the sums are
// then those of its rows, whether it was written by this release or by one without the totals.
TEST_F(CashBookTotalsTest, ARestoredFileBringsTheSumsOfItsRows) {
    for (const bool older : {false, true}) {
        const std::string label = older ? "older release" : "this release";
        const auto candidate_path = m_dir.path() / (label + ".db");
        {
            // The inner block closes the candidate's connection and pool before the file is
            // checked and copied from.
            auto candidate = init_database(database_url(candidate_path.string()));
            auto connection = candidate->acquire();
            execute(*connection, k_rows);
            // Row 6 has type 'in', so its new amount must stay out of the sums: drawer.in remains
            // 0.3.
            execute(*connection, "UPDATE cash_flow SET amount = 40.4 WHERE id = 6");
            if (older) {
                // These statements run before the 60.6 row is added, so that row can only reach
                // the kept sums if they are made again from the rows.
                for (const std::string& sql : testing::k_without_kept_figures)
                    execute(*connection, sql);
                execute(*connection,
                        "INSERT INTO cash_flow (date, type, amount) VALUES ('2026-03-01', 'IN', "
                        "60.6)");
            }
        }
        auto live = open(("live " + label + ".db").c_str());
        // This amount must be gone after the replacement; if it survived, drawer.in would be
        // higher by 1234.56. The connection is a temporary and is given back at the end of the
        // statement, before the live data is replaced.
        execute(*live->acquire(),
                "INSERT INTO cash_flow (date, type, amount) VALUES ('2026-01-01', 'IN', 1234.56)");
        check_and_upgrade(candidate_path, *live);
        replace_live_data(candidate_path, *live);
        auto connection = live->acquire();
        expect_same(cash_book_sums(*connection, std::nullopt), plain_sums(*connection), label);
        // An absolute figure beside the comparison, which would also pass if both sides read the
        // wrong rows. The older file gives 0.3 + 60.6 = 60.9.
        EXPECT_EQ(cash_book_sums(*connection, std::nullopt).drawer.in, older ? 60.9 : 0.3) << label;
        EXPECT_TRUE(kept_cash_book_cents(*connection).has_value()) << label;
    }
}

}  // namespace
}  // namespace tillora::db
