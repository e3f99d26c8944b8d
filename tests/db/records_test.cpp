// The shared records of Parts 2.105 to 2.110 read from rows and written in both forms. Rows are
// mostly built with SELECT literals, so the tests do not depend on the schema.

#include <gtest/gtest.h>

#include "db/init_database.h"
#include "db/list_text.h"
#include "db/query.h"
#include "db/records/catalogue_records.h"
#include "db/records/customer_records.h"
#include "db/records/order_records.h"
#include "db/records/return_records.h"
#include "db/records/settings_records.h"
#include "support/temp_dir.h"
#include "util/command_error.h"

namespace tillora::db {
namespace {

// Has no FROM, so it yields exactly one row. It stops before the quantity column, which lets a
// test append `stock` or `current_quantity`, or leave it out to provoke the missing-column error.
constexpr std::string_view k_item_columns =
    "SELECT 4 AS id, 'Bread' AS name, 'Bakery' AS category, 30.0 AS cost_price, 50.0 AS "
    "selling_price, "
    "'piece' AS unit_type, 'active' AS status, NULL AS low_stock_threshold, NULL AS barcode, "
    "NULL AS image_path, '2024-05-01 10:00:00' AS created_at, '2024-05-02 11:00:00' AS updated_at";

// Gives each test a new database in its own folder, plus helpers that run a SELECT through a row
// reader. The reader is passed as a function, so the same helpers serve readers that return a
// struct, a json object or a plain value.
class RecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_pool = init_database(database_url((m_dir.path() / "business.db").string()));
        auto connection = m_pool->acquire();
        // Until the schema lands this creates the one table the tests need; afterwards it is a
        // no-op.
        connection->execute_script(
            "CREATE TABLE IF NOT EXISTS taxes (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT "
            "NULL, "
            "rate REAL NOT NULL DEFAULT 0, enabled INTEGER NOT NULL DEFAULT 1, sort_order INTEGER "
            "NOT NULL "
            "DEFAULT 0, created_at DATETIME DEFAULT CURRENT_TIMESTAMP)");
    }

    // The SQL takes no parameters and the result type is whatever `read` returns. The connection
    // is borrowed for this call and goes back when the helper returns, after the row has been
    // converted.
    template <class Read>
    auto one(std::string_view sql, Read read) {
        auto connection = m_pool->acquire();
        return fetch_one(*connection, sql, {}, read);
    }

    // Collects the converted rows before the connection goes back, so the result can be used after
    // the call. One row that cannot be read makes the whole call throw.
    template <class Read>
    auto all(std::string_view sql, Read read) {
        auto connection = m_pool->acquire();
        return fetch_all(*connection, sql, {}, read);
    }

    // The list answer of every row of `sql`, written in one pass.
    template <JsonForm form = JsonForm::value, class Read>
    std::string list(std::string_view sql, Read read) {
        // `form` comes first among the template parameters, so a caller can write
        // list<JsonForm::text>(sql, read) and still have the reader's type deduced.
        auto connection = m_pool->acquire();
        return list_text<form>(*connection, sql, {}, read);
    }

    // The error text of reading every row of `sql` with `read`, or "" when that succeeds.
    template <class Read>
    std::string error_of(std::string_view sql, Read read) {
        // Catches CommandError alone; another kind of exception escapes and fails the test instead
        // of being compared as text.
        try {
            all(sql, read);
            return "";
        } catch (const CommandError& error) {
            return error.what();
        }
    }

    // Declared before the pool, so that on destruction the pool lets go of the database before the
    // folder object is destroyed.
    testing::TempDir m_dir;
    std::shared_ptr<DbPool> m_pool;
};

// ---- row and JSON rules through the records ------------------------------------------

TEST_F(RecordsTest, NullInRequiredFieldsReadsAsZerosAndOptionalsAsNull) {
    // With NULL in every column but `stock`, the result shows which fields are required: id
    // becomes 0, name becomes \"\" and the prices become 0.0. Optional ones such as category and
    // status stay null.
    const Item item =
        one("SELECT NULL AS id, NULL AS name, NULL AS category, NULL AS cost_price, NULL AS "
            "selling_price, "
            "NULL AS unit_type, NULL AS status, NULL AS low_stock_threshold, NULL AS barcode, NULL "
            "AS image_path, "
            "NULL AS created_at, NULL AS updated_at, 0.0 AS stock",
            item_from_row);
    EXPECT_EQ(
        write_json(item_to_json(item)),
        R"({"barcode":null,"category":null,"cost_price":0.0,"created_at":null,"id":0,)"
        R"("image_path":null,"low_stock_threshold":null,"name":"","selling_price":0.0,"status":null,)"
        R"("stock":0.0,"unit_type":null,"updated_at":null})");

    // A SUM over no rows feeding a required integer reads as 0.
    const ReturnStats stats =
        one("SELECT (SELECT COUNT(*) WHERE 0) AS total_returns, (SELECT SUM(1) WHERE 0) AS "
            "total_refunded, "
            "(SELECT SUM(1) WHERE 0) AS full_returns, (SELECT SUM(1) WHERE 0) AS partial_returns",
            return_stats_from_row);
    // COUNT over no rows is 0, while SUM over no rows is NULL. The NULL becomes 0 in the required
    // full_returns and partial_returns, but stays null in total_refunded, which is optional.
    EXPECT_EQ(write_json(return_stats_to_json(stats)),
              R"({"full_returns":0,"partial_returns":0,"total_refunded":null,"total_returns":0})");
}

