/*
 * Runs the dispatcher with small bodies that answer the arguments they read, then checks the
 * command table and the assembly that builds such a table. A call goes in by name with JSON
 * arguments; it ends as no result for a name without a body, as an error text for arguments that
 * do not fit, or as the body's answer. The fixture hides the callback behind a future, so its
 * tests read as plain calls. The table tests need no dispatcher.
 */
#include "app/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <set>

#include "support/temp_dir.h"

namespace tillora {
namespace {

// Bodies that answer what they read, so a test sees the arguments as the body received them.
Answer echo_id(CommandContext&, const Arguments& args) { return json{{"id", args.integer("id")}}; }
// real() takes whole numbers too, so an amount of 10 comes back as 10.0.
Answer echo_amount(CommandContext&, const Arguments& args) {
    return json{{"orderId", args.integer("orderId")}, {"amount", args.real("amount")}};
}
// opt_text() gives nothing both for a missing key and for null, so the answer shows null in either
// case.
Answer echo_mode(CommandContext&, const Arguments& args) {
    auto url = args.opt_text("serverUrl");
    return json{{"mode", args.text("mode")}, {"serverUrl", url ? json(*url) : json(nullptr)}};
}
// value() hands over the JSON as it stands; null is accepted, but the key has to be present.
Answer echo_settings(CommandContext&, const Arguments& args) { return args.value("settings"); }
Answer echo_version(CommandContext&, const Arguments&) { return "2.0.32"; }

class DispatcherTest : public ::testing::Test {
  protected:
    DispatcherTest()
        : m_paths(AppPaths::under(m_dir.path())),
          m_workers(2),
          m_dispatcher(m_state, m_paths, m_workers,
                       {{"items_get_by_id", echo_id},
                        {"credit_pay_partial", echo_amount},
                        {"connection_set_mode", echo_mode},
                        {"settings_update", echo_settings},
                        {"app_get_version", echo_version}}) {}

    ~DispatcherTest() override { m_workers.join(); }

    // Dispatches and waits; an unknown name gives nullopt.
    std::optional<CommandResult> call(std::string_view name, const json& args) {
        std::promise<CommandResult> done;
        auto result = done.get_future();
        // A false return means the name has no body; waiting on the future would then never end,
        // as nothing sets done.
        if (!m_dispatcher.dispatch(name, args,
                                   [&](CommandResult r) { done.set_value(std::move(r)); })) {
            return std::nullopt;
        }
        return result.get();
    }

