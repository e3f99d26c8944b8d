/*
 * Tests the PIN routes that other tills use: adding, changing, verifying, listing and removing PIN
 * users. Requests carry a hash in place of the PIN, which body_with() builds with hash_pin(). Many
 * of these requests also take a try from the throttle, kept in the pin_failures table, so tests
 * that count tries empty that table after their set-up. Others compare the routes with the
 * terminal's own commands, run through the harness on the same data, and race two removals against
 * each other.
 */
#include <future>

#include "services/lan_server/route_fixture.h"
#include "services/pins/pin_throttle.h"
#include "util/pin_hash.h"

namespace tillora::testing {
namespace {

class PinRoutes : public LanRouteTest {
  protected:
    // The further keys go in as raw JSON and must begin with a comma, as they follow the hash
    // directly.
    std::string body_with(const std::string& pin, const std::string& rest = "") {
        return R"({"pinHash":")" + hash_pin(pin) + "\"" + rest + "}";
    }
    // Returns the new id as bare digits, ready for a path or a JSON body. The call itself takes a
    // throttle try.
    std::string add_admin(const std::string& pin) {
        return ok("POST", "/api/pins/admin", body_with(pin))["id"].dump();
    }
};

TEST_F(PinRoutes, OnlyPinHashesAreTakenAndNoAnswerCarriesOne) {
    const std::string admin = add_admin("1234");
    std::vector<RouteCase> cases;
    // The three bodies have no hash, a bare PIN, and a long text of a letter that is not a
    // hexadecimal digit. All must be refused alike by the two adding routes and by the change of a
    // PIN.
    for (const std::string& body : {std::string("{}"), std::string(R"({"pinHash":"1234"})"),
                                    R"({"pinHash":")" + std::string(64, 'G') + "\"}"}) {
        cases.push_back({"POST", "/api/pins", body, 400, {{"error", "Invalid PIN hash"}}});
        cases.push_back({"POST", "/api/pins/admin", body, 400, {{"error", "Invalid PIN hash"}}});
        cases.push_back({"POST",
                         "/api/pins/" + admin + "/change-pin",
                         body,
                         400,
                         {{"error", "Invalid PIN hash"}}});
    }
    cases.push_back(
        {"POST", "/api/pins", body_with("1234"), 400, {{"error", "PIN already in use"}}});
    cases.push_back({"POST",
                     "/api/pins",
                     body_with("5555", R"(,"permissions":"sales")"),
                     400,
                     {{"error", "permissions required"}}});
    cases.push_back({"POST",
                     "/api/pins",
                     body_with("5555", R"(,"createdBy":999)"),
                     500,
                     {{"error",
                       "error returned from database: (code: 787) FOREIGN KEY constraint "
                       "failed"}}});
    cases.push_back({"PUT",
                     "/api/pins/" + admin + "/permissions",
                     R"({"permissions":"x"})",
                     400,
                     {{"error", "permissions required"}}});
    expect_cases(cases);
    // None of the refused requests added a user, not even the one that failed on the foreign key
    // of its creator.
    EXPECT_EQ(value("SELECT COUNT(*) FROM pins"), "i:1");

