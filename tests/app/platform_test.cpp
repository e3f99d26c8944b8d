// The platform services reach command bodies through their context.

#include <gtest/gtest.h>

#include <future>

#include "app/dispatcher.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// Bodies that answer what the platform gave them.
Answer save_dialog(CommandContext& context, const Arguments&) {
    // A chosen path becomes a JSON string and a cancelled dialog becomes null, so the answer's
    // text is either a quoted path or the word null.
    auto path = context.platform.save_file({"Export", "a.csv", {{"CSV", {"csv"}}}});
    return path ? json(path->string()) : json(nullptr);
}
Answer open_folder(CommandContext& context, const Arguments&) {
    context.platform.open_path(context.paths.data);
    return json(nullptr);
}

// The dispatcher is built from the state, the paths, the workers and the platform, so it is
// declared after them; the paths likewise follow the temporary folder they lie under.
class PlatformTest : public ::testing::Test {
  protected:
    PlatformTest()
        : m_paths(AppPaths::under(m_dir.path())),
          m_workers(2),
          m_dispatcher(m_state, m_paths, m_workers,
                       {{"backup_export", save_dialog}, {"reports_open_folder", open_folder}},
                       m_platform) {}
    // Members are destroyed in reverse order, the dispatcher before the workers, so the pool is
    // joined first: no body is still running when the dispatcher goes.
    ~PlatformTest() override { m_workers.join(); }

    CommandResult call(std::string_view name) {
        std::promise<CommandResult> done;
        auto result = done.get_future();
        // The callback holds `done` by reference; that works because get() below keeps this frame
        // alive until the callback has set the value.
        EXPECT_TRUE(m_dispatcher.dispatch(name, json::object(),
                                          [&](CommandResult r) { done.set_value(std::move(r)); }));
        return result.get();
    }

    testing::TempDir m_dir;
    testing::ScriptedPlatform m_platform;
    AppPaths m_paths;
    SharedState m_state;
    boost::asio::thread_pool m_workers;
    Dispatcher m_dispatcher;
};

TEST_F(PlatformTest, DialogsAnswerInScriptedOrderThenCancel) {
    // Three calls meet two scripted answers: the path, then a scripted cancel, then an empty
    // script, which also answers as a cancel.
    m_platform.script_dialogs({"/tmp/out.csv", std::nullopt});
    const char* expected[] = {R"("/tmp/out.csv")", "null", "null"};
    for (const char* answer : expected) EXPECT_EQ(call("backup_export").text, answer);
    ASSERT_EQ(m_platform.dialogs().size(), 3u);
    EXPECT_EQ(m_platform.dialogs()[0].title, "Export");
    EXPECT_EQ(m_platform.dialogs()[0].proposed_name, "a.csv");
}

TEST_F(PlatformTest, OpenedPathsAreRecordedNotLaunched) {
    EXPECT_TRUE(call("reports_open_folder").ok);
    EXPECT_EQ(m_platform.opened(), std::vector<std::string>{m_paths.data.string()});
}

TEST(HeadlessPlatform, CancelsDialogsAndRefusesToOpen) {
    EXPECT_EQ(headless_platform().save_file({}), std::nullopt);
    EXPECT_EQ(headless_platform().open_file({}), std::nullopt);
    EXPECT_THROW(headless_platform().open_url("https://example.com"), CommandError);
}

}  // namespace
}  // namespace tillora