TEST_F(RecordsTest, IntegerInTheRealFieldStockFailsWithTheDecodeText) {
    // COALESCE(NULL, 0) produces an INTEGER, and a real field does not convert it. A query feeding
    // such a field has to fall back to 0.0 instead, as the stock level test does.
    EXPECT_EQ(error_of(std::string(k_item_columns) + ", COALESCE(NULL, 0) AS stock", item_from_row),
              "error occurred while decoding column \"stock\": mismatched types; field of SQL type "
              "REAL is "
              "not compatible with a value of SQL type INTEGER");
}

TEST_F(RecordsTest, MissingColumnFailsEvenForAnOptionalField) {
    // A NULL value and an absent column are different cases: category may be null, but its column
    // must be in the result. Several columns are absent here, and the error names category, the
    // first of them in the record's order.
    EXPECT_EQ(
        error_of("SELECT 1 AS id, 'Bread' AS name, 2.0 AS current_quantity", stock_level_from_row),
        "no column found for name: category");
    EXPECT_EQ(error_of(k_item_columns, item_from_row), "no column found for name: stock");
}

TEST_F(RecordsTest, ABadThirdRowFailsTheWholeList) {
    constexpr std::string_view sql =
        "WITH t(id, name) AS (VALUES (1, 'Bakery'), (2, 'Drinks'), (3, 4)) SELECT id, name FROM t";
    // The first two rows are good and the third has the integer 4 as its name. The error replaces
    // the whole result, so a caller does not get a list of two.
    EXPECT_EQ(error_of(sql, category_row_to_json),
              "error occurred while decoding column \"name\": mismatched types; field of SQL type "
              "TEXT is "
              "not compatible with a value of SQL type INTEGER");
    // The extra created_at column does no harm: the reader takes id and name and leaves the rest
    // out of the object.
    EXPECT_EQ(write_json(json(all("SELECT 1 AS id, 'Bakery' AS name, '2024' AS created_at",
                                  category_row_to_json))),
              R"([{"id":1,"name":"Bakery"}])");
}

TEST_F(RecordsTest, RealsAreWrittenInTheAnswerForm) {
    // The amounts sit around the points where the notation changes: 0.00001 is written out but
    // 1e-6 takes an exponent, and 1e16 gains a plus sign. Whole values such as 250.0 keep their
    // \".0\", so they still read as reals.
    const auto entries =
        all("WITH t(amount) AS (VALUES (5.0), (1e16), (1e-6), (0.1), (250.0), (0.00001)) "
            "SELECT 1 AS id, '2024-05-01' AS date, 'IN' AS type, NULL AS category, amount, "
            "'a \"b\"\nc é' AS description, NULL AS created_at, NULL AS updated_at, 'cash' AS "
            "payment_method FROM t",
            cash_flow_entry_from_row);
    std::vector<std::string> amounts;
    for (const CashFlowEntry& entry : entries)
        amounts.push_back(write_json(cash_flow_entry_to_json(entry)["amount"]));
    EXPECT_EQ(amounts,
              (std::vector<std::string>{"5.0", "1e+16", "1e-6", "0.1", "250.0", "0.00001"}));
    // Uses the 5.0 row. The description holds real quotes and a real line break, which come out
    // escaped, while é stays as it is.
    EXPECT_EQ(
        write_json(cash_flow_entry_to_json(entries.front())),
        R"({"amount":5.0,"category":null,"created_at":null,"date":"2024-05-01","description":"a \"b\"\nc é",)"
        R"("id":1,"payment_method":"cash","type":"IN","updated_at":null})");
}

TEST_F(RecordsTest, ItemStockValueFormIsSortedAndTextFormInDeclarationOrder) {
    const ItemStock item =
        one(std::string(k_item_columns) + ", 12.5 AS current_quantity", item_stock_from_row);
    // The value form orders keys by name, so barcode comes first whatever the order of the
    // columns.
    EXPECT_EQ(
        write_json(item_stock_to_json(item)),
        R"({"barcode":null,"category":"Bakery","cost_price":30.0,"created_at":"2024-05-01 10:00:00",)"
        R"("current_quantity":12.5,"id":4,"image_path":null,"low_stock_threshold":null,"name":"Bread",)"
        R"("selling_price":50.0,"status":"active","unit_type":"piece","updated_at":"2024-05-02 11:00:00"})");
    // The text form of the same record starts with id and follows the record's own field order.
    // The two forms differ in key order and not in values, so a text comparison has to know which
    // one it is given.
    EXPECT_EQ(
        item_stock_to_json_text(item),
        R"({"id":4,"name":"Bread","category":"Bakery","cost_price":30.0,"selling_price":50.0,)"
        R"("unit_type":"piece","status":"active","low_stock_threshold":null,"barcode":null,)"
        R"("image_path":null,"created_at":"2024-05-01 10:00:00","updated_at":"2024-05-02 11:00:00",)"
        R"("current_quantity":12.5})");
    // An absent record becomes the JSON word null, not an empty string or an empty object.
    EXPECT_EQ(item_stock_to_json_text(std::nullopt), "null");
}

