// The command inputs (and SaveTextFilePayload): the typed readers with
// their refusal texts, and the untyped readers with their fall-backs.

#include "db/records/input_records.h"

#include <gtest/gtest.h>

#include "db/records/untyped_inputs.h"
#include "util/command_error.h"

namespace tillora::db {
namespace {

// Returns the refusal text of a reader, or "" when it accepts the input; the record it read is
// thrown away. Only CommandError is turned into text, so any other exception fails the test
// instead of passing for a refusal.
template <class Read>
std::string error_of(Read read, const char* text) {
    try {
        read(json::parse(text));
        return "";
    } catch (const CommandError& error) {
        return error.what();
    }
}

// ---- typed inputs -----------------------------------------------------------------------------

TEST(TypedInputs, RefusalTable) {
    // One table covers readers that return different record types, so a case holds a function from
    // input text to error text rather than the reader itself.
    struct Case {
        std::string (*error)(const char*);
        const char* input;
        const char* expected;
    };
    // The unary plus turns a lambda without captures into a plain function pointer, the type of
    // Case::error. Each wrapper hides its reader's own return type behind the std::string of
    // error_of.
    const auto customer =
        +[](const char* t) { return error_of(create_customer_input_from_json, t); };
    const auto production = +[](const char* t) { return error_of(production_input_from_json, t); };
    const auto cash = +[](const char* t) { return error_of(cash_entry_input_from_json, t); };
    const auto return_input =
        +[](const char* t) { return error_of(create_return_input_from_json, t); };
    const auto return_items =
        +[](const char* t) { return error_of(return_item_input_list_from_json, t); };
    const auto payload =
        +[](const char* t) { return error_of(save_text_file_payload_from_json, t); };
    // Whole numbers are strict: 3.0 is refused as an i64 for its type, while 9223372036854775808,
    // one past the largest, is refused for its value. An array fills the fields by position and
    // must have every element, even those that may be missing from an object: four nulls are too
    // few for a cash entry. Elements are read before a surplus is reported, so ["Ali",1,null,1,2]
    // fails on the 1 and not on its length of 5.
    const Case cases[] = {
        // not an object or an array
        {customer, "null", "invalid type: null, expected struct CreateCustomerInput"},
        {customer, "true", "invalid type: boolean `true`, expected struct CreateCustomerInput"},
        {production, "5", "invalid type: integer `5`, expected struct ProductionInput"},
        {cash, "\"x\"", "invalid type: string \"x\", expected struct CashEntryInput"},
        {return_input, "2.5",
         "invalid type: floating point `2.5`, expected struct CreateReturnInput"},
        {payload, "null", "invalid type: null, expected struct SaveTextFilePayload"},
        // field types
        {customer, R"({"name":"Ali","phone":3001234})",
         "invalid type: integer `3001234`, expected a string"},
        {customer, R"({"name":null,"phone":"1"})", "invalid type: null, expected a string"},
        {customer, R"({"name":"A","phone":"1","address":7})",
         "invalid type: integer `7`, expected a string"},
        {production, R"({"item_id":3.0,"date":"d","quantity":2})",
         "invalid type: floating point `3.0`, expected i64"},
        {production, R"({"item_id":"3","date":"d","quantity":2})",
         "invalid type: string \"3\", expected i64"},
        {production, R"({"item_id":9223372036854775808,"date":"d","quantity":2})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {production, R"({"item_id":1,"date":"d","quantity":"2"})",
         "invalid type: string \"2\", expected f64"},
        {return_items, R"({"item_id":1})", "invalid type: map, expected a sequence"},
        // keys are visited in ascending order: `date` fails before `item_id`
        {production, R"({"item_id":"x","date":5,"quantity":2})",
         "invalid type: integer `5`, expected a string"},
        // missing fields, in declaration order
        {customer, R"({})", "missing field `name`"},
        {customer, R"({"phone":"1"})", "missing field `name`"},
        {customer, R"({"name":"A"})", "missing field `phone`"},
        {customer, R"({"Name":"A","Phone":"1"})", "missing field `name`"},
        {production, R"({"itemId":1,"date":"d","quantity":1})", "missing field `item_id`"},
        {return_input, R"({"order_id":1,"return_type":"full"})", "missing field `items`"},
        {payload, R"({"defaultFilename":"a.csv"})", "missing field `content`"},
        // a bad line fails the whole return
        {return_input, R"({"order_id":1,"return_type":"full","items":{"item_id":1}})",
         "invalid type: map, expected a sequence"},
        {return_input,
         R"({"order_id":1,"return_type":"partial","items":[{"item_id":1,"item_name":"B","quantity":1,"unit_price":2},)"
         R"({"item_id":2,"item_name":"C","quantity":1}]})",
         "missing field `unit_price`"},
        {return_input, R"({"order_id":1,"return_type":"full","items":[null]})",
         "invalid type: null, expected struct ReturnItemInput"},
        // arrays
        {customer, R"(["Ali","0300"])",
         "invalid length 2, expected struct CreateCustomerInput with 3 elements"},
        {customer, R"([])",
         "invalid length 0, expected struct CreateCustomerInput with 3 elements"},
        {customer, R"(["Ali","0300",null,1,2])",
         "invalid length 5, expected fewer elements in array"},
        {customer, R"(["Ali",1,null,1,2])", "invalid type: integer `1`, expected a string"},
        {production, R"([1,"d"])",
         "invalid length 2, expected struct ProductionInput with 4 elements"},
        {cash, R"([null,null,null,null])",
         "invalid length 4, expected struct CashEntryInput with 5 elements"},
        {return_input, R"([1,"full",null,null])",
         "invalid length 4, expected struct CreateReturnInput with 5 elements"},
        {return_items, R"([[1,"B",2]])",
         "invalid length 3, expected struct ReturnItemInput with 4 elements"},
        {payload, R"(["a.csv"])",
         "invalid length 1, expected struct SaveTextFilePayload with 2 elements"},
    };
    // The input is the label, so a failing row can be found by its text.
    for (const Case& c : cases) EXPECT_EQ(c.error(c.input), c.expected) << c.input;
}

TEST(TypedInputs, CustomerReadsCaseSensitiveKeysAndArrays) {
    const auto customer = create_customer_input_from_json(
        json::parse(R"({"name":" Ali ","phone":"0300","Address":"x"})"));
    // The typed reader keeps the surrounding blanks. "Address" with a capital is an unknown key,
    // which is passed over without an error, so the address stays empty.
    EXPECT_EQ(customer.name, " Ali ");
    EXPECT_EQ(customer.phone, "0300");
    EXPECT_EQ(customer.address, std::nullopt);
    // The null fills the third place, which an array cannot leave out; it reads the same as an
    // address missing from an object.
    const auto from_array = create_customer_input_from_json(json::parse(R"(["Ali","0300",null])"));
    EXPECT_EQ(from_array.name, "Ali");
    EXPECT_EQ(from_array.address, std::nullopt);
    const auto with_address = create_customer_input_from_json(
        json::parse(R"({"name":"A","phone":"1","address":"Road"})"));
    EXPECT_EQ(with_address.address, std::optional<std::string>("Road"));
}

TEST(TypedInputs, ProductionQuantityTakesAWholeNumber) {
    const auto entry = production_input_from_json(
        json::parse(R"({"item_id":3,"date":"2024-05-01","quantity":2,"x":[1]})"));
    EXPECT_EQ(entry.item_id, 3);
    EXPECT_EQ(entry.quantity, 2.0);
    EXPECT_EQ(entry.notes, std::nullopt);
}

// The amount is kept as raw JSON and not read as a number, so text and even an object get through
// this reader. Whoever uses the amount has to check its type.
TEST(TypedInputs, CashEntryKeepsAnyAmount) {
    const auto empty = cash_entry_input_from_json(json::object());
    // Every field of a cash entry may be missing, so an empty object is accepted.
    EXPECT_FALSE(empty.date || empty.type || empty.category || empty.amount || empty.description);
    const auto text_amount =
        cash_entry_input_from_json(json::parse(R"({"amount":"250","type":"IN"})"));
    EXPECT_EQ(text_amount.amount, std::optional<json>(json("250")));
    EXPECT_EQ(text_amount.type, std::optional<std::string>("IN"));
    // A null amount counts as not given, rather than as an amount that holds a JSON null.
    EXPECT_EQ(cash_entry_input_from_json(json::parse(R"({"amount":null})")).amount, std::nullopt);
    EXPECT_EQ(cash_entry_input_from_json(json::parse(R"({"amount":{"a":1}})")).amount,
              std::optional<json>(json::parse(R"({"a":1})")));
}

TEST(TypedInputs, ReturnWithItems) {
    // One list mixes both forms of a line, an object and an array. The array's places follow
    // item_id, item_name, quantity and unit_price, so 1.5 is the quantity and 100 the price.
    const auto input = create_return_input_from_json(json::parse(
        R"({"order_id":7,"return_type":"partial","reason":null,"items":[{"item_id":1,"item_name":"Bread",)"
        R"("quantity":2,"unit_price":25.5},[2,"Cake",1.5,100]]})"));
    EXPECT_EQ(input.order_id, 7);
    EXPECT_EQ(input.return_type, "partial");
    EXPECT_EQ(input.reason, std::nullopt);
    ASSERT_EQ(input.items.size(), 2u);
    EXPECT_EQ(input.items[0].item_name, "Bread");
    EXPECT_EQ(input.items[0].unit_price, 25.5);
    EXPECT_EQ(input.items[1].item_id, 2);
    EXPECT_EQ(input.items[1].quantity, 1.5);
    // An empty list of items is accepted here; only a missing one is refused. The order reader
    // below does refuse an empty list.
    EXPECT_TRUE(create_return_input_from_json(
                    json::parse(R"({"order_id":7,"return_type":"full","items":[]})"))
                    .items.empty());
}

TEST(TypedInputs, SaveTextFilePayload) {
    const auto payload = save_text_file_payload_from_json(
        json::parse(R"({"content":"","defaultFilename":"a.csv","x":1})"));
    EXPECT_EQ(payload.defaultFilename, "a.csv");
    // Empty content is a value like any other, while a missing content key is refused in the table
    // above.
    EXPECT_EQ(payload.content, "");
    // In the raw string \n is two characters, a JSON escape that the parser turns into the line
    // break expected here.
    EXPECT_EQ(save_text_file_payload_from_json(json::parse(R"(["b.csv","x,y\n"])")).content,
              "x,y\n");
}

// ---- untyped inputs ---------------------------------------------------------------------------

TEST(UntypedInputs, ItemFallBacks) {
    // The second argument chooses what a missing field becomes. For a creation the unit is "piece"
    // and the threshold 10; the same gaps in an update stay empty, as shown further down.
    const ItemInput empty = item_input_from_json(json::object(), ItemFallbacks::creation);
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.barcode, std::nullopt);
    EXPECT_EQ(empty.category, std::nullopt);
    EXPECT_EQ(empty.cost_price, 0.0);
    EXPECT_EQ(empty.selling_price, 0.0);
    EXPECT_EQ(empty.unit_type, "piece");
    EXPECT_EQ(empty.low_stock_threshold, 10);
    EXPECT_EQ(empty.image_path, std::nullopt);

