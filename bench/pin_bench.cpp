// Unlocking the lock screen with 20 PIN users, through the whole command path. A wrong PIN is the
// slowest case (every stored PIN is checked); the goal is under 0.3 s per call.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>

#include "app/setup.h"

namespace {

using namespace tillora;

constexpr int k_users = 20;

struct PinFixture {
    std::filesystem::path folder;
    std::unique_ptr<App> app;

    PinFixture() {
        folder = std::filesystem::temp_directory_path() /
                 ("tillora-pin-bench-" + std::to_string(getpid()));
        app = setup_app(folder);
        dispatch("pin_create_admin", {{"name", "Boss"}, {"pin", "100000"}});
        for (int i = 1; i < k_users; ++i) {
            dispatch("pins_create", {{"name", "User " + std::to_string(i)},
                                     {"pin", std::to_string(100000 + i)},
                                     {"permissions", {"sales"}}});
        }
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

PinFixture& pin_fixture() {
    static PinFixture instance;
    return instance;
}

// The last user's PIN: found after every other row was checked.
void BM_UnlockWithTwentyUsers(benchmark::State& state) {
    PinFixture& fixture = pin_fixture();
    const json args = {{"pin", std::to_string(100000 + k_users - 1)}};
    for (auto _ : state) benchmark::DoNotOptimize(fixture.dispatch("pin_verify", args));
}
BENCHMARK(BM_UnlockWithTwentyUsers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