// The list text written in one pass over the rows is the tree form's text, byte for byte: sorted
// keys, nulls, reals in the answer form and escapes.
TEST_F(RecordsTest, ValueTextOfAListIsTheTextOfItsTree) {
    // Row 1 is plain. Row 2 brings quotes, a line break, a null category and a large real; row 3
    // brings a control character, a backslash, an empty category, a small real and a negative
    // threshold. `n * 1.5` keeps stock REAL in each row: 1.5, 3.0 and 4.5.
    const std::string sql =
        "WITH t(n, name, category, price, threshold) AS (VALUES "
        "(1, 'Bread', 'Bakery', 50.0, 10), (2, 'a \"b\"' || char(10) || 'c é', NULL, 1e16, NULL), "
        "(3, char(1) || '€ \\', '', 0.00001, -3)) "
        "SELECT n AS id, name, category, 0.1 AS cost_price, price AS selling_price, NULL AS "
        "unit_type, "
        "'active' AS status, threshold AS low_stock_threshold, '200' || n AS barcode, NULL AS "
        "image_path, "
        "NULL AS created_at, NULL AS updated_at, n * 1.5 AS stock FROM t";
    // The three suffixes give zero, one and three rows, which covers the bare brackets, an element
    // without a comma and elements separated by commas.
    for (const char* rows : {" LIMIT 0", " LIMIT 1", ""}) {
        EXPECT_EQ(list(sql + rows, item_from_row),
                  write_json(records_to_json(all(sql + rows, item_from_row))))
            << rows;
    }
    // The loop shows just that both paths agree; this fixes what they agree on for an empty list.
    EXPECT_EQ(list(sql + " LIMIT 0", item_from_row), "[]");
}

// ---- catalogue records ------------------------------------------------------------------------

TEST_F(RecordsTest, TaxesAreReadBackAndAMissingTaxFails) {
    auto connection = m_pool->acquire();
    // The rate is given as the integer 16, but the column is declared REAL, so SQLite stores 16.0
    // and the strict real read accepts it.
    execute(*connection,
            "INSERT INTO taxes (name, rate, enabled, sort_order) VALUES ('GST', 16, 1, 0)");
    // SQLite keeps the last inserted id per connection, so it must be asked on the connection that
    // ran the INSERT.
    const std::int64_t id = last_insert_id(*connection);
    // Goes through the pool while `connection` is still borrowed. The INSERT ran outside a
    // transaction and is already committed, so another connection can see the row.
    const Tax tax = fetch_tax_row(*m_pool, id);
    json written = tax_to_json(tax);
    EXPECT_TRUE(written["created_at"].is_string());
    // The creation time is filled in by the database and differs from run to run, so it is checked
    // for its type and then removed before the exact comparison.
    written.erase("created_at");
    EXPECT_EQ(write_json(written), R"({"enabled":1,"id":)" + std::to_string(id) +
                                       R"(,"name":"GST","rate":16.0,"sort_order":0})");
    try {
        // This overload takes a connection instead of the pool. No tax has an id 100 above the one
        // just inserted, so the read finds no row and must throw instead of returning an empty
        // Tax.
        fetch_tax_row(*connection, id + 100);
        FAIL() << "no error";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(),
                     "no rows returned by a query that expected to return at least one row");
    }
}

TEST_F(RecordsTest, SingleColumnGetters) {
    // These getters are passed as row readers, and each needs just its own column, so the SELECT
    // can be as narrow as this.
    EXPECT_EQ(one("SELECT 9 AS id", row_get_id), 9);
    EXPECT_EQ(one("SELECT 'Cake' AS name", row_get_name), "Cake");
    EXPECT_EQ(one("SELECT 120.0 AS selling_price", row_get_selling_price), 120.0);
}

TEST_F(RecordsTest, ProductionEntryAndStockLevelWriteEveryKey) {
    // The fallback here is 0.0, so current_quantity arrives as REAL. With a plain 0 the read would
    // fail as it does for `stock`.
    const StockLevel level =
        one("SELECT 1 AS id, 'Bread' AS name, 'Bakery' AS category, 'piece' AS unit_type, 10 AS "
            "low_stock_threshold, "
            "COALESCE(NULL, 0.0) AS current_quantity, '2024-05-01 10:00:00' AS last_updated",
            stock_level_from_row);
    EXPECT_EQ(
        write_json(stock_level_to_json(level)),
        R"({"category":"Bakery","current_quantity":0.0,"id":1,"last_updated":"2024-05-01 10:00:00",)"
        R"("low_stock_threshold":10,"name":"Bread","unit_type":"piece"})");
    // The negative quantity must come through unchanged: reading and writing neither clamp it nor
    // drop its sign.
    const ProductionEntry entry =
        one("SELECT 3 AS id, 1 AS item_id, '2024-05-01' AS date, -2.0 AS quantity, 60.0 AS "
            "total_cost, NULL AS notes, "
            "NULL AS created_at, NULL AS updated_at, 'Bread' AS item_name, NULL AS category, "
            "'piece' AS unit_type",
            production_entry_from_row);
    EXPECT_EQ(
        write_json(production_entry_to_json(entry)),
        R"({"category":null,"created_at":null,"date":"2024-05-01","id":3,"item_id":1,"item_name":"Bread",)"
        R"("notes":null,"quantity":-2.0,"total_cost":60.0,"unit_type":"piece","updated_at":null})");
}

