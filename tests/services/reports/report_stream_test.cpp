/*
 * Checks that a report comes out the same whichever way its rows arrive: streamed from the
 * database, read back from gathered report data, or fetched in pieces by a client terminal over
 * HTTP. The sources share one interface, so the tests feed two of them to the same writers or row
 * callbacks and compare the file text, records, ids or counts. The expected side comes from
 * another source over the same seeded database, not from stored files. The last tests hold the row
 * count, worked out from a source's counts, against the worksheet limit and against sheets really
 * written.
 */
#include "services/reports/report_stream.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "db/query.h"
#include "services/http/api_client.h"
#include "services/reports/report_data.h"
#include "services/reports/report_json_source.h"
#include "services/reports/report_pdf.h"
#include "services/reports/report_piece_source.h"
#include "services/reports/report_sheet.h"
#include "services/reports/report_workbook.h"
#include "services/terminal/connection_config.h"
#include "support/app_harness.h"
#include "support/pdf_tools.h"
#include "support/report_fixture.h"
#include "support/temp_dir.h"
#include "support/xlsx_cells.h"
#include "util/command_error.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;
using testing::AppHarness;
using testing::TempDir;

// The lines of a text without those that carry the time of writing.
std::string without_times(const std::string& text) {
    // A line that holds the marker is dropped whole, so other text on it is not compared either.
    // Each kept line ends in a newline, whether or not the input's last line had one.
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Generated: ") == std::string::npos) kept += line + "\n";
    }
    return kept;
}

// The row number goes in front of the cells, so the same cells written one row lower count as a
// difference.
std::string sheet_text(const fs::path& file) {
    std::string text;
    for (const auto& [row, cells] : testing::read_xlsx(file).rows) {
        text += std::to_string(row) + " " + cells + "\n";
    }
    return without_times(text);
}

struct Period {
    const char* name;
    ReportPeriod period;
};

// The first field, not the dates, chooses between the day and the range functions. For a day only
// the start is passed on, so both dates are kept equal.
const Period k_periods[] = {{"a day", {false, "2024-05-17", "2024-05-17"}},
                            {"a range", {true, "2024-05-16", "2024-05-17"}}};

// Takes any source, so both sides of a comparison run the same writer and a difference can come
// only from the rows and figures handed to it.
fs::path excel(const fs::path& folder, const ReportPeriod& period, ReportSource& source) {
    return period.range ? write_range_excel(folder, period.start, period.end, source)
                        : write_day_excel(folder, period.start, source);
}

fs::path pdf(const fs::path& folder, const ReportPeriod& period, ReportSource& source) {
    return period.range ? write_range_pdf(folder, period.start, period.end, source)
                        : write_day_pdf(folder, period.start, source);
}

ReportData gathered(db::DbPool& pool, const ReportPeriod& period) {
    return period.range ? gather_range_report(pool, period.start, period.end)
                        : gather_day_report(pool, period.start);
}

TEST(ReportStream, StreamedFilesEqualTheFilesOfTheGatheredData) {
    REQUIRE_PDF_TOOLS();
    AppHarness harness;
    testing::seed_report_days(harness.pool());
    for (const auto& [name, period] : k_periods) {
        SCOPED_TRACE(name);
        // Two folders keep the compared files apart even where both are given the same name.
        TempDir streamed_dir, gathered_dir;
        const ReportData data = gathered(harness.pool(), period);
        ReportJsonSource from_data(data);
        ReportStream streamed(harness.pool(), period);
        EXPECT_EQ(sheet_text(excel(streamed_dir.path(), period, streamed)),
                  sheet_text(excel(gathered_dir.path(), period, from_data)));
        // The PDF gets new sources, so nothing the Excel writer read or left behind in the first
        // pair can influence it.
        ReportJsonSource again(data);
        ReportStream streamed_again(harness.pool(), period);
        EXPECT_EQ(without_times(
                      testing::pdf_layout_text(pdf(streamed_dir.path(), period, streamed_again))),
                  without_times(testing::pdf_layout_text(pdf(gathered_dir.path(), period, again))));
    }
}

// Calls check(name, from_data, streamed) for each period of the seeded report days, with the
// period's gathered data and its stream.
template <class Check>
void each_seeded_period(Check check) {
    // The harness, the data and both sources live only inside this function, so a check must
    // finish with them before it returns.
    AppHarness harness;
    testing::seed_report_days(harness.pool());
    for (const auto& [name, period] : k_periods) {
        const ReportData data = gathered(harness.pool(), period);
        ReportJsonSource from_data(data);
        ReportStream streamed(harness.pool(), period);
        check(name, from_data, streamed);
    }
}

