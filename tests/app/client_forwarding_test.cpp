/*
 * Checks which commands a client terminal sends to its server, what it sends, and how it turns the
 * reply into the command's answer. The fixture saves a connection config into a temporary folder,
 * dispatches a command by name and waits; a local body that answers "ran here" stands behind each
 * routed command, so that text shows the command was not sent. Fake HTTP servers give canned
 * replies and record the requests. Two table tests work without the fixture and hold the
 * forwarding table against the command table and the LAN router.
 */
#include "app/client_forwarding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <set>

#include "app/command_table.h"
#include "app/dispatcher.h"
#include "db/init_database.h"
#include "services/http/curl_easy.h"
#include "services/lan_server/lan_router.h"
#include "services/terminal/connection_config.h"
#include "support/dispatch_wait.h"
#include "support/fake_http_server.h"
#include "support/forwarding_cases.h"
#include "support/temp_dir.h"
#include "util/pin_hash.h"

namespace tillora {
namespace {

using testing::answer_with;
using testing::FakeHttpServer;

Answer runs_here(CommandContext&, const Arguments&) { return "ran here"; }

// Every command with a row gets a local body, so a test sees whether the switch forwarded.
std::vector<CommandHandler> local_bodies() {
    std::vector<CommandHandler> handlers;
    // The dispatcher's constructor throws on a name given twice, so a repeated row in the table
    // would fail each fixture test before it starts.
    for (const ForwardRoute& route : forwarding_table())
        handlers.push_back({route.command, runs_here});
    return handlers;
}

class ClientForwardingTest : public ::testing::Test {
  protected:
    // The database holds this terminal's PIN lock, which the PIN commands consult before they are
    // sent.
    ClientForwardingTest()
        : m_paths(AppPaths::under(m_dir.path())),
          m_workers(2),
          m_dispatcher(m_state, m_paths, m_workers, local_bodies()) {
        // m_dispatcher is already constructed here, so the pool is in place from the first
        // dispatch on but not during that construction.
        m_state.pool = db::init_database(db::database_url((m_dir.path() / "business.db").string()));
    }
    // Joining in the destructor body finishes the work in the pool while the dispatcher, state and
    // paths still exist; members are destroyed only afterwards.
    ~ClientForwardingTest() override { m_workers.join(); }

    // Starts from the default config, so that only the mode and url differ between tests. One test
    // may call this several times: the same dispatcher is expected to follow the newly saved
    // config at its next command.
    void set_connection(std::string_view mode, std::optional<std::string> server_url) {
        ConnectionConfig config = default_connection_config();
        config.mode = mode;
        config.server_url = std::move(server_url);
        save_connection_config(m_paths.app_data, config);
    }

    CommandResult call(std::string_view name, const json& args = json::object()) {
        return testing::dispatch_and_wait(m_dispatcher, name, args).value();
    }

    // Members are built in this order: m_paths needs the folder of m_dir, and m_dispatcher takes
    // the state, paths and pool above it.
    testing::TempDir m_dir;
    AppPaths m_paths;
    SharedState m_state;
    boost::asio::thread_pool m_workers;
    Dispatcher m_dispatcher;
};

TEST(ForwardingTable, NamesEachCommandOnceAndOnlyCommandsOfTheTable) {
    std::set<std::string_view> names;
    size_t forwarded = 0;
    size_t refused = 0;
    for (const ForwardRoute& route : forwarding_table()) {
        EXPECT_TRUE(names.insert(route.command).second) << route.command;
        EXPECT_NE(find_command_spec(route.command), nullptr) << route.command;
        EXPECT_EQ(find_command_spec(route.command)->run_on, RunOn::worker) << route.command;
        (route.action == ClientAction::forward ? forwarded : refused)++;
    }
    // A row added to or dropped from the table changes these totals; the forwarded one is repeated
    // in the LAN route test below. The refused rows equal in number the commands tried in
    // RefusesTheLocalOnlyWritersOnAClientTerminal.
    EXPECT_EQ(forwarded, 97u);
    EXPECT_EQ(refused, 6u);
}

// The path with each "{name}" segment written as "{}", and with `filler` in its place.
struct PathShape {
    std::string shape;
    std::string filled;
};

// Walks the path one segment at a time, each segment keeping its leading slash. With filler "7",
// /api/items/{id} splits into /api, /items and /{id}, which gives the shape /api/items/{} and the
// filled path /api/items/7.
PathShape path_shape(std::string_view path, std::string_view filler) {
    PathShape result;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start + 1);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        // More than three characters means at least one between the braces: /{a} is a capture, /{}
        // stays literal. The size is tested first, so segment[1] exists.
        const bool capture = segment.size() > 3 && segment[1] == '{' && segment.back() == '}';
        result.shape += capture ? "/{}" : std::string(segment);
        result.filled += capture ? "/" + std::string(filler) : std::string(segment);
        start = end;
    }
    return result;
}