// ---- customer, credit and cash records --------------------------------------------------------

constexpr std::string_view k_customer_columns =
    "SELECT 2 AS id, 'Ali' AS name, '0300' AS phone, NULL AS address, 'active' AS status, "
    "NULL AS created_at, NULL AS updated_at";

TEST_F(RecordsTest, CustomerIsWrittenWithSortedKeysAndNullAddress) {
    EXPECT_EQ(
        write_json(customer_to_json(one(k_customer_columns, customer_from_row))),
        R"({"address":null,"created_at":null,"id":2,"name":"Ali","phone":"0300","status":"active",)"
        R"("updated_at":null})");
}

TEST_F(RecordsTest, CustomerWithStatsFallsBackToZeroCreditBalance) {
    // A REAL balance is taken as it stands, 75.5 here, which sets the baseline for the fallback
    // cases below.
    EXPECT_EQ(
        list(std::string(k_customer_columns) + ", 3 AS order_count, 75.5 AS credit_balance",
             customer_with_stats_from_row),
        R"([{"address":null,"created_at":null,"credit_balance":75.5,"id":2,"name":"Ali","order_count":3,)"
        R"("phone":"0300","status":"active","updated_at":null}])");
    // An INTEGER balance, a TEXT balance and a missing column all give 0.0; the row goes on.
    for (const char* balance : {", 0 AS credit_balance", ", 'x' AS credit_balance", ""}) {
        // The empty suffix leaves the credit_balance column out altogether. order_count is NULL in
        // these rows and reads as 0 by the ordinary rule for required integers, so both fields end
        // at zero by different routes.
        const json object =
            record_to_json(one(std::string(k_customer_columns) + ", NULL AS order_count" + balance,
                               customer_with_stats_from_row));
        // Compares written text because the json type treats 0 and 0.0 as equal; the text shows
        // that the fallback is a real.
        EXPECT_EQ(write_json(object["credit_balance"]), "0.0") << balance;
        EXPECT_EQ(object["order_count"], 0) << balance;
    }
    // The other fields fail as any read does.
    EXPECT_EQ(
        error_of(std::string(k_customer_columns) + ", 1.5 AS order_count, 0.0 AS credit_balance",
                 customer_with_stats_from_row),
        "error occurred while decoding column \"order_count\": mismatched types; field of SQL type "
        "INTEGER is not compatible with a value of SQL type REAL");
}

TEST_F(RecordsTest, CreditRecordsAndOneRowFetches) {
    // COUNT(DISTINCT 1) without a FROM sees one row and gives 1, so the subtraction yields an
    // INTEGER 0, the storage class the count field needs.
    const CreditSummary summary =
        one("SELECT COUNT(DISTINCT 1) - 1 AS customers_with_credit, COALESCE(NULL, 0.0) AS "
            "total_credit, "
            "0 AS total_credit_orders, NULL AS oldest_credit_date",
            credit_summary_from_row);
    EXPECT_EQ(
        write_json(credit_summary_to_json(summary)),
        R"({"customers_with_credit":0,"oldest_credit_date":null,"total_credit":0.0,"total_credit_orders":0})");

    const CustomerWithCredit customer =
        one("SELECT 2 AS id, 'Ali' AS name, NULL AS phone, NULL AS address, NULL AS status, 100.0 "
            "AS credit_balance, "
            "2 AS credit_orders_count, '2024-05-01 10:00:00' AS last_credit_date",
            customer_with_credit_from_row);
    EXPECT_EQ(
        write_json(customer_with_credit_to_json(customer)),
        R"({"address":null,"credit_balance":100.0,"credit_orders_count":2,"id":2,)"
        R"("last_credit_date":"2024-05-01 10:00:00","name":"Ali","phone":null,"status":null})");

    // Both parameters are bound as integers. The CAST turns 40 into 40.0 for the real
    // total_credit, while ?2 stays an integer for credit_count.
    const CreditBalance balance = credit_balance_from_row(
        *m_pool, "SELECT CAST(?1 AS REAL) AS total_credit, ?2 AS credit_count", {40, 2});
    EXPECT_EQ(write_json(credit_balance_to_json(balance)),
              R"({"credit_count":2,"total_credit":40.0})");

    EXPECT_EQ(
        fetch_count_row(*m_pool, "SELECT COUNT(*) AS count FROM (SELECT 1 UNION ALL SELECT 2)"), 2);
    // SUM over no rows is NULL, COALESCE makes it the integer 0, and the CAST makes that 0.0.
    // Without the CAST the read would be refused, as the last check of this test shows.
    EXPECT_EQ(fetch_total_row(
                  *m_pool,
                  "SELECT CAST(COALESCE(SUM(x), 0) AS REAL) AS total FROM (SELECT 1 AS x WHERE 0)"),
              0.0);
    // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs one common type to loop over. `WHERE 0` makes each query return no
    // row, which these fetches treat as an error and not as zero.
    for (auto fetch : {+[](DbPool& pool) { fetch_count_row(pool, "SELECT 1 AS count WHERE 0"); },
                       +[](DbPool& pool) { fetch_total_row(pool, "SELECT 1.0 AS total WHERE 0"); },
                       +[](DbPool& pool) {
                           credit_balance_from_row(
                               pool, "SELECT 1.0 AS total_credit, 1 AS credit_count WHERE 0");
                       }}) {
        try {
            fetch(*m_pool);
            ADD_FAILURE() << "no error";
        } catch (const CommandError& error) {
            EXPECT_STREQ(error.what(),
                         "no rows returned by a query that expected to return at least one row");
        }
    }
    // An INTEGER total fails like any real field.
    EXPECT_THROW(fetch_total_row(*m_pool, "SELECT 0 AS total"), CommandError);
}