TEST(ReportStream, CountsEqualTheRowsItHandsOut) {
    each_seeded_period([](const char* name, ReportJsonSource& from_data, ReportStream& streamed) {
        // Counted before any row is read from either source, so the numbers can't come from a
        // tally kept while rows are handed out.
        const ReportCounts counts = streamed.counts();
        EXPECT_EQ(counts, from_data.counts()) << name;
        EXPECT_GT(counts.sales, 0u) << name;
        // The two cash sides are added up because one of them may be empty in a period. Without
        // these checks two empty reports would pass as equal.
        EXPECT_GT(counts.cash_in + counts.cash_out, 0u) << name;
    });
}

// Report data read back gives every field of every record that the statements gave.
TEST(ReportStream, GatheredRowsReadBackAsTheStreamedRecords) {
    each_seeded_period([](const char* name, ReportJsonSource& from_data, ReportStream& streamed) {
        // The section is passed only for its type: it selects the row type, the list to read and
        // the key shown in a failure.
        for_each_section([&]<class Section>(Section) {
            const auto records = [](ReportSource& source) {
                std::vector<json> seen;
                source.rows<Section>([&](const typename Section::Row& row) {
                    // Turning the record into JSON compares its fields by name and value, so a
                    // field lost on one path shows up without being listed here.
                    seen.push_back(db::record_to_json(row));
                });
                return seen;
            };
            const std::vector<json> expected = records(streamed);
            EXPECT_EQ(records(from_data), expected) << name << ", " << Section::key;
            // Two empty lists would be equal too, so each section must have at least one seeded
            // row in each period.
            EXPECT_FALSE(expected.empty()) << name << ", " << Section::key;
        });
    });
}

// A server terminal seeded with the report days, and a client terminal paired with it.
struct PairedTerminals {
    // The order matters: the address exists only once the server has started, and the client's
    // configuration needs it together with the server's key. The configuration is saved before any
    // test runs a command on the client.
    PairedTerminals() {
        testing::seed_report_days(server.pool());
        url = server.start_lan_server();
        ConnectionConfig config = default_connection_config();
        config.mode = "client";
        config.server_url = url;
        config.lan_key = server.lan_key();
        save_connection_config(client.paths().app_data, config);
    }

    // Builds a source that talks to the running server directly, without the client terminal's
    // commands. The API client is held inside the callback, so the source keeps it after this
    // function returns, but the server must still be running whenever rows are read.
    ReportPieceSource pieces(const ReportPeriod& period) const {
        ApiClientOptions options;
        options.bearer_key = server.lan_key();
        options.answer_encoding = AnswerEncoding::gzip;
        return ReportPieceSource(
            [http = ApiClient(url, options)](const std::string& path, const auto& part) {
                http.get_streamed(path, part);
            },
            std::string(period.start), std::string(period.end));
    }

    // Members are destroyed in reverse order, so the client goes before the server it is paired
    // with.
    AppHarness server;
    AppHarness client;
    std::string url;
};

// Ranges that hold the seeded days, a part of them, or more.
const Period k_ranges[] = {{"the seeded days", {true, "2024-05-16", "2024-05-17"}},
                           {"one seeded day", {true, "2024-05-17", "2024-05-23"}},
                           {"the month", {true, "2024-05-01", "2024-05-31"}}};

TEST(ReportPieces, AClientsRangeFilesEqualTheServersOwn) {
    REQUIRE_PDF_TOOLS();
    // Only the server's database is seeded, so the client's files can match only if their rows
    // came from the server.
    PairedTerminals terminals;
    for (const auto& [name, period] : k_ranges) {
        SCOPED_TRACE(name);
        const json dates = {{"startDate", period.start}, {"endDate", period.end}};
        const auto file = [&](AppHarness& terminal, const char* command) {
            return fs::path(terminal.ok(command, dates)["filePath"].get<std::string>());
        };
        EXPECT_EQ(sheet_text(file(terminals.client, "reports_generate_range")),
                  sheet_text(file(terminals.server, "reports_generate_range")));
        EXPECT_EQ(without_times(testing::pdf_layout_text(
                      file(terminals.client, "reports_generate_range_pdf"))),
                  without_times(testing::pdf_layout_text(
                      file(terminals.server, "reports_generate_range_pdf"))));
    }
}