    testing::TempDir m_dir;
    AppPaths m_paths;
    SharedState m_state;
    boost::asio::thread_pool m_workers;
    Dispatcher m_dispatcher;
};

TEST_F(DispatcherTest, MatchesNamesExactly) {
    // One letter short, other case and a trailing space each fail. items_get_all is a real
    // command, but this fixture registers no body for it, and that counts as unknown too.
    for (const char* name :
         {"items_get_al", "ITEMS_GET_BY_ID", "items_get_by_id ", "items_get_all"}) {
        EXPECT_FALSE(call(name, json::object())) << name;
    }
    EXPECT_EQ(command_not_found_text("items_get_al"), "Command items_get_al not found");
}

TEST_F(DispatcherTest, RefusesMissingAndMistypedArguments) {
    struct Case {
        const char* name;
        json args;
        const char* error;
    };
    // A missing key and a null value get different messages. Nothing is converted: 7.5 and "7" are
    // not integers, and "10" is not a number. 9223372036854775808 is one above the largest i64 and
    // is reported as an invalid value rather than an invalid type. Arguments that are an array
    // have no keys, so id is missing from [7].
    const Case cases[] = {
        {"items_get_by_id", json::object(),
         "invalid args `id` for command `items_get_by_id`: command items_get_by_id missing "
         "required key id"},
        {"items_get_by_id", json{{"id", 7.5}},
         "invalid args `id` for command `items_get_by_id`: invalid type: floating point `7.5`, "
         "expected i64"},
        {"items_get_by_id", json{{"id", "7"}},
         "invalid args `id` for command `items_get_by_id`: invalid type: string \"7\", expected "
         "i64"},
        {"items_get_by_id", json{{"id", nullptr}},
         "invalid args `id` for command `items_get_by_id`: invalid type: null, expected i64"},
        {"items_get_by_id", json::parse(R"({"id": 9223372036854775808})"),
         "invalid args `id` for command `items_get_by_id`: invalid value: integer "
         "`9223372036854775808`, "
         "expected i64"},
        {"items_get_by_id", json::array({7}),
         "invalid args `id` for command `items_get_by_id`: command items_get_by_id missing "
         "required key id"},
        {"connection_set_mode", json{{"serverUrl", "http://x"}},
         "invalid args `mode` for command `connection_set_mode`: command connection_set_mode "
         "missing "
         "required key mode"},
        {"credit_pay_partial", json{{"orderId", 1}, {"amount", "10"}},
         "invalid args `amount` for command `credit_pay_partial`: invalid type: string \"10\", "
         "expected f64"},
        {"settings_update", json::object(),
         "invalid args `settings` for command `settings_update`: command settings_update missing "
         "required key "
         "settings"},
        {"settings_update", json{{"setting", json::object()}},
         "invalid args `settings` for command `settings_update`: command settings_update missing "
         "required key "
         "settings"},
    };
    for (const Case& c : cases) {
        auto result = call(c.name, c.args);
        ASSERT_TRUE(result) << c.name;
        EXPECT_FALSE(result->ok) << c.args.dump();
        EXPECT_EQ(result->text, c.error) << c.args.dump();
    }
}

TEST_F(DispatcherTest, ReadsArgumentsByTheirKinds) {
    struct Case {
        const char* name;
        json args;
        const char* answer;
    };
    // Undeclared keys such as unused are ignored. echo_amount puts orderId first, but the answer
    // text has its keys sorted, so amount leads.
    const Case cases[] = {
        {"items_get_by_id", json{{"id", 7}, {"unused", "ignored"}}, R"({"id":7})"},
        {"credit_pay_partial", json{{"orderId", 3}, {"amount", 10}},
         R"({"amount":10.0,"orderId":3})"},
        {"connection_set_mode", json{{"mode", "client"}}, R"({"mode":"client","serverUrl":null})"},
        {"connection_set_mode", json{{"mode", "client"}, {"serverUrl", nullptr}},
         R"({"mode":"client","serverUrl":null})"},
        {"settings_update", json{{"settings", nullptr}}, "null"},
        {"app_get_version", json::object(), R"("2.0.32")"},
    };
    for (const Case& c : cases) {
        auto result = call(c.name, c.args);
        ASSERT_TRUE(result) << c.name;
        EXPECT_TRUE(result->ok) << result->text;
        EXPECT_EQ(result->text, c.answer) << c.args.dump();
    }
}

TEST(CommandTable, HoldsEveryCommandOnce) {
    std::set<std::string_view> names;
    size_t main_thread = 0;
    for (const CommandSpec& spec : command_table()) {
        EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
        EXPECT_NE(spec.body, nullptr) << spec.name;
        if (spec.run_on == RunOn::main_thread) ++main_thread;
    }
    // This total changes with each command added or removed, the second only with those bound to
    // the main thread.
    EXPECT_EQ(names.size(), 167u);
    EXPECT_EQ(main_thread, 10u);
}

TEST(Dispatcher, RefusesABodyForANameOutsideTheTableOrTwice) {
    testing::TempDir dir;
    AppPaths paths = AppPaths::under(dir.path());
    SharedState state;
    boost::asio::thread_pool workers(1);
    EXPECT_THROW(Dispatcher(state, paths, workers, {{"items_get_everything", echo_id}}),
                 std::logic_error);
    EXPECT_THROW(Dispatcher(state, paths, workers,
                            {{"items_get_by_id", echo_id}, {"items_get_by_id", echo_id}}),
                 std::logic_error);
    workers.join();
}

TEST(CommandTable, RefusesDeclarationsThatDoNotAddUp) {
    struct Case {
        const char* label;
        CommandFamily first;
        CommandFamily second;
    };
    // Each case breaks one rule: a name may occur once across all families, and an argument used
    // by a route's path, body or query must be among the declared ones. In the last case start is
    // declared and end is not, which is enough to refuse.
    const Case cases[] = {
        {"a name in two families",
         {{"taxes_get_all", {}, nullptr, route::local()}},
         {{"taxes_get_all", {}, nullptr, route::local()}}},
        {"a name twice in one family",
         {{"taxes_get_all", {}, nullptr, route::local()},
          {"taxes_get_all", {}, nullptr, route::local()}},
         {}},
        {"a path argument not declared",
         {{"taxes_delete", {}, nullptr, route::del("/api/taxes/{id}")}},
         {}},
        {"a body argument not declared",
         {{"taxes_create",
           {arg::any("date")},
           nullptr,
           route::send_arg(route::M::post, "/api/taxes", "data")}},
         {}},
        {"a query argument not declared",
         {{"range",
           {arg::text("start")},
           nullptr,
           route::get("/api/range", {{"start", "start"}, {"end", "end"}})}},
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(assemble_command_table({&c.first, &c.second}), std::logic_error) << c.label;
    }
    // The counterpart of the undeclared path argument: with id declared the same route is
    // accepted, so the null body is not what the cases above were refused for.
    const CommandFamily family = {
        {"taxes_delete", {arg::integer("id")}, nullptr, route::del("/api/taxes/{id}")}};
    const std::vector<CommandSpec> table = assemble_command_table({&family});
    ASSERT_EQ(table.size(), 1u);
    // route::del was given only the path, so the command name in the route is put there by the
    // assembly.
    EXPECT_EQ(table[0].route->command, "taxes_delete");
}

}  // namespace
}  // namespace tillora