// ---- order and sale records -------------------------------------------------------------------

constexpr std::string_view k_order_columns =
    "SELECT 7 AS id, '2024-05-01' AS date, NULL AS customer_id, 'cash' AS payment_method, 100.0 AS "
    "subtotal, "
    "116.0 AS total_amount, 1 AS item_count, NULL AS notes, 'completed' AS status, 0.0 AS "
    "discount_percent, "
    "0.0 AS discount_amount, NULL AS tax_name, 0.0 AS tax_rate, 16.0 AS tax_amount, "
    "'2024-05-01 10:00:00' AS created_at, NULL AS updated_at, NULL AS customer_name, NULL AS "
    "amount_owed, NULL AS customer_phone";

// Leaves out cost_price and the customer columns, since the readers that share it need different
// ones; each test appends what its reader asks for.
constexpr std::string_view k_sale_columns =
    "SELECT 11 AS id, 4 AS item_id, '2024-05-01' AS date, 2.0 AS quantity, 50.0 AS selling_price, "
    "100.0 AS total_amount, 'cash' AS payment_method, NULL AS notes, NULL AS customer_id, NULL AS "
    "order_id, "
    "0.0 AS item_discount, NULL AS created_at, NULL AS updated_at, 'Bread' AS item_name, 'Bakery' "
    "AS category, "
    "'piece' AS unit_type";

TEST_F(RecordsTest, OrderWithItemsAddsItemsAndTaxesToTheSortedOrder) {
    const Order order = one(k_order_columns, order_from_row);
    // The order item reader also needs cost_price, which the shared sale columns do not have.
    const auto items =
        all(std::string(k_sale_columns) + ", 30.0 AS cost_price", order_item_from_row);
    const auto taxes = all(
        "SELECT 1 AS id, 7 AS order_id, 'GST' AS tax_name, 16.0 AS tax_rate, 16.0 AS tax_amount",
        order_tax_from_row);
    const std::string text = write_json(order_with_items_to_json(order, items, taxes));
    // The nested lists take their sorted places among the order's own keys: `items` follows
    // item_count and `taxes` follows tax_rate, because an underscore sorts before a lower-case
    // letter. The objects inside the lists have sorted keys as well.
    EXPECT_EQ(
        text,
        R"({"amount_owed":null,"created_at":"2024-05-01 10:00:00","customer_id":null,)"
        R"("customer_name":null,"customer_phone":null,)"
        R"("date":"2024-05-01","discount_amount":0.0,"discount_percent":0.0,"id":7,"item_count":1,)"
        R"("items":[{"category":"Bakery","cost_price":30.0,"created_at":null,"customer_id":null,)"
        R"("date":"2024-05-01","id":11,"item_discount":0.0,"item_id":4,"item_name":"Bread","notes":null,)"
        R"("order_id":null,"payment_method":"cash","quantity":2.0,"selling_price":50.0,"total_amount":100.0,)"
        R"("unit_type":"piece","updated_at":null}],"notes":null,"payment_method":"cash","status":"completed",)"
        R"("subtotal":100.0,"tax_amount":16.0,"tax_name":null,"tax_rate":0.0,)"
        R"("taxes":[{"id":1,"order_id":7,"tax_amount":16.0,"tax_name":"GST","tax_rate":16.0}],)"
        R"("total_amount":116.0,"updated_at":null})");
    // With nothing to nest, both keys are still present and hold empty arrays, so a reader of the
    // answer need not test for them.
    const json without = order_with_items_to_json(order, {}, {});
    EXPECT_EQ(write_json(without["items"]), "[]");
    EXPECT_EQ(write_json(without["taxes"]), "[]");
}