    // Nearly every field here has an unusable value, and none of them causes a refusal. The empty
    // barcode and the numeric category become no value, the price "3" is not parsed and gives 0,
    // and the null unit gives "piece".
    const ItemInput item = item_input_from_json(
        json::parse(
            R"({"name":" Bread ","barcode":"","category":5,"cost_price":"3","selling_price":50,"unit_type":null,)"
            R"("low_stock_threshold":2.0,"image_path":"/i.png"})"),
        ItemFallbacks::creation);
    EXPECT_EQ(item.name, " Bread ");
    EXPECT_EQ(item.barcode, std::nullopt);
    EXPECT_EQ(item.category, std::nullopt);
    EXPECT_EQ(item.cost_price, 0.0);
    EXPECT_EQ(item.selling_price, 50.0);
    EXPECT_EQ(item.unit_type, "piece");
    // 2.0 is not taken as a whole number, so the threshold falls back to 10 instead of becoming 2.
    EXPECT_EQ(item.low_stock_threshold, 10);
    EXPECT_EQ(item.image_path, std::optional<std::string>("/i.png"));
    // A threshold of 0 is a real value and must not be mistaken for a missing one, which would
    // make it 10.
    EXPECT_EQ(item_input_from_json(json::parse(R"({"low_stock_threshold":0,"barcode":"123"})"),
                                   ItemFallbacks::creation)
                  .low_stock_threshold,
              0);

