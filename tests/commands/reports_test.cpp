/*
 * Runs the report commands through an application harness, then checks what they leave behind: the
 * JSON answer, the files under the reports folder and the rows of the history table. A test first
 * seeds the database or points the harness at a fake server, then calls commands by name and reads
 * the workbook back cell by cell where its contents matter. The folder and history helpers turn
 * disk and table state into lists of strings, so that one comparison also shows leftovers such as
 * temporary files. Tests that use threads collect answers in variables of the test and compare
 * them only after joining the threads.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "db/query.h"
#include "services/terminal/connection_config.h"
#include "support/app_harness.h"
#include "support/fake_http_server.h"
#include "support/report_fixture.h"
#include "support/scripted_platform.h"
#include "support/sqlite_inspect.h"
#include "support/xlsx_cells.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;
using testing::AppHarness;
using testing::ScriptedPlatform;

// Only builds the path and creates nothing. The folder may be missing until a command or a test
// makes it, and several tests rely on that to show that a refused command touched no disk.
fs::path reports_of(AppHarness& harness) { return harness.paths().app_data / "reports"; }

// Puts one sale of 2 x 2.5 = 5 on 2024-05-17. The item is given id 1 explicitly because the sales
// row refers to it by that number.
void seed_sale(db::DbPool& pool) {
    db::execute(pool, "INSERT INTO items (id, name, category) VALUES (1, 'Bread', 'Bakery')");
    db::execute(pool,
                "INSERT INTO sales (item_id, date, quantity, selling_price, total_amount) VALUES "
                "(1, '2024-05-17', 2, 2.5, 5)");
}

// Every file and folder under the reports folder, relative to it, sorted.
std::vector<std::string> files_under(const fs::path& folder) {
    std::vector<std::string> found;
    // The recursive iterator throws on a missing folder, so that case returns an empty list. An
    // empty result therefore does not tell a missing folder from an empty one; tests that care
    // about the difference check fs::exists themselves.
    if (!fs::exists(folder)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        found.push_back(entry.path().lexically_relative(folder).string());
    }
    // Directory iteration has no fixed order, so without the sort the comparisons with literal
    // lists would depend on the file system.
    std::sort(found.begin(), found.end());
    return found;
}

// Gives each row as one string with a type letter before each value, such as "t:2024-05-17 |
// t:<path> | i:0". The id is used for the order but is not in the text, so a replaced row has to
// be detected by a query of its own.
std::vector<std::string> history_rows(AppHarness& harness) {
    return testing::rows_of(harness.pool(),
                            "SELECT date, file_path, uploaded_to_drive FROM reports ORDER BY id");
}

// Generates the same day twice with a change to the history row in between. The second run must
// overwrite the file and replace the row, leaving one of each.
TEST(Reports, TheDayWorkbookIsWrittenAndRecordedOncePerDay) {
    AppHarness harness;
    seed_sale(harness.pool());
    const json first = harness.ok("reports_generate", {{"date", "2024-05-17"}});
    const fs::path file = reports_of(harness) / "2024/05/Business_Report_2024-05-17.xlsx";
    EXPECT_EQ(first, json({{"filePath", file.string()}, {"success", true}}));
    EXPECT_NE(testing::read_xlsx(file).rows.at(10).find(R"x(F"Bread" G"Bakery" H=2 I=2.5$ J=5$)x"),
              std::string::npos);

    // Marks the first report as uploaded, so that the second run has a flag to reset. The row
    // expected below ends in i:0 again, because the new file has not been uploaded yet.
    db::execute(harness.pool(), "UPDATE reports SET uploaded_to_drive = 1");
    const std::string first_id = testing::value_of(harness.pool(), "SELECT id FROM reports");
    harness.ok("reports_generate", {{"date", "2024-05-17"}});
    EXPECT_EQ(history_rows(harness),
              std::vector<std::string>{"t:2024-05-17 | t:" + file.string() + " | i:0"});
    // A changed id shows that the old row was replaced by a new one and not updated in place.
    EXPECT_NE(testing::value_of(harness.pool(), "SELECT id FROM reports"), first_id);
    EXPECT_EQ(
        files_under(reports_of(harness)),
        (std::vector<std::string>{"2024", "2024/05", "2024/05/Business_Report_2024-05-17.xlsx"}));
}

// Of the report commands only the single-day workbook is recorded in the history; ranges and PDFs
// write a file and no row. No sales are seeded here, so the test also shows that reports over
// empty data succeed.
TEST(Reports, RangeAndPdfReportsLeaveTheHistoryAlone) {
    AppHarness harness;
    const json range = harness.ok("reports_generate_range",
                                  {{"startDate", "2024-04-28"}, {"endDate", "2024-05-03"}});
    // The year and month folders come from the start date. A range from 2024-04-28 to 2024-05-03
    // therefore lands in 2024/04, although it ends in May.
    EXPECT_EQ(
        range["filePath"],
        (reports_of(harness) / "2024/04/Business_Report_2024-04-28_to_2024-05-03.xlsx").string());
    const json day_pdf = harness.ok("reports_generate_pdf", {{"date", "2024-05-17"}});
    EXPECT_EQ(day_pdf,
              json({{"filePath",
                     (reports_of(harness) / "2024/05/Business_Report_2024-05-17.pdf").string()},
                    {"success", true}}));
    const json range_pdf = harness.ok("reports_generate_range_pdf",
                                      {{"startDate", "2024-05-01"}, {"endDate", "2024-05-17"}});
    EXPECT_EQ(
        range_pdf["filePath"],
        (reports_of(harness) / "2024/05/Business_Report_2024-05-01_to_2024-05-17.pdf").string());
    // Lists the May folder alone, so the April range workbook does not appear. The exact list also
    // shows that no PDF left a temporary file beside it.
    EXPECT_EQ(files_under(reports_of(harness) / "2024/05"),
              (std::vector<std::string>{"Business_Report_2024-05-01_to_2024-05-17.pdf",
                                        "Business_Report_2024-05-17.pdf"}));
    EXPECT_TRUE(history_rows(harness).empty());
}

// A date that is not a real YYYY-MM-DD date is refused before any fetch, folder, file or row.
TEST(Reports, BadDatesAreRefusedAndWriteNothing) {
    AppHarness harness;
    // Covers path parts before and after a date, a leading space, a trailing newline, 29 February
    // in a year that is not a leap year, digits that are not ASCII and a month without its leading
    // zero. The refusal repeats the text exactly as it was sent.
    const char* dates[] = {"../../x",    "2024-05-17/..", " 2024-05-17", "2024-05-17\n",
                           "2023-02-29", "٢٠٢٤-٠٥-١٧",    "2024-5-17",   ""};
    for (const char* date : dates) {
        const std::string expected =
            std::string("Invalid date: ") + date + " (expected YYYY-MM-DD)";
        EXPECT_EQ(harness.error("reports_generate", {{"date", date}}), expected);
        EXPECT_EQ(harness.error("reports_generate_pdf", {{"date", date}}), expected);
        // Puts the bad date at each end of the range in turn while the other end is valid, so a
        // check of only one end would fail here.
        for (const char* command : {"reports_generate_range", "reports_generate_range_pdf"}) {
            EXPECT_EQ(harness.error(command, {{"startDate", date}, {"endDate", "2024-05-17"}}),
                      expected);
            EXPECT_EQ(harness.error(command, {{"startDate", "2024-05-17"}, {"endDate", date}}),
                      expected);
        }
    }
    // Not even the empty reports folder may exist, which holds only as long as the dates are
    // checked before any folder is created.
    EXPECT_FALSE(fs::exists(reports_of(harness)));
    EXPECT_TRUE(history_rows(harness).empty());
    // 2024 is a leap year, so this 29 February is accepted. It shows that the refusal of
    // 2023-02-29 comes from the calendar and not from a blanket rule about that day.
    harness.ok("reports_generate", {{"date", "2024-02-29"}});
}

// Six threads generate the same day at once. They compete for one file name and one history row,
// so a shared temporary file or a delete and insert that can interleave would show up as an error,
// a leftover or a second row.
TEST(Reports, SixWritersOfOneDayLeaveOneWholeFileAndOneRow) {
    AppHarness harness;
    seed_sale(harness.pool());
    std::vector<std::thread> writers;
    std::vector<std::string> errors(6);
    for (size_t i = 0; i < 6; ++i) {
        // Each thread writes only its own element of `errors`, which was sized beforehand, so no
        // lock is needed. The index is captured by value because the loop changes it while the
        // threads run.
        writers.emplace_back([&harness, &errors, i] {
            const CommandResult result = harness.call("reports_generate", {{"date", "2024-05-17"}});
            if (!result.ok) errors[i] = result.text;
        });
    }
    for (std::thread& writer : writers) writer.join();
    // Six empty strings mean that all six calls succeeded; a failed one would show its error text
    // at its index.
    EXPECT_EQ(errors, std::vector<std::string>(6));
    EXPECT_EQ(files_under(reports_of(harness) / "2024/05"),
              std::vector<std::string>{"Business_Report_2024-05-17.xlsx"});
    EXPECT_EQ(history_rows(harness).size(), 1u);
    // Reading the workbook back shows that the surviving file is complete, which the list of names
    // alone cannot tell.
    const auto cells =
        testing::read_xlsx(reports_of(harness) / "2024/05/Business_Report_2024-05-17.xlsx");
    EXPECT_EQ(cells.sheet_names, std::vector<std::string>{"Daily Report"});
}

// PDF writers take their turns one at a time, each before it takes a pooled connection: eight at
// once lend out no more connections than one, and the rest stay free for the tills meanwhile.
TEST(Reports, PdfWritersAtOnceWaitForTheirTurnWithoutAConnection) {
    AppHarness harness;
    testing::seed_report_days(harness.pool());
    // Names in many scripts, so that the reports need many fallback faces.
    db::execute(harness.pool(), R"(
INSERT INTO items (id, name, category, created_at) VALUES
  (10, 'خبز التنور', 'Иван', '2024-05-17 08:00:00'),
  (11, 'ٹھنڈا دودھ', 'לחם', '2024-05-17 08:00:00'),
  (12, 'ताज़ा दूध', 'ขนมปัง', '2024-05-17 08:00:00'),
  (13, 'পাউরুটি', 'ரொட்டி', '2024-05-17 08:00:00'),
  (14, 'პური', 'հաց', '2024-05-17 08:00:00'),
  (15, 'ዳቦ', 'રોટલી', '2024-05-17 08:00:00'),
  (16, 'ਰੋਟੀ', 'రొట్టె', '2024-05-17 08:00:00'),
  (17, 'ರೊಟ್ಟಿ', 'റൊട്ടി', '2024-05-17 08:00:00'),
  (18, 'පාන්', 'នំបុ័ង', '2024-05-17 08:00:00');
INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, created_at)
  SELECT id, '2024-05-17', 1, 2, 2, '2024-05-17 10:00:00' FROM items WHERE id >= 10;
)");
    // Taken after the seeding, so that connections opened by the setup are not counted against the
    // writers.
    const size_t open_before = harness.pool().open_count();
    std::vector<std::thread> writers;
    std::vector<std::string> errors(8);
    for (size_t i = 0; i < errors.size(); ++i) {
        writers.emplace_back([&harness, &errors, i] {
            // Even indexes write the day and odd ones the range, four threads each. The eight
            // writers thus share two target names, and both kinds of PDF compete for the same
            // turn.
            const CommandResult result =
                i % 2 == 0 ? harness.call("reports_generate_pdf", {{"date", "2024-05-17"}})
                           : harness.call("reports_generate_range_pdf",
                                          {{"startDate", "2024-05-16"}, {"endDate", "2024-05-17"}});
            if (!result.ok) errors[i] = result.text;
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(errors, std::vector<std::string>(8));
    // If the writers had each held a connection while waiting, the pool would have had to open
    // more of them, and this count would have grown.
    EXPECT_EQ(harness.pool().open_count(), open_before);
    EXPECT_EQ(files_under(reports_of(harness) / "2024/05"),
              (std::vector<std::string>{"Business_Report_2024-05-16_to_2024-05-17.pdf",
                                        "Business_Report_2024-05-17.pdf"}));
}

// A day of twenty thousand sale lines: some six hundred pages of PDF.
void seed_long_day(db::DbPool& pool) {
    db::execute(pool, "INSERT INTO items (id, name, category) VALUES (1, 'Bread', 'Bakery')");
    // The recursive query counts from 1 and adds a row while i is below 20000, so it yields
    // exactly 20000 numbers. One INSERT then makes one sale line for each, all of the same item
    // and day.
    db::execute(pool, R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
INSERT INTO sales (item_id, date, quantity, selling_price, total_amount, created_at)
  SELECT 1, '2024-05-17', 1, 2.5, 2.5, '2024-05-17 10:00:00' FROM n
)");
}

// The pages written of the report under `job`, as the page asks for them, until `enough` says so
// or the report has answered.
template <class Enough>
std::vector<std::uint32_t> watch_pages(AppHarness& harness, const std::string& job,
                                       const std::atomic<bool>& answered, Enough enough) {
    // Polls on the calling thread while another thread generates the report. That thread has to
    // set `answered` once its command returns, or the loop may never end when `enough` stays
    // false.
    std::vector<std::uint32_t> seen;
    while (!answered) {
        const json progress = harness.ok("reports_pdf_progress", {{"job", job}});
        // Counts are kept only while the report runs. A key that is not running answers 0 pages,
        // and a 0 after, say, 3 and 7 would make the callers' check for rising counts fail.
        if (progress["running"] == true) seen.push_back(progress["pages"].get<std::uint32_t>());
        // Asked after the count is stored, so the count that satisfied the caller is the last one
        // in the result.
        if (enough(progress)) break;
        // Gives up the time slice between two polls, so that the busy loop does not hold back the
        // writer it is watching.
        std::this_thread::yield();
    }
    return seen;
}

// Starts a long PDF in a thread, waits until some pages are written, cancels it from the test's
// thread and checks that nothing remains. The day and the range command use the same key one after
// the other, so the second round also depends on the first having released it.
TEST(Reports, APdfUnderAKeyShowsItsPagesRisingAndACancelLeavesNoFile) {
    AppHarness harness;
    seed_long_day(harness.pool());
    for (const char* command : {"reports_generate_pdf", "reports_generate_range_pdf"}) {
        // The command is wrapped in a std::string to compare its text; comparing two `const char*`
        // would compare addresses.
        const json args =
            std::string(command) == "reports_generate_pdf"
                ? json{{"date", "2024-05-17"}, {"job", "job-1"}}
                : json{{"startDate", "2024-05-17"}, {"endDate", "2024-05-17"}, {"job", "job-1"}};
        json answer;
        std::atomic<bool> answered = false;
        std::thread writer([&] {
            // The answer is stored before the flag is set, so whoever sees the flag can rely on
            // the answer being there. The test itself reads it only after the join.
            answer = harness.ok(command, args);
            answered = true;
        });
        // Stops at the third page, while hundreds are still to come, so that the cancel reaches a
        // report that is in the middle of its writing.
        const std::vector<std::uint32_t> seen =
            watch_pages(harness, "job-1", answered,
                        [](const json& progress) { return progress["pages"] >= 3; });
        // Cancelling answers true only for a key whose report is running, so this also confirms
        // that the report had not finished before the cancel arrived.
        EXPECT_EQ(harness.ok("reports_cancel_pdf", {{"job", "job-1"}}),
                  json({{"cancelled", true}}));
        // The join has to come before the ASSERT below. An ASSERT that fails returns from the
        // test, and destroying a thread that has not been joined terminates the whole process.
        writer.join();
        // A cancelled report is a normal answer with success false, not an error, which is why the
        // thread can call `ok`.
        EXPECT_EQ(answer, json({{"cancelled", true}, {"success", false}})) << command;
        // Must hold before `seen.back()` is used, since back() on an empty vector is undefined.
        ASSERT_FALSE(seen.empty()) << command;
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << command;
        EXPECT_GE(seen.back(), 3u) << command << " " << ::testing::PrintToString(seen);
        // Neither the report nor its temporary file is left, and the key is gone.
        EXPECT_EQ(files_under(reports_of(harness) / "2024/05"), std::vector<std::string>{})
            << command;
        EXPECT_EQ(harness.ok("reports_pdf_progress", {{"job", "job-1"}}),
                  json({{"pages", 0}, {"running", false}}));
    }
}

// The counterpart of the cancel test: a keyed report left alone has to finish with the usual
// answer and the usual file, and its progress has to be visible on the way.
TEST(Reports, APdfUnderAKeyThatRunsToItsEndIsWholeAndItsKeyGone) {
    AppHarness harness;
    seed_long_day(harness.pool());
    json answer;
    std::atomic<bool> answered = false;
    std::thread writer([&] {
        answer = harness.ok("reports_generate_pdf", {{"date", "2024-05-17"}, {"job", "whole"}});
        answered = true;
    });
    // The condition is never true, so the watching goes on until the report has answered and
    // `seen` covers its whole run.
    const std::vector<std::uint32_t> seen =
        watch_pages(harness, "whole", answered, [](const json&) { return false; });
    writer.join();
    const fs::path file = reports_of(harness) / "2024/05/Business_Report_2024-05-17.pdf";
    EXPECT_EQ(answer, json({{"filePath", file.string()}, {"success", true}}));
    EXPECT_EQ(files_under(reports_of(harness) / "2024/05"),
              std::vector<std::string>{"Business_Report_2024-05-17.pdf"});
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // A bound far below the full length, since the last poll need not catch the last page.
    EXPECT_GE(seen.back(), 100u);
    // The finished report has given up its key, so there is nothing left to cancel and the answer
    // is false.
    EXPECT_EQ(harness.ok("reports_cancel_pdf", {{"job", "whole"}}), json({{"cancelled", false}}));
}

// Progress and cancel both answer normally for a key nobody uses. The cancel must not be
// remembered either, or it would stop a later report that takes the same key.
TEST(Reports, AskingAboutOrCancellingAnUnknownKeyDoesNothing) {
    AppHarness harness;
    seed_sale(harness.pool());
    const json progress = json({{"pages", 0}, {"running", false}});
    EXPECT_EQ(harness.ok("reports_pdf_progress", {{"job", "none"}}), progress);
    EXPECT_EQ(harness.ok("reports_cancel_pdf", {{"job", "none"}}), json({{"cancelled", false}}));
    // A report under a key cancelled before it started is not stopped by that cancel.
    const json answer =
        harness.ok("reports_generate_pdf", {{"date", "2024-05-17"}, {"job", "none"}});
    EXPECT_EQ(answer["success"], true);
    EXPECT_EQ(harness.ok("reports_pdf_progress", {{"job", "none"}}), progress);
}

// Puts an obstacle where the report has to write and checks that the failure adds no file, folder
// or row. Each case gets a fresh harness, since the obstacle stays on disk.
TEST(Reports, AFileInTheWayAnswersAnErrorAndLeavesNothing) {
    struct Case {
        const char* name;
        const char* blocker;  // below the reports folder
        bool folder;
    };
    const Case cases[] = {
        {"a month folder that is a file", "2024/05", false},
        {"a target that is a folder", "2024/05/Business_Report_2024-05-17.xlsx", true},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const fs::path blocker = reports_of(harness) / c.blocker;
        // For a folder obstacle the whole path is created as folders, including the one named like
        // the workbook. Otherwise only the parents are made, and the next line writes a file at
        // the last step.
        fs::create_directories(c.folder ? blocker : blocker.parent_path());
        if (!c.folder) std::ofstream(blocker) << "not a folder";
        // The snapshot already contains the obstacle, so comparing against it shows both that the
        // obstacle survived and that nothing was added.
        const auto before = files_under(reports_of(harness));
        EXPECT_FALSE(harness.error("reports_generate", {{"date", "2024-05-17"}}).empty()) << c.name;
        EXPECT_EQ(files_under(reports_of(harness)), before) << c.name;
        // A folder with the workbook's name does not block the PDF, whose name ends in .pdf. Only
        // the case with a file in place of the month folder stops both kinds.
        if (!c.folder) {
            EXPECT_EQ(harness.error("reports_generate_pdf", {{"date", "2024-05-17"}}),
                      "Not a directory")
                << c.name;
            EXPECT_EQ(files_under(reports_of(harness)), before) << c.name;
        }
        EXPECT_TRUE(history_rows(harness).empty()) << c.name;
    }
}

TEST(Reports, TheHistoryAnswersTheHundredNewestWithIntegerFlags) {
    AppHarness harness;
    // Day 1 becomes "+0 days", which is 2024-01-01, and day 105 becomes "+104 days", which is
    // 2024-04-14 in a leap year. The flag is 1 on odd days and 0 on even ones, so neighbouring
    // rows differ.
    for (int day = 1; day <= 105; ++day) {
        db::execute(
            harness.pool(),
            "INSERT INTO reports (date, file_path, uploaded_to_drive) VALUES (date('2024-01-01', "
            "?1), 'f', ?2)",
            {fmt::format("+{} days", day - 1), day % 2});
    }
    const json history = harness.ok("reports_get_history");
    ASSERT_EQ(history.size(), 100u);
    // The newest row is day 105. The hundredth is day 6, 2024-01-06, so the five oldest are cut
    // off. Day 105 is odd and day 104 even, which gives the flags 1 and 0 checked below.
    EXPECT_EQ(history[0]["date"], "2024-04-14");
    EXPECT_EQ(history[99]["date"], "2024-01-06");
    EXPECT_TRUE(history[0]["uploaded_to_drive"].is_number_integer());
    EXPECT_EQ(history[0]["uploaded_to_drive"], 1);
    EXPECT_EQ(history[1]["uploaded_to_drive"], 0);
    EXPECT_EQ(history[0].size(), 5u);
    EXPECT_TRUE(history[0]["created_at"].is_string());
}

// Only a regular file below the reports folder is opened, after following links.
TEST(Reports, OpenFileOpensOnlyAReportFile) {
    // Declared before the harness that is given a reference to it, so it is destroyed after the
    // harness.
    ScriptedPlatform platform;
    AppHarness harness(platform);
    const fs::path reports = reports_of(harness);
    // Generating a report supplies a real file and also creates the reports folder, which has to
    // exist before a link can be placed in it.
    const std::string report = harness.ok("reports_generate", {{"date", "2024-05-17"}})["filePath"];
    const fs::path outside = harness.paths().app_data / "secret.txt";
    std::ofstream(outside) << "secret";
    // The two links test opposite directions. This one lies inside the folder and leads out, so it
    // is refused; the other lies outside and leads in, so it is accepted. What counts is the place
    // a path ends at, not where it starts.
    fs::create_symlink(outside, reports / "link-out.xlsx");
    fs::create_symlink(report, harness.paths().app_data / "link-in.xlsx");

    const std::string refused[] = {
        outside.string(),
        (reports / "../secret.txt").string(),
        (reports / "link-out.xlsx").string(),
        (reports / "2024").string(),
        reports.string(),
        (reports / "2024/05/missing.xlsx").string(),
        "file://" + report,
        "https://example.com/x.xlsx",
        "Business_Report_2024-05-17.xlsx",
    };
    for (const std::string& path : refused) {
        EXPECT_EQ(harness.error("reports_open_file", {{"filePath", path}}),
                  "Not a report file: " + path);
    }
    EXPECT_TRUE(platform.opened().empty());

    EXPECT_TRUE(harness.ok("reports_open_file", {{"filePath", report}}).is_null());
    harness.ok(
        "reports_open_file",
        {{"filePath", (reports / "2024/05/../05/Business_Report_2024-05-17.xlsx").string()}});
    harness.ok("reports_open_file",
               {{"filePath", (harness.paths().app_data / "link-in.xlsx").string()}});
    // The direct path, the one with ".." and the link all reach the platform as the same canonical
    // path. The platform thus gets the resolved path and not the text the caller sent.
    EXPECT_EQ(platform.opened(), std::vector<std::string>(3, fs::canonical(report).string()));
}

// No report has been generated, so the folder can only come from the command itself.
TEST(Reports, OpenFolderMakesAndOpensTheReportsFolder) {
    ScriptedPlatform platform;
    AppHarness harness(platform);
    EXPECT_TRUE(harness.ok("reports_open_folder").is_null());
    EXPECT_TRUE(fs::is_directory(reports_of(harness)));
    EXPECT_EQ(platform.opened(), std::vector<std::string>{reports_of(harness).string()});
}

// The server's data: a day whole, a range by the pieces it is asked for, with one sale on
// 2024-05-17 and the server's figures of it.
void answer_server_data(const httplib::Request& request, httplib::Response& response) {
    const std::string sale = R"({"id":77,"item_name":"Server Bread","total_amount":9.5})";
    const std::string settings = R"({"currency":"EUR","business_name":"Server Shop"})";
    const std::string figures = R"({"net_sales":9.5,"cost_of_goods":4.0,"gross_profit":5.5})";
    const std::string piece = request.get_param_value("piece");
    // The empty list stands for a sales range that does not include the one sale, and for any
    // piece not handled below.
    std::string body = "[]";
    // A request without a piece is for a whole day and gets everything in one object. The doubled
    // braces are how fmt writes a literal brace.
    if (!request.has_param("piece")) {
        body = fmt::format(R"({{"figures":{},"sales":[{}],"settings":{}}})", figures, sale,
                           settings);
    } else if (piece == "settings") {
        body = settings;
    } else if (piece == "figures") {
        body = figures;
    } else if (piece == "counts") {
        body = R"({"sales":1})";
    } else if (piece == "sales" && request.get_param_value("start") <= "2024-05-17" &&
               request.get_param_value("end") >= "2024-05-17") {
        // The range check compares dates as text, which gives calendar order because they are
        // written as YYYY-MM-DD: "2024-05-01" <= "2024-05-17".
        body = "[" + sale + "]";
    }
    response.set_content(body, "application/json");
}

// Checks the title in row 0, so that each caller also confirms that the shop name came from the
// server's settings, and returns the first sale line at row 10.
std::string sale_row(const fs::path& workbook) {
    const auto cells = testing::read_xlsx(workbook);
    EXPECT_EQ(cells.rows.at(0), R"x(A"Server Shop")x");
    return cells.rows.at(10);
}

// On a client terminal the data come from the server, asked with the pairing key: a day whole, a
// range a list at a time, each list over the whole range. The file and its history row are made
// here.
TEST(Reports, AClientTerminalWritesTheServersDataHere) {
    testing::FakeHttpServer server(answer_server_data);
    AppHarness harness;
    ConnectionConfig config = default_connection_config();
    config.mode = "client";
    config.server_url = server.url();
    config.lan_key = "k3y";
    // Saved before the first report, so that the commands below find the client mode, the address
    // and the key in the stored configuration.
    save_connection_config(harness.paths().app_data, config);
    const json range = {{"startDate", "2024-05-01"}, {"endDate", "2024-05-17"}};
    const std::string file = harness.ok("reports_generate", {{"date", "2024-05-17"}})["filePath"];
    const std::string range_file = harness.ok("reports_generate_range", range)["filePath"];
    const std::string pdf =
        harness.ok("reports_generate_pdf", {{"date", "2024-05-17"}})["filePath"];
    harness.ok("reports_generate_range_pdf", range);
    const auto requests = server.requests();
    for (const char* target :
         {"/api/reports/data/2024-05-17",
          "/api/reports/data/range?start=2024-05-01&end=2024-05-17&piece=sales"}) {
        // Each target is asked for twice, once for the workbook and once for the PDF. The sales of
        // the range are asked for with both of its dates and not day by day.
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                                [&](const auto& request) { return request.target == target; }),
                  2)
            << target;
    }
    EXPECT_TRUE(fs::is_regular_file(pdf));
    for (const auto& request : requests) EXPECT_EQ(request.authorization, "Bearer k3y");
    // The server's sale has only an id, an item name and a total. The other cells show what the
    // report puts in for absent fields: the walk-in customer, a dash, zero quantity and price, and
    // CASH.
    const std::string sale = R"x(A=1 B"#77" D"Walk-in Customer" E"-" F"Server Bread" H=0 I=0$ )x"
                             R"x(J=9.5$ K"CASH")x";
    EXPECT_EQ(sale_row(file), sale);
    EXPECT_NE(sale_row(range_file).find(R"x("Server Bread")x"), std::string::npos);
    // The summary shows the server's figures, not sums of the rows drawn here.
    for (const fs::path& workbook : {fs::path(file), fs::path(range_file)}) {
        const auto rows = testing::read_xlsx(workbook).rows;
        const auto shown = [&](const std::string& row) {
            return std::any_of(rows.begin(), rows.end(),
                               [&](const auto& entry) { return entry.second == row; });
        };
        // The figures give 9.5 - 4.0 = 5.5. The sale row has no cost, so this gross profit could
        // not have been worked out from the rows.
        EXPECT_TRUE(shown(R"x(A"Net Sales"* D=9.5$)x")) << workbook;
        EXPECT_TRUE(shown(R"x(A"Gross Profit"* D=5.5$)x")) << workbook;
    }
    EXPECT_EQ(history_rows(harness).size(), 1u);
    // The history is answered from the local table. A forwarded call would have got the fake
    // server's object with three fields instead of one row.
    EXPECT_TRUE(harness.ok("reports_get_history").size() == 1u);
}

// The server's sales list broken or cut part-way: the range report ends with an error and leaves
// no file, never a report of the rows that did arrive.
TEST(Reports, ABrokenOrCutListEndsTheRangeReportAndWritesNothing) {
    const std::string sale = R"({"id":77,"item_name":"Server Bread","total_amount":9.5})";
    const struct {
        const char* name;
        std::string sales;
        bool cut;  // the connection ends before the answer's end
        const char* error;
    } cases[] = {
        {"cut after a row", "[" + sale + ",", true,
         "JSON parse error: error reading response body"},
        {"cut inside a row", "[" + sale.substr(0, 20), true,
         "JSON parse error: error reading response body"},
        {"ended before the list closed", "[" + sale + ",", false,
         "JSON parse error: error decoding response body"},
        {"a row that is no JSON", "[" + sale + ",{id:78}]", false,
         "JSON parse error: error decoding response body"},
        {"an empty row", "[" + sale + ",,]", false,
         "JSON parse error: error decoding response body"},
        {"text after the list", "[" + sale + "] x", false,
         "JSON parse error: error decoding response body"},
    };
    // A fresh server and harness are made for each case. The server's handler refers to the case's
    // own text, which outlives it because both belong to this pass of the loop.
    for (const auto& [name, sales, cut, error] : cases) {
        SCOPED_TRACE(name);
        testing::FakeHttpServer server(
            [&](const httplib::Request& request, httplib::Response& response) {
                // Only the sales list is broken. The other pieces get good answers, so the error
                // can come from nothing else.
                if (request.get_param_value("piece") != "sales") {
                    answer_server_data(request, response);
                    return;
                }
                // The provider runs after the handler has returned, so it must not touch the
                // handler's request or response. It uses only the case's text and its own copy of
                // `cut`.
                response.set_chunked_content_provider(
                    "application/json", [&, cut = cut](size_t, httplib::DataSink& sink) {
                        sink.write(sales.data(), sales.size());
                        // Returning false drops the connection without the closing chunk, which
                        // the client reports as a failure to read. With done() the body arrives
                        // complete, and its bad JSON is reported as a failure to decode.
                        if (cut) return false;
                        sink.done();
                        return true;
                    });
            });
        AppHarness harness;
        harness.set_connection_mode("client", server.url());
        const json range = {{"startDate", "2024-05-01"}, {"endDate", "2024-05-17"}};
        EXPECT_EQ(harness.error("reports_generate_range", range), error);
        EXPECT_EQ(harness.error("reports_generate_range_pdf", range), error);
        // Folders may have been created before the error, so only regular files are forbidden
        // here, and the folder may also be missing altogether.
        if (fs::exists(reports_of(harness))) {
            for (const auto& entry : fs::recursive_directory_iterator(reports_of(harness)))
                EXPECT_FALSE(entry.is_regular_file()) << entry.path();
        }
    }
}

TEST(Reports, AnUnreachableServerEndsTheReportAndWritesNothing) {
    AppHarness harness;
    std::string url;
    {
        // The server lives only inside this block. Afterwards its address is well formed but
        // nothing listens there, so connecting fails.
        testing::FakeHttpServer gone(testing::answer_with(200, "{}"));
        url = gone.url();
    }
    harness.set_connection_mode("client", url);
    // Finding the prefix with rfind at position 0 means that the text starts with it. The rest of
    // the message is left open, because it depends on the system.
    EXPECT_EQ(
        harness.error("reports_generate", {{"date", "2024-05-17"}}).rfind("Network error: ", 0),
        0u);
    // The data are fetched before any folder is made, so a failed fetch leaves no reports folder
    // at all.
    EXPECT_FALSE(fs::exists(reports_of(harness)));
    EXPECT_TRUE(history_rows(harness).empty());
}

}  // namespace
}  // namespace tillora