    // The permissions hold a number and a repeated entry on purpose: 7 and the second "sales" are
    // dropped, leaving "sales" and "odd".
    const json user = ok("POST", "/api/pins",
                         body_with("4321", R"(,"name":"Sam","createdBy":)" + admin +
                                               R"(,"permissions":["sales",7,"sales","odd"])"));
    const std::string id = user["id"].dump();
    // The answers are joined so that one search covers them all, both for the hash as sent and for
    // the word "pbkdf2", which would give away a stored form of it.
    std::string answers;
    for (const std::string& path :
         {std::string("/api/pins"), "/api/pins/" + id, std::string("/api/settings")})
        answers += request("GET", path).body;
    answers += request("POST", "/api/pins/verify", body_with("4321")).body;
    EXPECT_EQ(answers.find(hash_pin("4321")), std::string::npos) << answers;
    EXPECT_EQ(answers.find("pbkdf2"), std::string::npos) << answers;
    EXPECT_EQ(ok("GET", "/api/pins/" + id)["permissions"], json({"sales", "odd"}));
    EXPECT_EQ(ok("POST", "/api/pins/verify", body_with("4321"))["user"],
              json({{"id", std::stoi(id)},
                    {"isAdmin", false},
                    {"is_admin", false},
                    {"name", "Sam"},
                    {"permissions", {"sales", "odd"}}}));
    // The order matters. Sam's PIN does not verify for the administrator's id, and it does not
    // count as in use when Sam is excluded, so Sam may be given the same PIN again. The user added
    // with PIN 7777 names Sam as creator, which is why removing Sam then fails on the foreign key.
    // Unknown ids are no error: removing or activating 999 succeeds, and reading it gives null.
    // The count of 3 is the administrator, Sam and that last user.
    expect_cases({
        {"POST",
         "/api/pins/verify",
         body_with("4321", R"(,"userId":)" + admin),
         401,
         {{"error", "Invalid PIN"}}},
        {"POST",
         "/api/pins/hash-exists",
         body_with("4321", R"(,"excludeId":)" + id),
         200,
         {{"exists", false}}},
        {"POST",
         "/api/pins/" + id + "/change-pin",
         body_with("1234"),
         400,
         {{"error", "PIN already in use"}}},
        {"POST", "/api/pins/" + id + "/change-pin", body_with("4321"), 200, {{"success", true}}},
        {"POST",
         "/api/pins",
         body_with("7777", R"(,"createdBy":)" + id),
         200,
         {{"success", true}},
         true},
        {"DELETE",
         "/api/pins/" + id,
         "",
         500,
         {{"error", "error returned from database: (code: 787) FOREIGN KEY constraint failed"}}},
        {"DELETE", "/api/pins/999", "", 200, {{"success", true}}},
        {"POST", "/api/pins/999/activate", "", 200, {{"success", true}}},
        {"GET", "/api/pins/999", "", 200, nullptr},
        {"GET", "/api/pins/count", "", 200, {{"count", 3}}},
    });
}

TEST_F(PinRoutes, WrongHashesFromPeersCountInTheTerminalsThrottle) {
    add_admin("1234");
    sql("DELETE FROM pin_failures");  // the administrator's PIN took a try
    // Each round makes two wrong guesses, one per route, with PINs 0000 to 0004 and 9990 to 9994.
    // All ten are still answered normally; the next request is locked out.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(request("POST", "/api/pins/verify", body_with("000" + std::to_string(i))).status,
                  401);
        EXPECT_EQ(ok("POST", "/api/pins/hash-exists", body_with("999" + std::to_string(i))),
                  json({{"exists", false}}));
    }
    // The PIN sent now is the right one, so the 429 comes from the throttle and not from a
    // mismatch.
    for (const char* path : {"/api/pins/verify", "/api/pins/hash-exists"}) {
        const RouteAnswer locked = request("POST", path, body_with("1234"));
        EXPECT_EQ(locked.status, 429) << path;
        EXPECT_TRUE(locked.value()["error"].get<std::string>().starts_with(
            "Too many wrong PIN attempts. Try again in "))
            << locked.body;
    }
    // The terminal's own command refuses the right PIN too, since it shares the throttle with the
    // routes.
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", "1234"}})["success"], false);
}

