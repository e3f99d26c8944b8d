// Unlocking the lock screen through the whole command path, with a shop's PIN users: 100, and the
// 623 a shop was seen with. The last user's PIN is looked for after every other row; the goal is
// under 50 ms per call. The same with the rows an earlier release wrote, each sealed under a salt
// of its own, shows what such a database costs until its users have unlocked once.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>

#include "app/setup.h"
#include "db/pin_store.h"
#include "db/query.h"
#include "services/pins/pin_user_rules.h"
#include "util/pin_hash.h"
#include "util/pin_secret.h"

namespace {

using namespace tillora;

// How the fixture's rows are sealed.
enum class Rows { shop, earlier_release };

std::string pin_of(int user) { return std::to_string(100000 + user); }

struct PinFixture {
    std::filesystem::path folder;
    std::unique_ptr<App> app;

    // Straight through the store: through the commands every user added is a PIN try, and the
    // throttle would lock long before the last one.
    PinFixture(int users, Rows rows) {
        folder = std::filesystem::temp_directory_path() /
                 ("tillora-pin-bench-" + std::to_string(getpid()) + "-" + std::to_string(users) +
                  (rows == Rows::shop ? "-shop" : "-earlier"));
        app = setup_app(folder);
        auto connection = app->state().pool->acquire();
        db::Transaction transaction(*connection);
        for (int i = 0; i < users; ++i) {
            const std::string name = "User " + std::to_string(i);
            if (rows == Rows::shop) {
                create_pin(*connection, name, hash_pin(pin_of(i)), i == 0, std::nullopt, {"sales"});
            } else {
                db::insert_pin_row(*connection, name,
                                   seal_pin_hash(hash_pin(pin_of(i)), new_pin_salt()), i == 0,
                                   std::nullopt);
            }
        }
        transaction.commit();
    }
    ~PinFixture() {
        app.reset();
        std::filesystem::remove_all(folder);
    }

    std::string dispatch(const char* name, const json& args) {
        std::promise<std::string> done;
        auto answer = done.get_future();
        app->dispatcher().dispatch(
            name, args, [&](CommandResult result) { done.set_value(std::move(result.text)); });
        return answer.get();
    }
};

PinFixture& pin_fixture(int users, Rows rows) {
    static std::map<std::pair<int, Rows>, std::unique_ptr<PinFixture>> fixtures;
    auto& fixture = fixtures[{users, rows}];
    if (!fixture) fixture = std::make_unique<PinFixture>(users, rows);
    return *fixture;
}

void unlock_as_last_user(benchmark::State& state, Rows rows) {
    const int users = static_cast<int>(state.range(0));
    PinFixture& fixture = pin_fixture(users, rows);
    const json args = {{"pin", pin_of(users - 1)}};
    for (auto _ : state) benchmark::DoNotOptimize(fixture.dispatch("pin_verify", args));
}

void BM_UnlockWithAShopsPinUsers(benchmark::State& state) {
    unlock_as_last_user(state, Rows::shop);
}
BENCHMARK(BM_UnlockWithAShopsPinUsers)
    ->Arg(100)
    ->Arg(623)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The last user's own row is sealed again at the first unlock; every other row still costs one
// derivation, as every row did before a shop's rows shared their salt.
void BM_UnlockWithPinUsersOfAnEarlierRelease(benchmark::State& state) {
    unlock_as_last_user(state, Rows::earlier_release);
}
BENCHMARK(BM_UnlockWithPinUsersOfAnEarlierRelease)
    ->Arg(100)
    ->Arg(623)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