TEST_F(RecordsTest, OrderSummaryAndCustomerOrderExtendAndShortenTheOrder) {
    const OrderSummary summary =
        one(std::string(k_order_columns) + ", 2 AS item_discounts_count", order_summary_from_row);
    const json object = order_summary_to_json(summary);
    // The shared order columns number 19, and item_discounts_count makes 20. A field added to the
    // order record changes this count and the 18 below.
    EXPECT_EQ(object.size(), 20u);
    EXPECT_EQ(object["item_discounts_count"], 2);
    // Reads the same 19 columns, customer_phone among them, and leaves that one out of the object,
    // hence 18 keys.
    const CustomerOrder order = one(k_order_columns, customer_order_from_row);
    const json customer_order = customer_order_to_json(order);
    EXPECT_EQ(customer_order.size(), 18u);
    EXPECT_FALSE(customer_order.contains("customer_phone"));
    EXPECT_TRUE(customer_order.contains("customer_name"));
}

TEST_F(RecordsTest, SaleEntriesInBothForms) {
    const std::string entries_sql =
        std::string(k_sale_columns) + ", NULL AS customer_name, NULL AS customer_phone";
    const auto entries = all(entries_sql, sale_entry_from_row);
    // In text form the keys follow the record's field order, with the two customer fields at the
    // end.
    EXPECT_EQ(
        list<JsonForm::text>(entries_sql, sale_entry_from_row),
        R"([{"id":11,"item_id":4,"date":"2024-05-01","quantity":2.0,"selling_price":50.0,)"
        R"("total_amount":100.0,"payment_method":"cash","notes":null,"customer_id":null,"order_id":null,)"
        R"("item_discount":0.0,"created_at":null,"updated_at":null,"item_name":"Bread","category":"Bakery",)"
        R"("unit_type":"piece","customer_name":null,"customer_phone":null}])");
    EXPECT_EQ(list<JsonForm::text>(entries_sql + " LIMIT 0", sale_entry_from_row), "[]");
    // The first 40 characters run to the comma after created_at. That is enough to tell the sorted
    // form from the text form, which would begin with id.
    EXPECT_EQ(write_json(records_to_json(entries)).substr(0, 40),
              R"([{"category":"Bakery","created_at":null,)");

    const auto detail = one(std::string(k_sale_columns) +
                                ", 30.0 AS cost_price, 'Ali' AS customer_name, "
                                "'0300' AS customer_phone",
                            sale_entry_detail_from_row);
    const std::string text = sale_entry_detail_to_json_text(detail);
    // The searched text includes the closing brace, so it also proves that these are the last
    // keys. cost_price has to sit between unit_type and customer_name, in field order.
    EXPECT_NE(
        text.find(
            R"("unit_type":"piece","cost_price":30.0,"customer_name":"Ali","customer_phone":"0300"})"),
        std::string::npos)
        << text;
    EXPECT_EQ(sale_entry_detail_to_json_text(std::nullopt), "null");
}

TEST_F(RecordsTest, ItemQuantityTexts) {
    const auto lines =
        all("WITH t(item_name, quantity) AS (VALUES ('Bread', 3.0), ('Cake', 0.25), ('Bun', 1.5)) "
            "SELECT item_name, quantity FROM t",
            item_quantity_from_row);
    // Whole quantities lose their fraction, so 3.0 becomes x3, while 0.25 and 1.5 keep theirs. The
    // parts are joined with a comma and a space, and no lines give an empty string.
    EXPECT_EQ(item_quantity_texts(lines), "Bread x3, Cake x0.25, Bun x1.5");
    EXPECT_EQ(item_quantity_texts({}), "");
    EXPECT_EQ(one("SELECT 'Bread' AS item_name, 2.0 AS quantity", item_quantity_text_from_row),
              std::optional<std::string>("Bread x2"));
    // An INTEGER quantity is not read as a real here, but instead of failing it counts as 0,
    // giving \"Bread x0\".
    EXPECT_EQ(one("SELECT 'Bread' AS item_name, 2 AS quantity", item_quantity_text_from_row),
              std::optional<std::string>("Bread x0"));
    // The name has no such fallback: an integer in its place gives no text at all, and neither
    // does a row without the column. Nothing is thrown in either case.
    EXPECT_EQ(one("SELECT 5 AS item_name, 2.0 AS quantity", item_quantity_text_from_row),
              std::nullopt);
    EXPECT_EQ(one("SELECT 'x' AS other", item_quantity_text_from_row), std::nullopt);
    // A tax line needs just the name, rate and amount, so the row has no id or order_id, unlike
    // the order taxes read earlier.
    const auto tax_lines = all("SELECT 'GST' AS tax_name, 16.0 AS tax_rate, 8.0 AS tax_amount",
                               order_tax_line_from_row);
    ASSERT_EQ(tax_lines.size(), 1u);
    EXPECT_EQ(tax_lines[0].tax_name, "GST");
    EXPECT_EQ(tax_lines[0].tax_amount, 8.0);
}

// ---- return records ---------------------------------------------------------------------------

constexpr std::string_view k_return_columns =
    "SELECT 5 AS id, 7 AS order_id, '2024-05-02' AS return_date, 'partial' AS return_type, "
    "52.5 AS total_amount, NULL AS reason, NULL AS notes, '2024-05-02 09:00:00' AS created_at";