// Every row once, in the range's order, and counted as it is handed out.
TEST(ReportPieces, PiecesHandOutEveryRowOnceInTheRangesOrder) {
    PairedTerminals terminals;
    // Joins all lists into one sequence of texts such as "sale 9", so a row that is missing,
    // repeated, out of order or in the wrong list makes the vectors differ.
    const auto ids = [](ReportSource& source) {
        std::vector<std::string> seen;
        const auto add = [&](const char* list) {
            // The list name is captured by value because the parameter is gone once the outer
            // lambda returns; the vector is shared by reference and outlives the callbacks.
            return [&seen, list](const auto& row) {
                seen.push_back(fmt::format("{} {}", list, row.id));
            };
        };
        source.rows<ItemsSection>(add("item"));
        source.rows<CustomersSection>(add("customer"));
        source.rows<ProductionSection>(add("production"));
        source.rows<SalesSection>(add("sale"));
        source.rows<OrdersSection>(add("order"));
        source.rows<ReturnsSection>(add("return"));
        source.cash(CashSide::in, add("in"));
        source.cash(CashSide::out, add("out"));
        return seen;
    };
    for (const auto& [name, period] : k_ranges) {
        SCOPED_TRACE(name);
        ReportStream streamed(terminals.server.pool(), period);
        ReportPieceSource pieces = terminals.pieces(period);
        const std::vector<std::string> expected = ids(streamed);
        EXPECT_EQ(ids(pieces), expected);
        // With more than two entries the comparison also says something about order.
        EXPECT_GT(expected.size(), 2u);
        ReportStream counted(terminals.server.pool(), period);
        // Asked only after every list has been read, since the pieces are counted as they are
        // handed out. The expected numbers come from a stream whose rows were not read.
        EXPECT_EQ(pieces.counts(), counted.counts());
        EXPECT_EQ(pieces.cash_entries(), counted.cash_entries());
    }
}

// Every field of every record as the server's own statements give it, money to the cent: an
// order with a discount and tax, a return whose refund is below its lines, texts that look like
// the list's punctuation.
TEST(ReportPieces, AClientsRowsEqualTheServersOwn) {
    PairedTerminals terminals;
    {
        // The inner block gives up the connection before the streams read from the same pool. The
        // order's amounts fit together: 33.33 less 3.33 discount plus 2.7 tax is 32.7. SQLite
        // treats a backslash in a text as an ordinary character, so the note really ends in one,
        // right before the closing quote of its JSON text.
        auto connection = terminals.server.pool().acquire();
        ASSERT_EQ(sqlite3_exec(connection->handle(), R"(
INSERT INTO orders (id, date, customer_id, payment_method, subtotal, discount_percent,
  discount_amount, tax_amount, total_amount, created_at) VALUES
  (7, '2024-05-17', 1, 'online', 33.33, 10, 3.33, 2.7, 32.7, '2024-05-17 21:00:00');
INSERT INTO sales (id, item_id, date, quantity, selling_price, total_amount, payment_method,
  customer_id, order_id, notes, created_at) VALUES
  (9, 2, '2024-05-17', 3, 11.11, 33.33, 'online', 1, 7, 'a "quoted", [bracketed] note\', '2024-05-17 21:00:00');
INSERT INTO returns (id, order_id, return_date, return_type, total_amount, reason, created_at)
  VALUES (9, 7, '2024-05-17', 'partial', 12.21, '},{', '2024-05-17 22:00:00');
INSERT INTO return_items (return_id, item_id, item_name, quantity, unit_price, total_amount)
  VALUES (9, 2, 'Cake', 1, 11.11, 11.11);
)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    const ReportPeriod period{true, "2024-05-01", "2024-05-31"};
    for_each_section([&]<class Section>(Section) {
        const auto records = [](ReportSource& source) {
            std::vector<json> seen;
            source.rows<Section>(
                [&](const typename Section::Row& row) { seen.push_back(db::record_to_json(row)); });
            return seen;
        };
        // Each section gets its own pair of sources, so no section depends on what was read before
        // it.
        ReportStream streamed(terminals.server.pool(), period);
        ReportPieceSource pieces = terminals.pieces(period);
        const std::vector<json> expected = records(streamed);
        EXPECT_EQ(records(pieces), expected) << Section::key;
        EXPECT_FALSE(expected.empty()) << Section::key;
    });
}

// A read that fails on the server once its answer has begun cuts the answer: the client's list
// ends with an error, not with the rows read so far.
TEST(ReportPieces, AServersFailedReadEndsTheClientsListWithAnError) {
    PairedTerminals terminals;
    // Dropping the table makes only the production read fail; the other tables stay as seeded.
    db::execute(terminals.server.pool(), "DROP TABLE production");
    ReportPieceSource pieces = terminals.pieces({true, "2024-05-01", "2024-05-31"});
    std::size_t seen = 0;
    try {
        pieces.rows<ProductionSection>([&](const db::ReportProductionRow&) { ++seen; });
        ADD_FAILURE() << "not refused";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), "JSON parse error: error reading response body");
    }
    EXPECT_EQ(seen, 0u);
    // The same source is used again after the failure: one list that breaks off must not spoil the
    // reading of the next.
    std::size_t sales = 0;
    pieces.rows<SalesSection>([&](const db::ReportSaleRow&) { ++sales; });
    EXPECT_GT(sales, 0u);
}

TEST(ReportPieces, AServerWithoutPiecesEndsTheReportWithAClearText) {
    // A server from before the pieces answers the whole range's object to every request.
    const ReportData whole = ReportData::parse(R"({"sales":[{"id":1}],"settings":{}})");
    // The callback ignores the path and passes on the same whole object each time. That object
    // does hold a sale, so the row callback would fail the test if the answer were taken for a
    // piece.
    ReportPieceSource old_server([&](const std::string&, const auto& part) { part(whole.dump()); },
                                 "2024-05-01", "2024-05-31");
    try {
        old_server.rows<SalesSection>(
            [](const db::ReportSaleRow&) { ADD_FAILURE() << "a row handed out"; });
        ADD_FAILURE() << "not refused";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(),
                     "The server terminal answers no report pieces: update it to this version "
                     "of Tillora Manager");
    }
}