// A forwarded command reaches the LAN route of its method and path, a placeholder of the command's
// where the route captures.
TEST(ForwardingTable, EachForwardedRouteIsAMethodAndPathTheLanServerServes) {
    size_t checked = 0;
    for (const ForwardRoute& route : forwarding_table()) {
        if (route.action != ClientAction::forward) continue;
        const std::string method = http_method_name(route.method);
        const PathShape sent = path_shape(route.path, "7");
        const RouteMatch match = lan_router().match(method, sent.filled);
        ASSERT_EQ(match.outcome, RouteMatch::Outcome::found)
            << route.command << ": " << method << " " << route.path;
        // A match alone is not enough: a route's capture could swallow a word that is literal in
        // the command's path. Comparing shapes shows that captures and literals stand in the same
        // places, whatever the placeholders are called.
        EXPECT_EQ(path_shape(match.route->path, "7").shape, sent.shape)
            << route.command << ": " << method << " " << route.path;
        ++checked;
    }
    EXPECT_EQ(checked, 97u);
}

TEST_F(ClientForwardingTest, RunsHereUnlessTheModeIsExactlyClientWithAServer) {
    FakeHttpServer server(answer_with(200, R"(["from the server"])"));
    struct Case {
        const char* mode;
        std::optional<std::string> url;
        const char* answer;
    };
    // The mode is compared with its case, so "Client" stays local, and "client" without a url does
    // too. The last row shows that slashes at the end of the url do not hinder the request.
    const Case cases[] = {
        {"standalone", server.url(), R"("ran here")"},
        {"server", server.url(), R"("ran here")"},
        {"Client", server.url(), R"("ran here")"},
        {"client", std::nullopt, R"("ran here")"},
        {"client", server.url(), R"(["from the server"])"},
        {"client", server.url() + "//", R"(["from the server"])"},
    };
    for (const Case& c : cases) {
        set_connection(c.mode, c.url);
        const CommandResult result = call("items_get_all");
        EXPECT_TRUE(result.ok) << c.mode;
        EXPECT_EQ(result.text, c.answer) << c.mode << " " << c.url.value_or("null");
    }
    for (const auto& request : server.requests()) EXPECT_EQ(request.target, "/api/items");
}

TEST_F(ClientForwardingTest, RunsHereWithoutASettingsFile) {
    EXPECT_EQ(call("items_get_all").text, R"("ran here")");
}

TEST_F(ClientForwardingTest, ChecksArgumentsBeforeForwarding) {
    FakeHttpServer server(answer_with(200, "{}"));
    set_connection("client", server.url());
    // An id given as text is not converted, and a required key that is absent, as when "date"
    // stands in for "data", is reported under its declared name. Only the start of the message is
    // compared.
    const struct {
        const char* name;
        json args;
        const char* refused;
    } cases[] = {
        {"items_get_by_id", json{{"id", "7"}}, "invalid args `id`"},
        {"taxes_update", json{{"id", 1}}, "invalid args `data`"},
        {"taxes_create", json{{"date", {{"name", "VAT"}}}}, "invalid args `data`"},
        {"items_create", json::object(), "invalid args `item`"},
    };
    for (const auto& c : cases) {
        const CommandResult result = call(c.name, c.args);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_TRUE(result.text.starts_with(c.refused)) << result.text;
    }
    EXPECT_TRUE(server.requests().empty());
}

// A server whose answers wait until the test opens the gate.
struct Gate {
    std::mutex mutex;
    // Shared by both sides: handlers wait here for open, the test waits for arrived. Hence
    // notify_all, as waking a single waiter could pick a handler that goes back to sleep.
    std::condition_variable changed;
    int arrived = 0;
    bool open = false;
};