TEST_F(RecordsTest, ReturnRecords) {
    // One row serves the plain return; the tests below append a summary or the order's columns to
    // the same text for the wider records.
    const ReturnEntry entry = one(k_return_columns, return_entry_from_row);
    EXPECT_EQ(
        write_json(return_with_items_to_json(entry, {})),
        R"({"created_at":"2024-05-02 09:00:00","id":5,"items":[],"notes":null,"order_id":7,"reason":null,)"
        R"("return_date":"2024-05-02","return_type":"partial","total_amount":52.5})");
    // The items carry return_id 5, matching the return above, but it comes from the SELECT;
    // nesting them does not fill it in.
    const auto items =
        all("SELECT 1 AS id, 5 AS return_id, 4 AS item_id, 'Bread' AS item_name, 2.0 AS quantity, "
            "25.0 AS unit_price, 50.0 AS total_amount",
            return_item_from_row);
    EXPECT_EQ(
        write_json(return_with_items_to_json(entry, items)["items"]),
        R"([{"id":1,"item_id":4,"item_name":"Bread","quantity":2.0,"return_id":5,"total_amount":50.0,)"
        R"("unit_price":25.0}])");

    // A NULL summary must stay a JSON null under its key and not turn into an empty string.
    const OrderReturn order_return =
        one(std::string(k_return_columns) + ", NULL AS items_summary", order_return_from_row);
    EXPECT_TRUE(order_return_to_json(order_return)["items_summary"].is_null());

    const std::string with_order =
        std::string(k_return_columns) + ", 7 AS original_order_id, NULL AS customer_name";
    // The two added fields come last in the text form, after those of the plain return, so the
    // order of the shared fields is the same for both.
    EXPECT_EQ(
        list<JsonForm::text>(with_order, return_with_order_from_row),
        R"([{"id":5,"order_id":7,"return_date":"2024-05-02","return_type":"partial","total_amount":52.5,)"
        R"("reason":null,"notes":null,"created_at":"2024-05-02 09:00:00","original_order_id":7,)"
        R"("customer_name":null}])");
    EXPECT_EQ(list<JsonForm::text>(with_order + " LIMIT 0", return_with_order_from_row), "[]");

    const ReturnedItemTotal total =
        one("SELECT 4 AS item_id, 'Bread' AS item_name, 3.0 AS returned_quantity, 75.0 AS "
            "returned_amount",
            returned_item_total_from_row);
    EXPECT_EQ(
        write_json(returned_item_total_to_json(total)),
        R"({"item_id":4,"item_name":"Bread","returned_amount":75.0,"returned_quantity":3.0})");

    // A default-made total holds no value and is written as null, which keeps \"nothing returned\"
    // apart from a total of 0.0.
    EXPECT_EQ(returned_total_to_json_text(ReturnedTotal{}), R"({"total_returned":null})");
    EXPECT_EQ(returned_total_to_json_text(ReturnedTotal{52.5}), R"({"total_returned":52.5})");
}

// ---- settings, PIN and report records ---------------------------------------------------------

TEST_F(RecordsTest, SettingsObjectKeepsStorageClassesAndDropsPinHash) {
    // This reader has no fixed field list: it takes the columns of the row and keeps the storage
    // class of each value, so 0.0 stays real and 1 stays an integer. A blob has no JSON form here
    // and becomes null. pin_hash is left out entirely, key included, so the hash does not reach
    // the answer.
    const json settings = one(
        "SELECT 1 AS id, NULL AS bakery_name, 'My Business' AS business_name, 'abc' AS pin_hash, "
        "0.0 AS tax_rate, 1 AS credit_enabled, x'00' AS odd_blob, 'now' AS updated_at, 0 AS "
        "auto_excel_generation",
        settings_row_to_json);
    EXPECT_EQ(
        write_json(settings),
        R"({"auto_excel_generation":0,"bakery_name":null,"business_name":"My Business","credit_enabled":1,)"
        R"("id":1,"odd_blob":null,"tax_rate":0.0,"updated_at":"now"})");
}

TEST_F(RecordsTest, FreshDatabaseSettingsRow) {
    auto connection = m_pool->acquire();
    // Looks the table up in SQLite's own catalogue first, because selecting from a missing table
    // would fail the test where a skip is wanted.
    const bool has_settings =
        fetch_one(
            *connection,
            "SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table' AND name = 'settings'",
            {}, [](const Row& row) { return row.integer("n"); }) == 1;
    if (!has_settings) GTEST_SKIP() << "the schema has not landed yet";
    // SELECT * passes on whatever columns the table has, so the checks below pick out individual
    // keys instead of comparing the whole text.
    const json settings =
        fetch_one(*connection, "SELECT * FROM settings WHERE id = 1", {}, settings_row_to_json);
    EXPECT_EQ(settings["id"], 1);
    EXPECT_EQ(settings["business_name"], "My Business");
    EXPECT_EQ(settings["currency"], "PKR");
    EXPECT_EQ(settings["credit_enabled"], 1);
    // Checked as text, since comparing the json value with 0.0 would also accept an integer 0.
    EXPECT_EQ(write_json(settings["tax_rate"]), "0.0");
    EXPECT_TRUE(settings["logo_path"].is_null());
    EXPECT_FALSE(settings.contains("pin_hash"));
    const std::string text = write_json(settings);
    // rfind with position 0 can match at the start alone, which makes this a test that the text
    // begins with that key.
    EXPECT_EQ(text.rfind(R"({"auto_excel_generation":)", 0), 0u) << text;
    EXPECT_NE(text.find(R"("updated_at":)"), std::string::npos);
    // Pins the first and last keys of the sorted object, so a new settings column whose name sorts
    // outside this range has to be reflected here.
    EXPECT_EQ(settings.items().begin().key(), "auto_excel_generation");
    EXPECT_EQ((--settings.end()).key(), "updated_at");
}