// A source that counts more rows than a worksheet holds and fails a test when it is read.
class HugeSource final : public ReportSource {
  public:
    // Only the sales count is set; the other counts keep their defaults. Names, currency and
    // figures may be asked for, but a walk over the rows fails the test.
    explicit HugeSource(std::size_t sales) { m_counts.sales = sales; }
    std::string business_name() override { return "Shop"; }
    std::string currency() override { return "PKR"; }
    BookFigures figures() override { return {}; }
    void walk(const ReportSink&) override { read(); }
    std::size_t cash_entries() override { return 0; }
    ReportCounts counts() override { return m_counts; }

  private:
    static void read() { ADD_FAILURE() << "a refused report read its rows"; }
    ReportCounts m_counts;
};

TEST(ReportWorkbookRows, ASheetPastTheLastRowIsRefusedBeforeAnyWork) {
    TempDir dir;
    // The sales alone would fit, 36 below the limit of 1048576. The message's 1048598 includes 58
    // further rows, so the refusal depends on counting the rows around the sales too.
    HugeSource year(1'048'540);
    try {
        write_range_excel(dir.path(), "2025-01-01", "2025-12-31", year);
        ADD_FAILURE() << "not refused";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(),
                     "The report of 2025-01-01 to 2025-12-31 has 1048598 rows, more than the "
                     "1048576 rows a worksheet holds. Choose a shorter range, or make the PDF "
                     "report of this range.");
    }
    // The refusal has to come before a file is created, so not even a partial one is left behind.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ReportWorkbookRows, TheLastRowIsCountedAsTheSheetWritesIt) {
    AppHarness harness;
    testing::seed_report_days(harness.pool());
    for (const auto& [name, period] : k_periods) {
        const ReportData data = gathered(harness.pool(), period);
        // Besides the seeded data, an empty report and one with a single sale and a single
        // cash-out entry show which rows are written when sections are missing. Each case runs in
        // both the day and the range layout.
        const struct {
            const char* name;
            ReportData report;
        } cases[] = {{"seeded", data},
                     {"no rows", ReportData::parse(R"({"settings":{}})")},
                     {"only sales and cash out", ReportData::parse(R"({"sales":[{"id":1}],
                        "cash":[{"type":"OUT","amount":1}]})")}};
        for (const auto& [label, report] : cases) {
            TempDir dir;
            ReportJsonSource source(report);
            const auto rows = testing::read_xlsx(excel(dir.path(), period, source)).rows;
            // The counts come from a second source, untouched by the writer.
            ReportJsonSource counted(report);
            const ReportCounts counts = counted.counts();
            // Orders whose tax adds up to 0 leave out the line that the count keeps for it.
            const bool tax_line = std::any_of(rows.begin(), rows.end(), [](const auto& row) {
                // Searching backwards from position 0 can match only at the start, so this tests
                // for a prefix: the label has to be in column A.
                return row.second.rfind("A\"Tax Collected\"", 0) == 0;
            });
            // Row keys start at 0 and are sorted, so a last key of 57 means 58 rows. A sheet
            // without any row would have no last key to read.
            const std::size_t written = static_cast<std::size_t>(rows.rbegin()->first) + 1;
            // With orders but no tax line, 40 written rows must be counted as 41; without orders
            // the two numbers must be equal.
            EXPECT_EQ(report_sheet_rows(counts), written + (counts.orders && !tax_line ? 1 : 0))
                << name << ", " << label;
        }
    }
}

}  // namespace
}  // namespace tillora
