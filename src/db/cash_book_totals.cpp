/*
 * Keeps running sums of the cash book in a table of four rows, one for each pair of account and
 * type, so that totals can be read without scanning cash_flow. prepare_cash_book_totals creates
 * the table, fills it from the existing rows and installs triggers that carry later inserts, edits
 * and deletions into it. The fill and the triggers share on_cent and cash_account_of, so they
 * count a row alike. kept_cash_book_cents reads the sums and answers nothing when they are not
 * exact, so its caller must be ready for that.
 */
#include "db/cash_book_totals.h"

#include <fmt/format.h>

#include "db/migrations.h"
#include "db/query.h"
#include "db/writes/stored_amounts.h"

namespace tillora::db {
namespace {

constexpr std::string_view k_create_table =
    R"(CREATE TABLE cash_book_totals (
    account TEXT NOT NULL,
    type TEXT NOT NULL,
    cents INTEGER NOT NULL DEFAULT 0,
    off_cent_rows INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (account, type)
))";

// Whether the row's amount is a whole cent as round_to_cents writes it (the number nearest to
// cents / 100), within the bound of every stored amount, so its cents fit in the integer sum.
std::string on_cent(std::string_view row) {
    // `row` is a prefix with its dot, such as "NEW.". An amount of 3.19 rounds to 319 and back to
    // 3.19, so it passes; 3.195 comes back as another number and does not.
    return fmt::format("({0}amount = ROUND({0}amount * 100) / 100.0 AND ABS({0}amount) <= {1})",
                       row, k_largest_amount);
}

// What the row adds to its account's sum (`sign` "+") or takes from it ("-"). A type other than
// IN or OUT matches no row of the totals, as it counts in neither sum.
std::string counted(std::string_view row, std::string_view sign) {
    // A row goes either into the cents or into the off-cent count: 3.19 adds 319 and 0, 3.195 adds
    // 0 and 1. Taking a row out uses the same test with "-", so it undoes exactly what adding it
    // did.
    return fmt::format(
        "UPDATE cash_book_totals SET cents = cents {1} CASE WHEN {2} THEN CAST(ROUND({0}amount * "
        "100) AS INTEGER) ELSE 0 END, off_cent_rows = off_cent_rows {1} CASE WHEN {2} THEN 0 ELSE "
        "1 END WHERE account = {3} AND type = {0}type;",
        row, sign, on_cent(row), cash_account_of(row));
}

std::string trigger(std::string_view event, std::string_view body) {
    // The trigger's name takes the event's first word, so "UPDATE OF type, amount, payment_method"
    // gives cash_book_totals_UPDATE; an event without a blank is used whole.
    return fmt::format("CREATE TRIGGER cash_book_totals_{0} AFTER {1} ON cash_flow BEGIN {2} END",
                       event.substr(0, event.find(' ')), event, body);
}

}  // namespace

std::string cash_account_of(std::string_view row) {
    // A null method fails the comparison and falls to the drawer. The two results must match the
    // account names inserted into the totals table.
    return fmt::format("(CASE WHEN {0}payment_method = 'online' THEN 'online' ELSE 'drawer' END)",
                       row);
}

void prepare_cash_book_totals(DbPool& pool) {
    auto connection = pool.acquire();
    Transaction transaction(*connection);
    // Table, fill and triggers are committed together, so an existing table means that all of them
    // are in place.
    if (table_exists(*connection, "cash_book_totals")) return;
    execute(*connection, k_create_table);
    execute(*connection,
            "INSERT INTO cash_book_totals (account, type) VALUES ('drawer', 'IN'), ('drawer', "
            "'OUT'), ('online', 'IN'), ('online', 'OUT')");
    const std::string rows_of_total = fmt::format(
        "FROM cash_flow f WHERE f.type = cash_book_totals.type AND {} = cash_book_totals.account",
        cash_account_of("f."));
    // SUM over no rows is null, which the cents column refuses, hence the COALESCE to 0.
    execute(*connection,
            fmt::format("UPDATE cash_book_totals SET cents = (SELECT COALESCE(SUM(CASE WHEN {0} "
                        "THEN CAST(ROUND(f.amount * 100) AS INTEGER) ELSE 0 END), 0) {1}), "
                        "off_cent_rows = (SELECT COUNT(*) {1} AND NOT {0})",
                        on_cent("f."), rows_of_total));
    execute(*connection, trigger("INSERT", counted("NEW.", "+")));
    // The old row is taken out and the new one added, so moving an IN of 5.00 from drawer to
    // online takes 500 from one sum and adds it to the other. Edits to other columns, such as the
    // description, do not fire this trigger.
    execute(*connection, trigger("UPDATE OF type, amount, payment_method",
                                 counted("OLD.", "-") + " " + counted("NEW.", "+")));
    execute(*connection, trigger("DELETE", counted("OLD.", "-")));
    transaction.commit();
}

std::optional<CashBookCents> kept_cash_book_cents(Connection& connection) {
    // SQLite turns an integer sum that overflows into a floating-point number, so a cents value
    // that is no longer an integer counts as inexact too. Each CASE picks a single row of the
    // table, and SUM skips the nulls of the others.
    return fetch_one(
        connection,
        "SELECT SUM(off_cent_rows) + SUM(typeof(cents) <> 'integer') as off_cent, SUM(CASE WHEN "
        "account = 'drawer' AND type = 'IN' THEN cents END) as drawer_in, SUM(CASE WHEN account = "
        "'drawer' AND type = 'OUT' THEN cents END) as drawer_out, SUM(CASE WHEN account = 'online' "
        "AND type = 'IN' THEN cents END) as online_in, SUM(CASE WHEN account = 'online' AND type = "
        "'OUT' THEN cents END) as online_out FROM cash_book_totals",
        {}, [](const Row& row) -> std::optional<CashBookCents> {
            if (row.integer("off_cent") != 0) return std::nullopt;
            return CashBookCents{row.integer("drawer_in"), row.integer("drawer_out"),
                                 row.integer("online_in"), row.integer("online_out")};
        });
}

}  // namespace tillora::db