TEST_F(ClientForwardingTest, ForwardsWaitingOnASlowServerNeverDelayALocalCommand) {
    Gate gate;
    FakeHttpServer server([&gate](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(gate.mutex);
        ++gate.arrived;
        gate.changed.notify_all();
        gate.changed.wait(lock, [&] { return gate.open; });
        response.set_content("[]", "application/json");
    });
    set_connection("client", server.url());
    std::vector<CommandHandler> handlers = local_bodies();
    // A second body for one name makes the Dispatcher throw, so this line holds only while
    // inventory_get_by_item has no forwarding row of its own.
    handlers.push_back({"inventory_get_by_item", runs_here});
    std::atomic<int> forwarded{0};
    Dispatcher dispatcher(m_state, m_paths, m_workers, handlers);

    // More forwards than the pool's two threads: all eight can be waiting at the server together
    // only if a waiting forward does not occupy a pool thread.
    constexpr int k_forwards = 8;
    for (int i = 0; i < k_forwards; ++i) {
        dispatcher.dispatch("items_get_all", json::object(), [&](CommandResult result) {
            EXPECT_EQ(result.text, "[]");
            ++forwarded;
        });
    }
    {
        std::unique_lock lock(gate.mutex);
        gate.changed.wait(lock, [&] { return gate.arrived == k_forwards; });
    }
    std::promise<CommandResult> local;
    auto answer = local.get_future();
    dispatcher.dispatch("inventory_get_by_item", json{{"itemId", 1}},
                        [&](CommandResult result) { local.set_value(std::move(result)); });
    // Only a guard against hanging when the local command is stuck behind the forwards; it answers
    // while all of them still wait.
    const bool answered = answer.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // EXPECT rather than ASSERT, because leaving the test here would keep the gate closed with the
    // handlers still waiting behind it.
    EXPECT_TRUE(answered);
    if (answered) {
        EXPECT_EQ(answer.get().text, R"("ran here")");
    }
    EXPECT_EQ(forwarded, 0);
    {
        std::lock_guard lock(gate.mutex);
        gate.open = true;
    }
    gate.changed.notify_all();
}

TEST_F(ClientForwardingTest, RefusesAServerAnswerNestedTooDeeply) {
    // The brackets balance, so the text is well-formed JSON and depth is the only ground for
    // refusal: 100,000 levels against a limit of 256.
    FakeHttpServer server(answer_with(200, std::string(100'000, '[') + std::string(100'000, ']')));
    set_connection("client", server.url());
    const CommandResult result = call("items_get_all");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text,
              "JSON parse error: error decoding response body: JSON nested deeper than 256 levels");
}

TEST_F(ClientForwardingTest, BuildsMethodPathAndBodyFromTheArguments) {
    FakeHttpServer server(answer_with(200, R"({"success":true})"));
    set_connection("client", server.url());
    for (const testing::ForwardingCase& c : testing::forwarding_cases()) {
        // One server serves the whole loop, so the count before the call is the index of the
        // command's first request.
        const size_t sent = server.requests().size();
        const CommandResult result = call(c.command, c.args);
        EXPECT_TRUE(result.ok) << c.command << ": " << result.text;
        ASSERT_GT(server.requests().size(), sent) << c.command;
        testing::expect_request(server.requests().at(sent), c);
    }
}

TEST_F(ClientForwardingTest, PassesRequestFailuresOnAsTheCommandsError) {
    FakeHttpServer server(answer_with(404, R"({"error":"Item not found"})"));
    set_connection("client", server.url());
    const CommandResult result = call("items_get_by_id", json{{"id", 1}});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, "Item not found");
}