TEST(BusinessName, PrefersBusinessNameThenBakeryNameThenTheDefault) {
    // A null name falls through to the next choice, but an empty string counts as set and is
    // returned as it is, even when bakery_name has a value. A json null in place of the whole
    // object gives the default.
    EXPECT_EQ(business_name_of(json{{"business_name", "Shop"}, {"bakery_name", "Old"}}), "Shop");
    EXPECT_EQ(business_name_of(json{{"business_name", nullptr}, {"bakery_name", "Old"}}), "Old");
    EXPECT_EQ(business_name_of(json{{"business_name", nullptr}, {"bakery_name", nullptr}}),
              "My Business");
    EXPECT_EQ(business_name_of(json{{"business_name", ""}, {"bakery_name", "Old"}}), "");
    EXPECT_EQ(business_name_of(json(nullptr)), "My Business");
}

TEST_F(RecordsTest, PinObjectsAndPermissions) {
    constexpr std::string_view sql =
        "SELECT 1 AS id, 'Owner' AS name, 1 AS is_admin, 1 AS active, NULL AS created_by, "
        "'2024-05-01 10:00:00' AS created_at, NULL AS updated_at";
    EXPECT_EQ(
        write_json(one(sql, pin_row_to_json)),
        R"({"active":1,"created_at":"2024-05-01 10:00:00","created_by":null,"id":1,"is_admin":1,)"
        R"("name":"Owner","updated_at":null})");
    // Reads the same row into a struct, which the permission list is then joined to; the list is
    // passed separately and does not come from the row.
    const Pin pin = one(sql, pin_from_row);
    EXPECT_EQ(write_json(pin_with_permissions_to_json(pin, {})["permissions"]), "[]");
    // The permissions keep the order in which they were given, sales before dashboard; sorting
    // applies to object keys and not to array elements.
    const json with = pin_with_permissions_to_json(pin, {"sales", "dashboard"});
    EXPECT_EQ(write_json(with["permissions"]), R"(["sales","dashboard"])");
    // The seven columns of the row plus permissions.
    EXPECT_EQ(with.size(), 8u);
    // The columns after is_admin are missing, and the error names the first of them, as with the
    // other records read by name.
    EXPECT_EQ(error_of("SELECT 1 AS id, 'x' AS name, 1 AS is_admin", pin_from_row),
              "no column found for name: active");
}

TEST_F(RecordsTest, ReportEntriesAreReadByPosition) {
    // The names do not matter, only the positions.
    const ReportEntry entry =
        one("SELECT 3 AS a, '2024-05-01' AS b, '/r/2024-05-01.xlsx' AS c, 0 AS d, NULL AS e",
            report_entry_from_row);
    // The fourth column, called d in the query, comes out as uploaded_to_drive. Reordering the
    // SELECT would therefore put values into the wrong fields, or fail on their type, without a
    // missing-name error.
    EXPECT_EQ(
        write_json(report_entry_to_json(entry)),
        R"({"created_at":null,"date":"2024-05-01","file_path":"/r/2024-05-01.xlsx","id":3,"uploaded_to_drive":0})");
    // Reading by position keeps the NULL rule: the required fields become 0 or an empty string,
    // and created_at stays null.
    const ReportEntry zeros = one("SELECT NULL, NULL, NULL, NULL, NULL", report_entry_from_row);
    EXPECT_EQ(write_json(report_entry_to_json(zeros)),
              R"({"created_at":null,"date":"","file_path":"","id":0,"uploaded_to_drive":0})");
    // Positions count from 0, so four columns end at index 3 and the read of the fifth field asks
    // for index 4. A short row is an error even though that field may be null.
    EXPECT_EQ(error_of("SELECT 1, 'd', 'p', 0", report_entry_from_row),
              "column index out of bounds: the len is 4, but the index is 4");
    // The bad value is the fourth one, reported as column 3. The message gives the index because
    // the read had no name to quote.
    EXPECT_EQ(error_of("SELECT 1, 'd', 'p', 1.0, NULL", report_entry_from_row),
              "error occurred while decoding column 3: mismatched types; field of SQL type INTEGER "
              "is not "
              "compatible with a value of SQL type REAL");
}

}  // namespace
}  // namespace tillora::db