    // An update keeps what it was given and falls back to nothing.
    const ItemInput edit = item_input_from_json(
        json::parse(R"({"unit_type":7,"low_stock_threshold":2.0,"barcode":""})"),
        ItemFallbacks::update);
    // The unit 7 and the threshold 2.0 are just as unusable here, but the result is empty rather
    // than "piece" and 10, so an update does not bring in defaults that nobody sent.
    EXPECT_EQ(edit.unit_type, std::nullopt);
    EXPECT_EQ(edit.low_stock_threshold, std::nullopt);
    EXPECT_EQ(edit.barcode, std::nullopt);
    const ItemInput kept = item_input_from_json(
        json::parse(R"({"unit_type":"kg","low_stock_threshold":3})"), ItemFallbacks::update);
    EXPECT_EQ(kept.unit_type, "kg");
    EXPECT_EQ(kept.low_stock_threshold, 3);
}

// Unlike the other untyped readers of items, settings and taxes, this one refuses input, but only
// for the item, the date and the quantity. The remaining fields fall back.
TEST(UntypedInputs, SaleRefusalsAndFallBacks) {
    const auto error = [](const char* text) { return error_of(sale_input_from_json, text); };
    // All three required fields are missing and only the item is named, so it is checked first.
    EXPECT_EQ(error("{}"), "Item is required");
    // The id must be a JSON integer: 1.0 and "1" are reported as if no item had been sent.
    EXPECT_EQ(error(R"({"item_id":1.0,"date":"d","quantity":1})"), "Item is required");
    EXPECT_EQ(error(R"({"item_id":"1","date":"d","quantity":1})"), "Item is required");
    EXPECT_EQ(error(R"({"item_id":1,"quantity":1})"), "Date is required");
    EXPECT_EQ(error(R"({"item_id":1,"date":20240501,"quantity":1})"), "Date is required");
    EXPECT_EQ(error(R"({"item_id":1,"date":"d"})"), "Quantity must be a valid positive number");
    EXPECT_EQ(error(R"({"item_id":1,"date":"d","quantity":"2"})"),
              "Quantity must be a valid positive number");
    // null is read like an object without keys and gives the ordinary message, where the typed
    // readers would name the wrong type.
    EXPECT_EQ(error("null"), "Item is required");

    const SaleInput sale =
        sale_input_from_json(json::parse(R"({"item_id":4,"date":"2024-05-01","quantity":2})"));
    EXPECT_EQ(sale.item_id, 4);
    EXPECT_EQ(sale.quantity, 2.0);
    // A price that was not sent stays empty instead of becoming 0, so it can be told apart from a
    // price of 0.
    EXPECT_EQ(sale.selling_price, std::nullopt);
    EXPECT_EQ(sale.payment_method, "cash");
    EXPECT_EQ(sale.notes, std::nullopt);
    EXPECT_EQ(sale.customer_id, std::nullopt);
    const SaleInput full = sale_input_from_json(json::parse(
        R"({"item_id":4,"date":"d","quantity":0.5,"selling_price":45,"payment_method":"online","notes":"n",)"
        R"("customer_id":2.0})"));
    EXPECT_EQ(full.selling_price, std::optional<double>(45.0));
    EXPECT_EQ(full.payment_method, "online");
    // 2.0 is no more an integer here than it is for item_id, but the customer is optional, so the
    // value is dropped and the sale is accepted.
    EXPECT_EQ(full.customer_id, std::nullopt);
}

TEST(UntypedInputs, OrderRefusalsLinesAndTaxes) {
    const auto error = [](const char* text) { return error_of(order_input_from_json, text); };
    // An items list with one empty object is enough to get past the check on items, so this
    // refusal comes from the date alone.
    EXPECT_EQ(error(R"({"items":[{}]})"), "Date is required");
    EXPECT_EQ(error(R"({"date":"d"})"), "Order must have at least one item");
    EXPECT_EQ(error(R"({"date":"d","items":[]})"), "Order must have at least one item");
    // A single line sent as an object is not wrapped into a list; it counts as no items at all.
    EXPECT_EQ(error(R"({"date":"d","items":{"item_id":1}})"), "Order must have at least one item");

    // The first line is complete and the second has hardly any usable field, which shows that a
    // poor line is kept with zeros instead of being refused or skipped. The taxes follow the same
    // pattern.
    const OrderInput order = order_input_from_json(json::parse(
        R"({"date":"2024-05-01","customer_id":3,"discount_percent":10,"items":[)"
        R"({"item_id":1,"quantity":2,"selling_price":50,"itemDiscount":5,"customPrice":true,"originalPrice":55},)"
        R"({"item_id":2,"customPrice":"true","item_discount":7}],)"
        R"("taxes":[{"name":"GST","rate":16,"amount":14.4},{"rate":"x"}]})"));
    EXPECT_EQ(order.customer_id, std::optional<std::int64_t>(3));
    EXPECT_EQ(order.payment_method, "cash");
    EXPECT_EQ(order.notes, std::nullopt);
    EXPECT_EQ(order.discount_percent, 10.0);
    ASSERT_EQ(order.items.size(), 2u);
    EXPECT_EQ(order.items[0].item_id, std::optional<std::int64_t>(1));
    EXPECT_EQ(order.items[0].quantity, 2.0);
    EXPECT_EQ(order.items[0].item_discount, 5.0);
    EXPECT_TRUE(order.items[0].custom_price);
    EXPECT_EQ(order.items[0].original_price, std::optional<double>(55.0));
    // Quantity and price are missing from this line and become 0 without an error, so this reader
    // does not ensure that a line can be sold.
    EXPECT_EQ(order.items[1].quantity, 0.0);
    EXPECT_EQ(order.items[1].selling_price, 0.0);
    EXPECT_EQ(order.items[1].item_discount, 0.0);  // the snake_case key is not read
    // Only the JSON value true sets this flag; the text "true" does not. The enabled flag of a tax
    // is read more loosely.
    EXPECT_FALSE(order.items[1].custom_price);
    EXPECT_EQ(order.items[1].original_price, std::nullopt);
    ASSERT_EQ(order.taxes.size(), 2u);
    EXPECT_EQ(order.taxes[0].name, "GST");
    EXPECT_EQ(order.taxes[0].amount, 14.4);
    // A tax without a name and with an unreadable rate still takes its place in the list, with ""
    // and 0, so the count stays 2.
    EXPECT_EQ(order.taxes[1].name, "");
    EXPECT_EQ(order.taxes[1].rate, 0.0);
    // Taxes that are not a list read as none. The same input shows that an empty object is
    // accepted as an order line.
    EXPECT_TRUE(order_input_from_json(json::parse(R"({"date":"d","items":[{}],"taxes":"GST"})"))
                    .taxes.empty());
}

TEST(UntypedInputs, SettingsFallBacksAndFlags) {
    // Even null is accepted and gives the fall-backs; this reader has no required field in these
    // cases.
    const SettingsInput empty = settings_input_from_json(json(nullptr));
    EXPECT_EQ(empty.business_name, "");
    EXPECT_EQ(empty.business_type, std::nullopt);
    EXPECT_EQ(empty.currency, "PKR");
    EXPECT_EQ(empty.auto_excel_generation, 0);
    EXPECT_EQ(empty.low_stock_alert, 0);
    // The credit and tax flags have a third state: none says that no clear yes or no was sent,
    // which a plain 0 could not express.
    EXPECT_EQ(empty.credit_enabled, Flag::none);
    EXPECT_EQ(empty.tax_enabled, Flag::none);

    const SettingsInput settings = settings_input_from_json(json::parse(
        R"({"business_name":5,"bakery_name":"Old Bakery","currency":"USD","auto_excel_generation":1,)"
        R"("low_stock_alert":true,"credit_enabled":"  YeS ","tax_enabled":"maybe","business_type":"retail"})"));
    // A business_name that is not text is passed over, and the older key bakery_name supplies the
    // name.
    EXPECT_EQ(settings.business_name, "Old Bakery");
    EXPECT_EQ(settings.business_type, std::optional<std::string>("retail"));
    EXPECT_EQ(settings.currency, "USD");
    // These two switches go on for the JSON value true, and a numeric 1 is not enough:
    // auto_excel_generation was sent as 1 and reads 0, low_stock_alert was sent as true and reads
    // 1.
    EXPECT_EQ(settings.auto_excel_generation, 0);
    EXPECT_EQ(settings.low_stock_alert, 1);
    // The text is compared without its surrounding blanks and without regard to case, so "  YeS "
    // is a yes. "maybe" is neither yes nor no and leaves the tax flag at none.
    EXPECT_EQ(settings.credit_enabled, Flag::on);
    EXPECT_EQ(settings.tax_enabled, Flag::none);
    // An empty business_name is still text, so it wins over bakery_name; the fall-back depends on
    // the type and not on whether the name is blank.
    EXPECT_EQ(settings_input_from_json(json::parse(R"({"business_name":"","bakery_name":"Old"})"))
                  .business_name,
              "");
    EXPECT_EQ(settings_input_from_json(json::parse(R"({"credit_enabled":0,"tax_enabled":"off"})"))
                  .tax_enabled,
              Flag::off);
}

TEST(UntypedInputs, TaxFallBacks) {
    const TaxInput empty = tax_input_from_json(json::object());
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.rate, 0.0);
    // A tax is on unless it is clearly switched off, so a missing flag gives 1.
    EXPECT_EQ(empty.enabled, 1);
    EXPECT_EQ(tax_input_from_json(json::parse(R"({"enabled":false})")).enabled, 0);
    EXPECT_EQ(tax_input_from_json(json::parse(R"({"enabled":"No"})")).enabled, 0);
    EXPECT_EQ(tax_input_from_json(json::parse(R"({"enabled":0})")).enabled, 0);
    // Unclear text counts as on here, whereas the settings flags above answer none for it; a tax
    // has only the two states 0 and 1.
    EXPECT_EQ(tax_input_from_json(json::parse(R"({"enabled":"perhaps"})")).enabled, 1);
    EXPECT_EQ(tax_input_from_json(json::parse(R"({"enabled":null})")).enabled, 1);
    const TaxInput tax = tax_input_from_json(json::parse(R"({"name":"GST","rate":16})"));
    EXPECT_EQ(tax.name, "GST");
    EXPECT_EQ(tax.rate, 16.0);
}

}  // namespace
}  // namespace tillora::db