TEST_F(ClientForwardingTest, RefusesTheLocalOnlyWritersOnAClientTerminal) {
    FakeHttpServer server(answer_with(200, "{}"));
    // Each argument set is complete, since the same call has to get past the argument check and
    // run its body in standalone mode.
    const std::pair<const char*, json> cases[] = {
        {"orders_delete", {{"id", 1}}},
        {"orders_update_payment", {{"id", 1}, {"method", "cash"}}},
        {"sales_update", {{"id", 1}, {"entry", json::object()}}},
        {"sales_delete", {{"id", 1}}},
        {"production_update",
         {{"id", 1}, {"entry", {{"item_id", 1}, {"date", "2024-01-01"}, {"quantity", 1}}}}},
        {"production_delete", {{"id", 1}}},
    };
    for (const auto& [command, args] : cases) {
        set_connection("client", server.url());
        const CommandResult refused = call(command, args);
        EXPECT_FALSE(refused.ok) << command;
        EXPECT_EQ(refused.text, "This action is not available on a client terminal") << command;
        set_connection("standalone", server.url());
        EXPECT_EQ(call(command, args).text, R"("ran here")") << command;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ClientForwardingTest, TakesOneKeyOfTheSpecialAnswers) {
    struct Case {
        const char* command;
        json args;
        const char* server_body;
        const char* answer;
    };
    // Only the boolean true counts as true: "true", 1 and a list in place of the object give
    // false. A count that is absent, fractional or 9223372036854775808, one above the largest
    // signed 64-bit integer, becomes 0. A missing picture stays null, and permission objects
    // shrink to the names whose allowed is 1.
    const Case cases[] = {
        {"pin_is_enabled", json::object(), R"({"enabled":true})", "true"},
        {"pin_is_enabled", json::object(), R"({"enabled":"true"})", "false"},
        {"pin_is_enabled", json::object(), "[]", "false"},
        {"pin_has_admin", json::object(), R"({"hasAdmin":true})", "true"},
        {"pin_has_admin", json::object(), R"({"hasAdmin":1})", "false"},
        {"pins_get_count", json::object(), R"({"count":3})", "3"},
        {"pins_get_count", json::object(), R"({"total":3})", "0"},
        {"pins_get_count", json::object(), R"({"count":3.5})", "0"},
        {"pins_get_count", json::object(), R"({"count":9223372036854775808})", "0"},
        {"items_get_image",
         {{"itemId", 8}},
         R"({"data_url":"data:image/png;base64,AA=="})",
         R"("data:image/png;base64,AA==")"},
        {"items_get_image", {{"itemId", 8}}, R"({"data_url":null})", "null"},
        {"items_get_image", {{"itemId", 8}}, "null", "null"},
        {"pins_get_by_id",
         {{"id", 2}},
         R"({"id":2,"permissions":[{"permission":"sales","allowed":1},{"permission":"cash","allowed":0}]})",
         R"({"id":2,"permissions":["sales"]})"},
    };
    for (const Case& c : cases) {
        FakeHttpServer server(answer_with(200, c.server_body));
        set_connection("client", server.url());
        const CommandResult result = call(c.command, c.args);
        EXPECT_TRUE(result.ok) << c.command << " " << c.server_body << ": " << result.text;
        EXPECT_EQ(result.text, c.answer) << c.command << " " << c.server_body;
    }
}

TEST_F(ClientForwardingTest, AnswersNullForAPictureItCannotFetch) {
    std::string stopped_url;
    {
        FakeHttpServer stopped(answer_with(200, "{}"));
        stopped_url = stopped.url();
    }
    set_connection("client", stopped_url);
    EXPECT_EQ(call("items_get_image", {{"itemId", 1}}).text, "null");
    FakeHttpServer failing(answer_with(500, "{}"));
    set_connection("client", failing.url());
    EXPECT_EQ(call("items_get_image", {{"itemId", 1}}).text, "null");
    EXPECT_EQ(call("items_get_image", {{"imagePath", "/x.png"}}).text, "null");
    // Only the failing itemId call was sent; the one with imagePath answers null without asking
    // the server.
    EXPECT_EQ(failing.requests().size(), 1u);
    // The other specials pass failures on.
    EXPECT_EQ(call("pin_is_enabled").text, "Server error: 500 Internal Server Error");
}

TEST_F(ClientForwardingTest, VerifiesAPinByItsHashAndRebuildsTheUser) {
    struct Case {
        json args;
        int status;
        const char* server_body;
        const char* request_body;
        json answer;
    };
    const std::string hash = hash_pin("1234");
    const json invalid = {{"success", false}, {"error", "Invalid PIN"}};
    // Success hangs on the user object, not on the success key: the second reply lacks the key and
    // passes, the third has it but no user and fails. Permissions keep plain names and objects
    // allowed with 1, so the first list becomes sales and cash; the entry with no name and the
    // number 7 drop out. An is_admin of 1 is not true, and a missing id or name turns into null.
    const Case cases[] = {
        {{{"pin", "1234"}},
         200,
         R"({"success":true,"user":{"id":3,"name":"Ann","is_admin":true,"permissions":["sales",{"permission":"cash","allowed":1},{"permission":"items","allowed":0},{"allowed":1},7]}})",
         R"({"pinHash":"HASH"})",
         {{"success", true},
          {"user",
           {{"id", 3}, {"name", "Ann"}, {"isAdmin", true}, {"permissions", {"sales", "cash"}}}}}},
        {{{"pin", "1234"}, {"userId", 3}},
         200,
         R"({"user":{"is_admin":1}})",
         R"({"pinHash":"HASH","userId":3})",
         {{"success", true},
          {"user",
           {{"id", nullptr},
            {"name", nullptr},
            {"isAdmin", false},
            {"permissions", json::array()}}}}},
        {{{"pin", "1234"}}, 200, R"({"success":true})", R"({"pinHash":"HASH"})", invalid},
        {{{"pin", "1234"}}, 401, R"({"error":"Invalid PIN"})", R"({"pinHash":"HASH"})", invalid},
    };
    for (const Case& c : cases) {
        FakeHttpServer server(answer_with(c.status, c.server_body));
        set_connection("client", server.url());
        const CommandResult result = call("pin_verify", c.args);
        // Even the 401 leaves the command itself ok; the rejection is carried in the answer as
        // success false.
        ASSERT_TRUE(result.ok) << result.text;
        EXPECT_EQ(json::parse(result.text), c.answer) << c.server_body;
        std::string expected_body = c.request_body;
        // HASH is filled in here because the hash is computed at run time. The bodies are compared
        // as text, so key order counts.
        expected_body.replace(expected_body.find("HASH"), 4, hash);
        EXPECT_EQ(server.requests().at(0).target, "/api/pins/verify");
        EXPECT_EQ(server.requests().at(0).body, expected_body) << c.server_body;
        EXPECT_EQ(server.requests().at(0).body.find("1234"), std::string::npos);
    }
}

TEST_F(ClientForwardingTest, ChangesAPinOnlyAfterTheServerVerifiedTheOldOne) {
    const json incorrect = {{"success", false}, {"error", "Current PIN is incorrect"}};
    struct Case {
        json args;
        int verify_status;
        const char* verify_body;
        json answer;
        const char* change_target;  // nullptr when no change is sent
    };
    // The change goes to the id that the verify reply returned, such as 5. A pinId, when given,
    // must equal that id: 5 passes, while 6 gives the same answer as a wrong old PIN and nothing
    // more is sent. A reply without a user counts as a failed check as well.
    const Case cases[] = {
        {{{"oldPin", "1111"}, {"newPin", "2222"}},
         200,
         R"({"user":{"id":5}})",
         {{"success", true}},
         "/api/pins/5/change-pin"},
        {{{"oldPin", "1111"}, {"newPin", "2222"}, {"pinId", 5}},
         200,
         R"({"user":{"id":5}})",
         {{"success", true}},
         "/api/pins/5/change-pin"},
        {{{"oldPin", "1111"}, {"newPin", "2222"}, {"pinId", 6}},
         200,
         R"({"user":{"id":5}})",
         incorrect,
         nullptr},
        {{{"oldPin", "1111"}, {"newPin", "2222"}},
         200,
         R"({"user":{"id":"5"}})",
         {{"success", true}},
         "/api/pins/0/change-pin"},
        {{{"oldPin", "1111"}, {"newPin", "2222"}}, 401, R"({"error":"x"})", incorrect, nullptr},
        {{{"oldPin", "1111"}, {"newPin", "2222"}}, 200, R"({"success":true})", incorrect, nullptr},
    };
    for (const Case& c : cases) {
        FakeHttpServer server([&](const httplib::Request& request, httplib::Response& response) {
            const bool verify = request.path == "/api/pins/verify";
            response.status = verify ? c.verify_status : 200;
            response.set_content(verify ? c.verify_body : R"({"success":true})",
                                 "application/json");
        });
        set_connection("client", server.url());
        const CommandResult result = call("pin_change", c.args);
        ASSERT_TRUE(result.ok) << result.text;
        EXPECT_EQ(json::parse(result.text), c.answer) << c.args.dump() << " " << c.verify_body;
        const auto requests = server.requests();
        EXPECT_EQ(requests.at(0).body, json({{"pinHash", hash_pin("1111")}}).dump());
        ASSERT_EQ(requests.size(), c.change_target ? 2u : 1u) << c.args.dump();
        if (c.change_target) {
            EXPECT_EQ(requests[1].target, c.change_target);
            EXPECT_EQ(requests[1].body, json({{"pinHash", hash_pin("2222")}}).dump());
        }
    }
}

TEST_F(ClientForwardingTest, LeavesTheReportGeneratorsToTheirFamily) {
    FakeHttpServer server(answer_with(200, "{}"));
    set_connection("client", server.url());
    // reports_generate has a forwarding row, as it gets its local body here from that table, yet
    // in client mode that body runs and the switch sends nothing.
    EXPECT_EQ(call("reports_generate", {{"date", "2024-01-01"}}).text, R"("ran here")");
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tillora
