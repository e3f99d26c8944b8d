/*
 * Drives the PIN commands through an in-process application harness and compares their JSON
 * answers and the database rows with exact expected values. Most tests build a harness, fill it
 * with add_users, send commands by name and then look at the tables to see what was really stored.
 * A refusal here is an ordinary answer with success false, so the tests compare its exact text.
 * Two concerns run through the later tests: how PINs are stored (sealed under one salt per
 * database) and how wrong PINs are throttled, where a hand-moved clock takes the place of real
 * waiting. Each harness starts from a new database, which is why row ids can be written as plain
 * numbers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/sqlite_inspect.h"
#include "util/pin_hash.h"
#include "util/pin_secret.h"

namespace tillora {
namespace {

using testing::AppHarness;
using testing::count_of;
using testing::rows_of;
using testing::run_sql;

// Comparisons with this are exact: an answer with another text or an additional field fails the
// test.
json refused(const char* text) { return json{{"error", text}, {"success", false}}; }

// The fixture: administrator "Boss" (1234, id 1), user "Ann" (5678, id 2, items and sales) and the
// inactive user "Old" (9999, id 3). Giving them their PINs took PIN tries; the tests start with
// none.
void add_users(AppHarness& harness) {
    // The order of creation fixes the ids that the tests write as numbers: 1, 2 and 3. The
    // administrator has to come first, because Ann's row names id 1 as its creator.
    harness.ok("pin_create_admin", {{"name", "Boss"}, {"pin", "1234"}});
    harness.ok(
        "pins_create",
        {{"name", "Ann"}, {"pin", "5678"}, {"permissions", {"items", "sales"}}, {"createdBy", 1}});
    harness.ok("pins_create", {{"name", "Old"}, {"pin", "9999"}, {"permissions", json::array()}});
    // Deactivating keeps the row, so 9999 unlocks nothing but still counts as taken. Several tests
    // below depend on both halves of that.
    harness.ok("pins_deactivate", {{"id", 3}});
    run_sql(harness, "DELETE FROM pin_failures");
}

// A snapshot for before-and-after comparison. It takes whole rows of pins, stored PIN text
// included, then appends the permissions to the same list. Both queries are ordered, so two
// snapshots differ only if the data does.
std::vector<std::string> pin_rows(AppHarness& harness) {
    std::vector<std::string> rows = rows_of(harness.pool(), "SELECT * FROM pins ORDER BY id");
    for (const std::string& row :
         rows_of(harness.pool(), "SELECT pin_id, permission FROM pin_permissions ORDER BY id")) {
        rows.push_back(row);
    }
    return rows;
}

// With no PIN stored the lock is off, which pin_is_enabled reports.
TEST(Pin, NewDatabaseIsNotLocked) {
    AppHarness harness;
    EXPECT_EQ(harness.ok("pin_is_enabled"), false);
    EXPECT_EQ(harness.ok("pin_has_admin"), false);
    EXPECT_EQ(harness.ok("pins_get_count"), 0);
    EXPECT_EQ(harness.ok("pins_get_all"), json::array());
    // An empty table does not make a check succeed, and an empty PIN gets the same refusal as a
    // wrong one.
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", ""}}), refused("Invalid PIN"));
}

// Being locked and having an administrator are separate facts: one active PIN of an ordinary user
// turns the lock on, and pin_has_admin still says false.
TEST(Pin, LockStatus) {
    AppHarness harness;
    harness.ok("pins_create", {{"name", "Ann"}, {"pin", "5678"}, {"permissions", json::array()}});
    EXPECT_EQ(harness.ok("pin_is_enabled"), true);
    EXPECT_EQ(harness.ok("pin_has_admin"), false);
    // Ann is not an administrator, so the rule that keeps the last administrator does not hold her
    // back, and the lock goes off with her.
    harness.ok("pins_deactivate", {{"id", 1}});
    EXPECT_EQ(harness.ok("pin_is_enabled"), false);
    EXPECT_EQ(harness.ok("pins_get_count"), 0);
    harness.ok("pin_set", {{"pin", "1111"}});
    EXPECT_EQ(harness.ok("pin_has_admin"), true);
    // Two rows exist by now, but Ann's is inactive and is left out of the count.
    EXPECT_EQ(harness.ok("pins_get_count"), 1);
}

// A check without a userId, or with a null one, searches the active users; with a userId it
// accepts that user's PIN and no other.
TEST(Pin, Verify) {
    struct Case {
        json args;
        json answer;
    };
    // JSON arrays compare in order, so this also fixes the order in which an administrator's ten
    // permissions are returned.
    const json boss = {{"id", 1},
                       {"isAdmin", true},
                       {"name", "Boss"},
                       {"permissions",
                        {"dashboard", "items", "production", "sales", "sales_history", "customers",
                         "credits", "cash", "reports", "settings"}}};
    const json ann = {
        {"id", 2}, {"isAdmin", false}, {"name", "Ann"}, {"permissions", {"items", "sales"}}};
    // The refusals cover the right PIN for the wrong user, an inactive user's PIN, a PIN with a
    // trailing space (it is not trimmed) and an unknown PIN. They share one text, so the answer
    // does not tell which of these it was.
    const Case cases[] = {
        {{{"pin", "1234"}}, {{"success", true}, {"user", boss}}},
        {{{"pin", "5678"}, {"userId", nullptr}}, {{"success", true}, {"user", ann}}},
        {{{"pin", "5678"}, {"userId", 2}}, {{"success", true}, {"user", ann}}},
        {{{"pin", "5678"}, {"userId", 1}}, refused("Invalid PIN")},
        {{{"pin", "9999"}}, refused("Invalid PIN")},
        {{{"pin", "5678 "}}, refused("Invalid PIN")},
        {{{"pin", "0000"}}, refused("Invalid PIN")},
    };
    AppHarness harness;
    add_users(harness);
    // The cases share one harness and four of them are wrong PINs. Ten would lock the checks, so a
    // longer list of refusals needs a new harness along the way.
    for (const Case& c : cases)
        EXPECT_EQ(harness.ok("pin_verify", c.args), c.answer) << c.args.dump();
}

// Each case runs on the fixture; a refusal changes nothing and no answer carries a PIN, its hash
// or its stored form.
TEST(Pin, RefusalTexts) {
    struct Case {
        const char* command;
        json args;
        const char* error;
    };
    // Some rows show which rule wins or how far it reaches. An existing administrator is reported
    // even when the name is empty. An inactive user's PIN is wrong as a current PIN yet taken as a
    // new one. With a pinId, the old PIN must be that user's own: 5678 is Ann's and fails for id
    // 1.
    const Case cases[] = {
        {"pin_set", {{"pin", "4444"}}, "Use pins:create to add new PINs"},
        {"pin_create_admin", {{"name", ""}, {"pin", "4444"}}, "Admin PIN already exists"},
        {"pin_disable", {{"pin", "0000"}}, "Invalid PIN"},
        {"pin_disable", {{"pin", "9999"}}, "Invalid PIN"},
        {"pin_disable", {{"pin", "1234"}}, "Cannot delete the last admin PIN"},
        {"pin_change", {{"oldPin", "0000"}, {"newPin", "4444"}}, "Current PIN is incorrect"},
        {"pin_change", {{"oldPin", "9999"}, {"newPin", "4444"}}, "Current PIN is incorrect"},
        {"pin_change",
         {{"oldPin", "5678"}, {"newPin", "4444"}, {"pinId", 1}},
         "Current PIN is incorrect"},
        {"pin_change", {{"oldPin", "5678"}, {"newPin", "9999"}}, "PIN already exists"},
        {"pins_change_pin", {{"id", 2}, {"newPin", "1234"}}, "PIN already exists"},
        {"pins_create",
         {{"name", "X"}, {"pin", "9999"}, {"permissions", json::array()}},
         "PIN already exists"},
        {"pins_create",
         {{"name", "X"}, {"pin", "5678"}, {"permissions", {"sales"}}},
         "PIN already exists"},
        {"pins_delete", {{"id", 42}}, "PIN not found"},
        {"pins_delete", {{"id", 1}}, "Cannot delete the last admin PIN"},
        {"pins_deactivate", {{"id", 1}}, "Cannot deactivate the last admin PIN"},
        {"pin_verify", {{"pin", "0000"}}, "Invalid PIN"},
    };
    for (const Case& c : cases) {
        // A new harness for each case keeps the ids and the number of wrong PINs the same whatever
        // the order of the cases.
        AppHarness harness;
        add_users(harness);
        const std::vector<std::string> before = pin_rows(harness);
        const CommandResult result = harness.call(c.command, c.args);
        const std::string label = std::string(c.command) + " " + c.args.dump();
        // A refused PIN is not a failed command: the call itself succeeds and the refusal is in
        // the JSON text.
        EXPECT_TRUE(result.ok) << label << ": " << result.text;
        EXPECT_EQ(json::parse(result.text), refused(c.error)) << label;
        EXPECT_EQ(pin_rows(harness), before) << label;
    }
}

TEST(Pin, NoAnswerCarriesAPinOrItsStoredForm) {
    AppHarness harness;
    add_users(harness);
    // The order matters, as the calls share one harness: pin_verify and pin_change need Ann's PIN
    // to be 5678 still, so they come before the calls that replace it. Her PIN goes from 5678 to
    // 5679 to 5670.
    const std::vector<std::pair<const char*, json>> calls = {
        {"pins_get_all", json::object()},
        {"pins_get_by_id", {{"id", 2}}},
        {"pin_verify", {{"pin", "5678"}}},
        {"pin_change", {{"oldPin", "5678"}, {"newPin", "5679"}}},
        {"pins_change_pin", {{"id", 2}, {"newPin", "5670"}}},
        {"pins_create", {{"name", "New"}, {"pin", "2468"}, {"permissions", json::array()}}},
        {"settings_get", json::object()},
    };
    for (const auto& [command, args] : calls) {
        const std::string text = harness.call(command, args).text;
        // Searches the raw answer text instead of parsed fields, so a hash would be found at any
        // depth. The list holds the PINs of Boss and Ann and those handed out by the calls.
        for (const char* pin : {"1234", "5678", "5679", "5670", "2468"}) {
            EXPECT_EQ(text.find(hash_pin(pin)), std::string::npos) << command;
        }
        // The name of the sealing scheme would betray a sealed text even when its salt and key are
        // not known here.
        EXPECT_EQ(text.find("pbkdf2"), std::string::npos) << command;
        EXPECT_EQ(text.find("pin_hash"), std::string::npos) << command;
    }
}

// The same name and PIN go into two databases, so a difference between the stored texts can come
// only from the sealing.
TEST(Pin, StoresPinsSaltedAndSlow) {
    AppHarness first;
    AppHarness second;
    first.ok("pin_create_admin", {{"name", "A"}, {"pin", "1234"}});
    second.ok("pin_create_admin", {{"name", "A"}, {"pin", "1234"}});
    const std::string stored = testing::value_of(first.pool(), "SELECT pin_hash FROM pins");
    // rfind with position 0 tests for a prefix. The leading "t:" is the mark value_of puts before
    // a text value and is not part of the column.
    EXPECT_EQ(stored.rfind("t:pbkdf2-sha256$", 0), 0u) << stored;
    EXPECT_EQ(stored.find(hash_pin("1234")), std::string::npos);
    EXPECT_NE(stored, testing::value_of(second.pool(), "SELECT pin_hash FROM pins"));
}

// The salt part of a stored sealed text ("t:pbkdf2-sha256$n$salt$key" as value_of reads it).
std::string salt_of(const std::string& stored) {
    // For "t:pbkdf2-sha256$n$ab$key" the separators are at 15, 17 and 20, so the result starts at
    // 18 and is 20 - 17 - 1 = 2 characters long: "ab".
    const size_t first = stored.find('$');
    const size_t second = stored.find('$', first + 1);
    const size_t third = stored.find('$', second + 1);
    // A text without any '$' comes back whole: npos + 1 wraps to 0, so the later searches start
    // over and find nothing either. The caller's comparison then fails and shows that text.
    if (third == std::string::npos) return stored;
    return stored.substr(second + 1, third - second - 1);
}

// Every PIN of a shop is sealed under the shop's one salt, so that finding one among all users
// costs one derivation; another shop has another salt.
TEST(Pin, AShopsPinsShareTheShopsSalt) {
    AppHarness harness;
    add_users(harness);
    // Replaces one PIN so that the rows compared below come from both creating and changing.
    harness.ok("pins_change_pin", {{"id", 2}, {"newPin", "5670"}});
    const std::string salt = testing::value_of(harness.pool(), "SELECT salt FROM pin_salt");
    // Two characters for the "t:" mark and 32 for the salt. The test stops here on a mismatch,
    // since the comparisons below mean nothing without a proper salt.
    ASSERT_EQ(salt.size(), 2 + 32u) << salt;
    for (const std::string& stored : rows_of(harness.pool(), "SELECT pin_hash FROM pins"))
        EXPECT_EQ("t:" + salt_of(stored), salt) << stored;
    AppHarness other;
    other.ok("pin_create_admin", {{"name", "A"}, {"pin", "1234"}});
    EXPECT_NE(testing::value_of(other.pool(), "SELECT salt FROM pin_salt"), salt);
}

// A row of an older database keeps its bare hash, or its text sealed under a salt of its own; it
// unlocks, and is sealed under the shop's salt at that first check.
TEST(Pin, OlderStoredPinsUnlockAndAreSealedUnderTheShopsSalt) {
    struct Case {
        const char* command;
        json args;
        json answer;
    };
    // Two different commands that check a PIN, each of which must bring the row up to date.
    // Changing 4321 to itself keeps the PIN, so the later checks fit both cases.
    const Case cases[] = {
        {"pin_verify",
         {{"pin", "4321"}},
         {{"success", true},
          {"user", {{"id", 1}, {"isAdmin", true}, {"name", "Admin"}, {"permissions", {"sales"}}}}}},
        {"pin_change", {{"oldPin", "4321"}, {"newPin", "4321"}}, {{"success", true}}},
    };
    // The bare hash, and the same hash sealed under a fresh salt that the pin_salt table does not
    // hold.
    const std::string older_forms[] = {hash_pin("4321"),
                                       seal_pin_hash(hash_pin("4321"), new_pin_salt())};
    for (const std::string& older : older_forms) {
        for (const Case& c : cases) {
            const std::string label = std::string(c.command) + " " + older.substr(0, 20);
            AppHarness harness;
            // Written with SQL because the commands would store the PIN in the current form.
            run_sql(harness, "INSERT INTO pins (name, pin_hash, is_admin) VALUES ('Admin', ?1, 1)",
                    {older});
            run_sql(harness,
                    "INSERT INTO pin_permissions (pin_id, permission) VALUES (1, 'sales')");
            // The test for a PIN in use must recognise the older forms as well, or two users could
            // end up with one PIN.
            EXPECT_EQ(harness.ok("pins_create",
                                 {{"name", "X"}, {"pin", "4321"}, {"permissions", json::array()}}),
                      refused("PIN already exists"))
                << label;
            EXPECT_EQ(harness.ok(c.command, c.args), c.answer) << label;
            const std::string stored =
                testing::value_of(harness.pool(), "SELECT pin_hash FROM pins WHERE id = 1");
            // The prefix shows the change only for the bare hash. For the text that was already
            // sealed, the salt compared next is what proves it was sealed anew.
            EXPECT_EQ(stored.rfind("t:pbkdf2-sha256$", 0), 0u) << label << " " << stored;
            EXPECT_EQ("t:" + salt_of(stored),
                      testing::value_of(harness.pool(), "SELECT salt FROM pin_salt"))
                << label;
            // Sealing again must not alter which PIN fits: 4321 still unlocks and its neighbour
            // 4322 does not.
            EXPECT_EQ(harness.ok("pin_verify", {{"pin", "4321"}})["success"], true) << label;
            EXPECT_EQ(harness.ok("pin_verify", {{"pin", "4322"}}), refused("Invalid PIN")) << label;
        }
    }
}

TEST(Pin, AdministratorSetUp) {
    AppHarness harness;
    // An empty name is accepted for the first administrator; the same call in RefusalTexts fails
    // only because one exists there.
    EXPECT_EQ(harness.ok("pin_create_admin", {{"name", ""}, {"pin", "1234"}}),
              json({{"id", 1}, {"success", true}}));
    // The command takes no permissions, yet the administrator gets ten rows of them.
    EXPECT_EQ(count_of(harness, "SELECT COUNT(*) FROM pin_permissions WHERE pin_id = 1"), 10);
    harness.ok("pins_create", {{"name", "Ann"}, {"pin", "5678"}, {"permissions", json::array()}});
    // The only administrator is switched off by hand: pin_set may add another, not with a taken
    // PIN.
    run_sql(harness, "UPDATE pins SET active = 0 WHERE id = 1");
    // Ann holds 5678. The refusal leaves no row behind, so the next administrator gets id 3.
    EXPECT_EQ(harness.ok("pin_set", {{"pin", "5678"}}), refused("PIN already exists"));
    EXPECT_EQ(harness.ok("pin_set", {{"pin", "1111"}}), json({{"id", 3}, {"success", true}}));
    // pin_set receives no name and stores "Admin". rows_of marks each value with its type, t for
    // text and i for integer, and joins the columns with bars.
    EXPECT_EQ(rows_of(harness.pool(), "SELECT name, is_admin, active FROM pins WHERE id = 3")[0],
              "t:Admin | i:1 | i:1");
}

TEST(Pin, ChangeAndDisable) {
    AppHarness harness;
    add_users(harness);
    // A user's own PIN is no duplicate: changing it to itself succeeds, while another user's PIN
    // would be refused as existing.
    EXPECT_EQ(harness.ok("pin_change", {{"oldPin", "5678"}, {"newPin", "5678"}}),
              json({{"success", true}}));
    EXPECT_EQ(harness.ok("pin_change", {{"oldPin", "5678"}, {"newPin", "2468"}, {"pinId", 2}}),
              json({{"success", true}}));
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", "5678"}}), refused("Invalid PIN"));
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", "2468"}})["user"]["id"], 2);
    // An id without a row is answered with success here, whereas pins_delete answers "PIN not
    // found" for it.
    EXPECT_EQ(harness.ok("pins_change_pin", {{"id", 42}, {"newPin", "7777"}}),
              json({{"success", true}}));
    // Removal finds the user by the PIN, here the one set above, and deletes the row and its
    // permissions instead of deactivating it.
    EXPECT_EQ(harness.ok("pin_disable", {{"pin", "2468"}}), json({{"success", true}}));
    EXPECT_EQ(count_of(harness, "SELECT COUNT(*) FROM pins WHERE id = 2"), 0);
    EXPECT_EQ(count_of(harness, "SELECT COUNT(*) FROM pin_permissions WHERE pin_id = 2"), 0);
}

// The throttle's clock, moved by hand.
std::shared_ptr<PinThrottle::Clock::time_point> fake_clock(AppHarness& harness) {
    // The throttle's clock function and the test share this one time point, so adding to it in the
    // test moves the throttle's time. The function holds its own reference, so a test that needs
    // only a standing clock may drop the returned pointer.
    auto now = std::make_shared<PinThrottle::Clock::time_point>(PinThrottle::Clock::now());
    harness.app().state().pin_throttle.set_clock([now] { return *now; });
    return now;
}

// The locked field sets this answer apart from a plain refusal. The word stays plural for one
// second as well: locked_for(1) ends in "1 seconds."
json locked_for(int seconds) {
    const std::string text =
        "Too many wrong PIN attempts. Try again in " + std::to_string(seconds) + " seconds.";
    return json{{"error", text}, {"locked", true}, {"success", false}};
}

// Wrong PINs are counted by every command that checks one; the check after the tenth is refused
// even with the right PIN until the lock has passed, and each further wrong PIN locks twice as
// long, up to five minutes.
TEST(Pin, GuessingIsThrottled) {
    AppHarness harness;
    add_users(harness);
    auto now = fake_clock(harness);
    // Taken in turn over ten rounds, pin_verify runs four times and the other two three times
    // each. No command reaches ten alone, so the lock proves that they share one count.
    const json wrong_checks[] = {
        {"pin_verify", {{"pin", "0000"}}},
        {"pin_disable", {{"pin", "0000"}}},
        {"pin_change", {{"oldPin", "0000"}, {"newPin", "4444"}}},
    };
    for (int i = 0; i < 10; ++i) {
        const json& check = wrong_checks[i % 3];
        EXPECT_EQ(harness.ok(check[0].get<std::string>(), check[1])["success"], false) << i;
    }
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", "5678"}}), locked_for(30));
    EXPECT_EQ(harness.ok("pin_disable", {{"pin", "5678"}}), locked_for(30));
    EXPECT_EQ(harness.ok("pin_change", {{"oldPin", "5678"}, {"newPin", "4444"}}), locked_for(30));
    *now += std::chrono::seconds(29);
    // 29 of the 30 seconds have passed, so 1 remains. The three checks refused during the lock did
    // not lengthen it.
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", "5678"}}), locked_for(1));
    *now += std::chrono::seconds(1);
    // One wrong PIN is enough for each new lock: 30 doubles to 60, 120 and 240, and 480 is cut to
    // 300. The wrong PINs here fall 30, 90, 210, 450 and 750 seconds after the first ten, all
    // inside the fifteen-minute window, so none has been forgotten yet.
    for (int lock : {60, 120, 240, 300, 300}) {
        EXPECT_EQ(harness.ok("pin_verify", {{"pin", "0000"}}), refused("Invalid PIN")) << lock;
        EXPECT_EQ(harness.ok("pin_verify", {{"pin", "5678"}}), locked_for(lock)) << lock;
        *now += std::chrono::seconds(lock);
    }
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", "1234"}})["success"], true);
    // The pin_disable calls removed nobody, including the one with Ann's right PIN during the
    // lock.
    EXPECT_EQ(count_of(harness, "SELECT COUNT(*) FROM pins"), 3);
}

// Nine guesses and then a PIN the guesser knows, over and over: the known PIN clears none of the
// guesses, so the tenth guess locks the checks as if it came straight after the others.
TEST(Pin, ARightPinInBetweenClearsNoWrongOne) {
    AppHarness harness;
    add_users(harness);
    // The clock stands still in this test, so the remaining time is exactly 30 seconds.
    fake_clock(harness);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(harness.ok("pin_verify", {{"pin", "0000"}}), refused("Invalid PIN")) << i;
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", "5678"}})["success"], true);
    // The tenth wrong PIN still gets the ordinary refusal; the lock shows from the next check on.
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", "0001"}}), refused("Invalid PIN"));
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", "1234"}}), locked_for(30));
    // The lock holds for Ann as well as for Boss: it belongs to the checks, not to one user.
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", "5678"}}), locked_for(30));
}

// Every answer that tells whether a PIN is in use is a PIN try: a guesser adding users, or giving
// a probe user one PIN after another, gets the throttle's tries and then only the lock, even for
// the administrator's PIN. A PIN found in use takes its try back, as a right PIN does.
TEST(Pin, AnswersThatTellWhetherAPinIsInUseArePinTries) {
    struct Case {
        const char* command;
        // Builds the arguments for one guess. Only pin_change uses the current PIN, because it has
        // to prove the old one at each step; the other two ignore it.
        json (*args)(const std::string& current, const std::string& guess);
    };
    const Case cases[] = {
        {"pins_create",
         [](const std::string&, const std::string& guess) {
             return json{{"name", "G"}, {"pin", guess}, {"permissions", json::array()}};
         }},
        {"pins_change_pin",
         [](const std::string&, const std::string& guess) {
             return json{{"id", 2}, {"newPin", guess}};
         }},
        {"pin_change",
         [](const std::string& current, const std::string& guess) {
             return json{{"oldPin", current}, {"newPin", guess}};
         }},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        add_users(harness);
        fake_clock(harness);
        std::string current = "5678";
        // Twice the number of free tries, all with a taken PIN. If these answers kept their tries,
        // the loop would be locked halfway.
        for (int i = 0; i < 2 * PinThrottle::k_free_attempts; ++i) {
            EXPECT_EQ(harness.ok(c.command, c.args(current, "9999")), refused("PIN already exists"))
                << c.command << " " << i;
        }
        // Free PINs from 2000 upwards are accepted, and each keeps exactly one try. Were it two,
        // the checks would lock inside this loop; were it none, the calls below would not be
        // locked.
        for (int i = 0; i < PinThrottle::k_free_attempts; ++i) {
            const std::string guess = std::to_string(2000 + i);
            EXPECT_EQ(harness.ok(c.command, c.args(current, guess))["success"], true)
                << c.command << " " << i;
            // The accepted guess is now the user's PIN, which the next pin_change must give as the
            // old one.
            current = guess;
        }
        const std::vector<std::string> before = pin_rows(harness);
        // A taken PIN and a free one, 1234 and 3000, must get the same answer now, so that it
        // tells nothing about either.
        EXPECT_EQ(harness.ok(c.command, c.args(current, "1234")), locked_for(30)) << c.command;
        EXPECT_EQ(harness.ok(c.command, c.args(current, "3000")), locked_for(30)) << c.command;
        EXPECT_EQ(harness.ok("pin_verify", {{"pin", "1234"}}), locked_for(30)) << c.command;
        EXPECT_EQ(pin_rows(harness), before) << c.command;
    }
}

// The window slides: a wrong PIN counts for fifteen minutes after it was given.
TEST(Pin, WrongPinsAreForgottenAfterFifteenMinutes) {
    AppHarness harness;
    add_users(harness);
    auto now = fake_clock(harness);
    for (int i = 0; i < 5; ++i) harness.ok("pin_verify", {{"pin", "0000"}});
    *now += std::chrono::minutes(10);
    // Five and four make nine, one short of a lock.
    for (int i = 0; i < 4; ++i) harness.ok("pin_verify", {{"pin", "0000"}});
    *now += std::chrono::minutes(5);
    // The first five are gone; four remain, and five more wrong PINs are needed for a lock.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(harness.ok("pin_verify", {{"pin", "0000"}}), refused("Invalid PIN")) << i;
    EXPECT_EQ(harness.ok("pin_verify", {{"pin", "5678"}}), locked_for(30));
    // Four rows from minute ten and six from minute fifteen. The first five rows are gone from the
    // table, not merely left out of the count.
    EXPECT_EQ(count_of(harness, "SELECT COUNT(*) FROM pin_failures"), 10);
}

// While the checks are locked no PIN can be given, changed or removed, not even without the old
// one.
TEST(Pin, ChangingOrRemovingAPinIsRefusedWhileLocked) {
    // Each call would succeed on the fixture without the lock: 4444 is free and 5678 is Ann's PIN.
    const std::pair<const char*, json> changes[] = {
        {"pins_create", {{"name", "New"}, {"pin", "4444"}, {"permissions", {"sales"}}}},
        {"pins_change_pin", {{"id", 2}, {"newPin", "4444"}}},
        {"pin_change", {{"oldPin", "5678"}, {"newPin", "4444"}}},
        {"pin_disable", {{"pin", "5678"}}},
    };
    for (const auto& [command, args] : changes) {
        AppHarness harness;
        add_users(harness);
        auto now = fake_clock(harness);
        for (int i = 0; i < 10; ++i) harness.ok("pin_verify", {{"pin", "0000"}});
        const std::vector<std::string> before = pin_rows(harness);
        EXPECT_EQ(harness.ok(command, args), locked_for(30)) << command;
        EXPECT_EQ(pin_rows(harness), before) << command;
        *now += std::chrono::seconds(30);
        // The identical call succeeds once the 30 seconds are over, so the lock was the sole
        // reason for the refusal.
        EXPECT_EQ(harness.ok(command, args)["success"], true) << command;
    }
}

// Sends competing commands from several threads at once. Checking a rule and writing the row must
// act as one step, or two requests could both pass the check and both be carried out.
TEST(Pin, ConcurrentRequestsKeepTheRules) {
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, json>> calls;
        int successes;
    };
    const json create = {{"name", "X"}, {"pin", "4444"}, {"permissions", {"sales"}}};
    // Each removal case aims at both active administrators, ids 1 and 4. Either may go first, and
    // the other must then be refused as the last one.
    const Case cases[] = {
        {"four creations with one PIN",
         {{"pins_create", create},
          {"pins_create", create},
          {"pins_create", create},
          {"pins_create", create}},
         1},
        {"two deactivations",
         {{"pins_deactivate", {{"id", 1}}}, {"pins_deactivate", {{"id", 4}}}},
         1},
        {"two deletions", {{"pins_delete", {{"id", 1}}}, {"pins_delete", {{"id", 4}}}}, 1},
        {"deletion and deactivation",
         {{"pins_delete", {{"id", 1}}}, {"pins_deactivate", {{"id", 4}}}},
         1},
        {"two removals by PIN",
         {{"pin_disable", {{"pin", "1234"}}}, {"pin_disable", {{"pin", "4321"}}}},
         1},
    };
    for (const Case& c : cases) {
        // The interleaving of the threads is left to chance, so each case runs three times on new
        // data.
        for (int round = 0; round < 3; ++round) {
            AppHarness harness;
            add_users(harness);
            // The second administrator gets id 4, after the three fixture users. The stored 'x'
            // only fills the column until the next command gives the row the PIN 4321.
            run_sql(harness,
                    "INSERT INTO pins (name, pin_hash, is_admin) VALUES ('Second', 'x', 1)");
            harness.ok("pins_change_pin", {{"id", 4}, {"newPin", "4321"}});
            std::atomic<int> successes{0};
            std::vector<std::thread> threads;
            for (const auto& [command, args] : c.calls) {
                // The command and its arguments are copied into the lambda by name, since C++17
                // does not let a lambda capture structured bindings directly.
                threads.emplace_back([&, command = command, args = args] {
                    const CommandResult result = harness.call(command, args);
                    // Threads only count successes, hence the atomic; the expectations run on the
                    // main thread after the joins.
                    if (result.ok && json::parse(result.text)["success"] == true) ++successes;
                });
            }
            for (std::thread& thread : threads) thread.join();
            EXPECT_EQ(successes.load(), c.successes) << c.label;
            // The creations leave both administrators, Boss and Second, in place, and X is not
            // one; each removal case must leave exactly one.
            EXPECT_EQ(
                count_of(harness, "SELECT COUNT(*) FROM pins WHERE is_admin = 1 AND active = 1"),
                std::string_view(c.label) == "four creations with one PIN" ? 2 : 1)
                << c.label;
        }
    }
}

}  // namespace
}  // namespace tillora