// Every answer that tells a peer whether a PIN is in use is a PIN try: a peer adding users or
// changing a probe user's PIN gets the throttle's tries, then 429 even for the administrator's
// PIN. A PIN found in use takes its try back.
TEST_F(PinRoutes, PeersGivingPinsGetOnlyTheThrottlesTries) {
    for (const std::string kind : {"users", "administrators", "change"}) {
        SCOPED_TRACE(kind);
        // Permissions go before the users they belong to, so no row is left pointing at a removed
        // user in between. Direct SQL is needed because the routes refuse to remove the last
        // administrator.
        sql("DELETE FROM pin_permissions");
        sql("DELETE FROM pins");
        sql("DELETE FROM pin_failures");
        add_admin("1234");
        const std::string probe = ok("POST", "/api/pins", body_with("5678"))["id"].dump();
        sql("DELETE FROM pin_failures");  // the set-up's PINs took tries
        // The probe user exists in every round, but only the last kind, changing a PIN, uses its
        // id.
        const std::string path = kind == "users"            ? "/api/pins"
                                 : kind == "administrators" ? "/api/pins/admin"
                                                            : "/api/pins/" + probe + "/change-pin";
        // Twice the free tries with a PIN in use, and still no 429: this would fail if such a try
        // were not given back.
        for (int i = 0; i < 2 * PinThrottle::k_free_attempts; ++i) {
            const RouteAnswer taken = request("POST", path, body_with("1234"));
            EXPECT_EQ(taken.status, 400) << i;
            EXPECT_EQ(taken.value(), json({{"error", "PIN already in use"}})) << i;
        }
        // Each PIN is new, so each request succeeds and keeps its try. This uses up the free tries
        // exactly, and the next request must be locked.
        for (int i = 0; i < PinThrottle::k_free_attempts; ++i)
            EXPECT_EQ(ok("POST", path, body_with(std::to_string(2000 + i)))["success"], true) << i;
        const std::string pins = value("SELECT COUNT(*) FROM pins");
        for (const std::string& target : {path, std::string("/api/pins/verify")}) {
            const RouteAnswer locked = request("POST", target, body_with("1234"));
            EXPECT_EQ(locked.status, 429) << target;
            EXPECT_TRUE(locked.value()["error"].get<std::string>().starts_with(
                "Too many wrong PIN attempts. Try again in "))
                << locked.body;
        }
        // The locked requests must not have added a user.
        EXPECT_EQ(value("SELECT COUNT(*) FROM pins"), pins);
    }
}

TEST_F(PinRoutes, TheLastActiveAdministratorStaysWhateverArrivesAtOnce) {
    // Several rounds give the two threads more chances to overlap. The throttle table is not
    // emptied here, so the ten PINs given over five rounds draw on the same tries; more rounds may
    // need it cleared as in the tests above.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        sql("DELETE FROM pin_permissions");
        sql("DELETE FROM pins");
        const std::string first = add_admin("1111");
        const std::string second = add_admin("2222");
        auto one =
            std::async(std::launch::async, [&] { return ok("DELETE", "/api/pins/" + first); });
        auto two =
            std::async(std::launch::async, [&] { return ok("DELETE", "/api/pins/" + second); });
        const json answers[] = {one.get(), two.get()};
        // Both requests may see two administrators at first, yet only one may succeed. The loser
        // gets success false, so the sum must be 1: 2 would leave no administrator, and 0 would
        // mean that both gave way.
        const int removed = (answers[0]["success"] == true) + (answers[1]["success"] == true);
        EXPECT_EQ(removed, 1) << answers[0] << answers[1];
        EXPECT_EQ(value("SELECT COUNT(*) FROM pins WHERE is_admin = 1 AND active = 1"), "i:1");
    }
    // The last round leaves one row, and substr(2) cuts the "i:" prefix off its id.
    const std::string last = value("SELECT id FROM pins").substr(2);
    expect_cases({
        {"DELETE",
         "/api/pins/" + last,
         "",
         200,
         {{"error", "Cannot delete the last admin PIN"}, {"success", false}}},
        {"POST",
         "/api/pins/" + last + "/deactivate",
         "",
         200,
         {{"error", "Cannot deactivate the last admin PIN"}, {"success", false}}},
        {"GET", "/api/pins/has-admin", "", 200, {{"hasAdmin", true}}},
    });
}

// A client till lists the PIN users as its own terminal's command does: administrators first.
TEST_F(PinRoutes, AClientListsThePinUsersAsItsOwnTerminalsCommandDoes) {
    const std::string admin = add_admin("1111");
    const std::string user =
        ok("POST", "/api/pins", body_with("2222", R"(,"name":"Sam","permissions":["sales"])"))["id"]
            .dump();
    // With ids 1 and 2, the administrator gets 2026-01-02 and the user 2026-01-01. The user is now
    // the older entry, so a list sorted by creation time alone would put the user first and fail
    // below.
    sql("UPDATE pins SET created_at = '2026-01-0' || (3 - id) || ' 10:00:00'");
    const json listed = ok("GET", "/api/pins");
    // Stops the test on a wrong size, because the next lines index both entries.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["id"].dump() + " " + listed[1]["id"].dump(), admin + " " + user);
    EXPECT_EQ(listed, harness.ok("pins_get_all"));
}

}  // namespace
}  // namespace tillora::testing
