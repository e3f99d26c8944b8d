#include "services/reports/report_pdf.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <latch>
#include <regex>
#include <thread>
#include <vector>

#include "db/reads/cash_book_links.h"
#include "services/reports/pdf_canvas.h"
#include "services/sales/cash_book_texts.h"
#include "support/pdf_tools.h"
#include "support/report_json_files.h"
#include "support/temp_dir.h"
#include "support/text_in_order.h"
#include "util/command_error.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;
using testing::expect_in_order;
using testing::TempDir;

ReportData fixture(const std::string& name) {
    std::ifstream in(std::string(TILLORA_SOURCE_DIR) + "/tests/services/reports/report_pdfs/" +
                     name + ".json");
    return ReportData::parse(in);
}

// What the validators make of a written report; the test is skipped without them.
struct Validated {
    std::string text;
    std::map<std::string, std::string> info;
};

Validated validate(const fs::path& file) {
    const testing::ToolRun check = testing::qpdf_check(file);
    EXPECT_EQ(check.status, 0) << check.output;
    Validated result{testing::pdf_layout_text(file), testing::pdf_info(file)};
    // Every stream (pages, fonts) is compressed.
    const testing::StreamCount streams = testing::pdf_stream_count(file);
    EXPECT_GT(streams.streams, 0u);
    EXPECT_EQ(streams.unfiltered, 0u);
    EXPECT_NE(result.info["Page size"].find("841.89 x 595.276 pts (A4)"), std::string::npos)
        << result.info["Page size"];
    // The footer's page count is the document's.
    const std::string pages = result.info["Pages"];
    const std::string footer = pages == "1" ? "| 1 page" : "| " + pages + " pages";
    EXPECT_NE(result.text.find("Report Generated: "), std::string::npos);
    EXPECT_NE(result.text.find(" | Tillora Manager " + footer), std::string::npos) << pages;
    return result;
}

TEST(ReportPdf, ADayReadsAsItsSectionsTablesAndTotals) {
    REQUIRE_PDF_TOOLS();
    TempDir dir;
    const fs::path file = write_day_pdf(dir.path(), "2024-05-17", fixture("day"));
    EXPECT_EQ(file, dir.path() / "2024/05/Business_Report_2024-05-17.pdf");
    const Validated pdf = validate(file);
    EXPECT_EQ(pdf.info.at("Title"), "Business Report 2024-05-17");
    expect_in_order(
        pdf.text,
        {"Corner Bakery", "DAILY BUSINESS REPORT",
         "Date: 2024-05-17 | Generated: ", "SECTION 1: ITEMS ADDED TODAY",
         "# Item Name Category Cost Selling Unit Low Stock Stock Time",
         "1 Sourdough Loaf Bread 120.00 180.50 pcs 5 12.75 08:15", "Total New Items: 1",
         "SECTION 2: CUSTOMERS ADDED TODAY", "1 Ayesha Khan 0300-1234567 - active 09:05",
         "Total New Customers: 1", "SECTION 3: PRODUCTION ENTRIES",
         "1 #7 06:00 Sourdough Loaf Bread 4 pcs 2.50 10.00 morning batch",
         "2 #8 06:30 Rusk Bread 0 - 0.00 5.00", "Total: 2 entries | Qty: 4 | Cost: PKR 15.00",
         "SECTION 4: SALES HISTORY - ALL TRANSACTIONS",
         "# ID Time Customer Phone Item Cat Qty Price (PKR) Total (PKR) Pay Notes",
         "1 #101 10:30 Ayesha Khan 0300-1234567 Sourdough Loaf Bread 2 180.50 361.00 CASH",
         "2 #102 11:00 Walk-in - Rusk Bread 0.5 100.00 50.00 ONLINE",
         "4 #104 13:00 Walk-in - Bun Bread 3 20.00 60.00 CASH",
         "GRAND TOTAL: 5 transactions | Qty: 7.5 | Total: PKR 1411.00", "Payment Breakdown:",
         // "Cash" with a capital C counts nowhere, a sale without a method as cash.
         "Cash: PKR 401.00 | Online: PKR 50.00 | Credit: PKR 900.00",
         "SECTION 4B: ORDERS SUMMARY (WITH TAX DETAILS)",
         "1 #55 10:30 Ayesha Khan 2 CASH 361.00 0.00 18.05 379.05 PARTIAL_RETURN",
         "TOTALS: 1 orders | Sub: PKR 361.00 | Disc: PKR 0.00 | Tax: PKR 18.05 | Total: PKR "
         "379.05",
         "SECTION 4C: RETURNS / REFUNDS",
         "1 #3 #55 15:00 Walk-in PARTIAL Sourdough Loaf x1 180.50 9.03 189.53 stale",
         "TOTALS: 1 returns | Sub: PKR 180.50 | Tax: PKR 9.03 | Refunded: PKR 189.53",
         "SECTION 5: CASH FLOW - ALL ENTRIES", "CASH IN \u2014 Money Received",
         "1 #1 08:00 Sales Till float 500.00", "SUBTOTAL CASH IN: PKR 500.00",
         "CASH OUT \u2014 Expenses / Payments", "1 #2 09:00 Supplies Flour 120.25",
         "SUBTOTAL CASH OUT: PKR 120.25", "NET CASH FLOW: PKR 379.75 (POSITIVE)",
         "SECTION 6: RECORD SUMMARY",
         "NET SALES TAX COLLECTED COST OF GOODS GROSS PROFIT NET CASH FLOW",
         "PKR 180.50 PKR 9.02 PKR 90.25 PKR 90.25 PKR 379.75",
         "5 transactions, 7.5 units POSITIVE | Drawer PKR 379.75 | Online PKR 0.00",
         "PRODUCTION COST CASH IN CASH OUT NEW ITEMS NEW CUSTOMERS",
         "PKR 15.00 PKR 500.00 PKR 120.25 1 1", "2 entries, 4 units 1 entries 1 entries",
         "RETURNS / REFUNDS", "PKR 189.53", "1 returns", "Report Generated: "});
    // The lower-case "in" entry counts nowhere.
    EXPECT_EQ(pdf.text.find("999"), std::string::npos);
}

// Stock and sold quantities are quantities: the shortest digits that read back as the same number,
// never cut to a whole number. A payment's remainder in a cash row is money.
TEST(ReportPdf, QuantitiesKeepTheirFractionsAndMoneyItsTwoDecimals) {
    REQUIRE_PDF_TOOLS();
    ReportData report = fixture("empty_day");
    report["itemsAdded"] = ReportData::parse(R"([
        {"name": "Flour", "category": "Baking", "cost_price": 90, "selling_price": 90.5,
         "unit_type": "kg", "low_stock_threshold": 5, "stock": 12.5,
         "created_at": "2024-05-17 08:15:00"},
        {"name": "Salt", "category": "Baking", "cost_price": 1, "selling_price": 2,
         "unit_type": "kg", "low_stock_threshold": 5, "stock": 3.0,
         "created_at": "2024-05-17 08:20:00"}])");
    report["sales"] = ReportData::parse(R"([
        {"id": 9, "item_name": "Flour", "category": "Baking", "quantity": 1.25,
         "selling_price": 90.5, "total_amount": 113.125, "payment_method": "cash",
         "created_at": "2024-05-17 10:30:00"}])");
    report["cash"] = ReportData::parse(R"([
        {"id": 4, "type": "IN", "amount": 4, "category": "Credit Payment",
         "created_at": "2024-05-17 11:00:00"}])");
    report["cash"][0]["description"] = partial_credit_payment_description(2, "Pie x1", 7.19 - 4);
    TempDir dir;
    const Validated pdf = validate(write_day_pdf(dir.path(), "2024-05-17", report));
    expect_in_order(
        pdf.text,
        {"1 Flour Baking 90.00 90.50 kg 5 12.5 08:15", "2 Salt Baking 1.00 2.00 kg 5 3 08:20",
         "1 #9 10:30 Walk-in - Flour Baking 1.25 90.50 113.12 CASH",
         "GRAND TOTAL: 1 transactions | Qty: 1.25 | Total: PKR 113.12",
         "1 #4 11:00 Credit Payment Partial credit payment for Order #2: Pie x1 "
         "(Remaining: 3.19) 4.00",
         "1 transactions, 1.25 units"});
}

TEST(ReportPdf, ARangeHasItsOwnNameTitleAndHeading) {
    REQUIRE_PDF_TOOLS();
    TempDir dir;
    const fs::path file = write_range_pdf(dir.path(), "2024-04-28", "2024-05-17", fixture("day"));
    EXPECT_EQ(file, dir.path() / "2024/04/Business_Report_2024-04-28_to_2024-05-17.pdf");
    const Validated pdf = validate(file);
    EXPECT_EQ(pdf.info.at("Title"), "Business Report 2024-04-28 to 2024-05-17");
    expect_in_order(pdf.text, {"Corner Bakery", "BUSINESS REPORT - DATE RANGE",
                               "Period: 2024-04-28 to 2024-05-17 | Generated: ",
                               "SECTION 1: ITEMS ADDED TODAY", "SECTION 6: RECORD SUMMARY"});
}

TEST(ReportPdf, AnEmptyDayIsOnePageOfFixedLines) {
    REQUIRE_PDF_TOOLS();
    TempDir dir;
    const Validated pdf = validate(write_day_pdf(dir.path(), "2024-05-17", fixture("empty_day")));
    EXPECT_EQ(pdf.info.at("Pages"), "1");
    expect_in_order(
        pdf.text,
        {"My Business", "DAILY BUSINESS REPORT", "SECTION 4: SALES HISTORY - ALL TRANSACTIONS",
         "No sales recorded for this date", "SECTION 5: CASH FLOW - ALL ENTRIES",
         "No cash in entries for this date", "No cash out entries for this date",
         "NET CASH FLOW: PKR 0.00 (POSITIVE)", "SECTION 6: RECORD SUMMARY",
         "NET SALES TAX COLLECTED COST OF GOODS GROSS PROFIT NET CASH FLOW",
         "PKR 0.00 PKR 0.00 PKR 0.00 PKR 0.00 PKR 0.00",
         "0 transactions, 0 units POSITIVE | Drawer PKR 0.00 | Online PKR 0.00",
         "PRODUCTION COST CASH IN CASH OUT NEW ITEMS NEW CUSTOMERS",
         "PKR 0.00 PKR 0.00 PKR 0.00 0 0", "0 entries, 0 units 0 entries 0 entries", "| 1 page"});
    for (const char* absent :
         {"SECTION 1", "SECTION 2", "SECTION 3", "SECTION 4B", "SECTION 4C", "RETURNS / REFUNDS"}) {
        EXPECT_EQ(pdf.text.find(absent), std::string::npos) << absent;
    }
}

// A LAN server may send numbers as texts, wrong types, huge values and no settings row.
TEST(ReportPdf, OddDataFromALanServerTakesTheDefaults) {
    REQUIRE_PDF_TOOLS();
    TempDir dir;
    const Validated pdf = validate(write_day_pdf(dir.path(), "2024-05-17", fixture("lan_server")));
    expect_in_order(
        pdf.text,
        {"Old Name Bakery", "SECTION 4: SALES HISTORY",
         // A text id is #0, a text quantity 0, an empty name stays empty, and the time is
         // five characters, whatever their bytes.
         "1 #0 \u00e9\u00e9\u00e9\u00e9\u00e9 - Brot 0 0.00 0.00 CASH",
         // A row that is not an object is drawn with every default.
         "2 #0 Walk-in - 0 0.00 0.00 CASH",
         // A character that no font holds is drawn as the fallback box.
         "3 #0 Walk-in - Stra\u00dfe Brot mit eine.. 1000.. 0.00 1.50 STRASSE no font has",
         "1 #5 Walk-in 0 CASH 12.50 0.00 0.01 12.51 COMPLETED",
         "TOTALS: 1 orders | Sub: PKR 12.50 | Disc: PKR 0.00 | Tax: PKR 0.01 | Total: PKR 12.51",
         "1 #1 #5 Walk-in FULL - 0.00 0.00 3.25 -", "SUBTOTAL CASH OUT: PKR 10.00",
         "NET CASH FLOW: PKR -10.00 (NEGATIVE)",
         "NET SALES TAX COLLECTED COST OF GOODS GROSS PROFIT NET CASH FLOW",
         "PKR 12.50 PKR 0.00 PKR 0.00 PKR 12.50 PKR -10.00", "RETURNS / REFUNDS", "PKR 3.25"});
    EXPECT_EQ(pdf.text.find("SECTION 1"), std::string::npos);
}

TEST(ReportPdf, EveryScriptIsExtractedInReadingOrder) {
    REQUIRE_PDF_TOOLS();
    TempDir dir;
    const fs::path file = write_day_pdf(dir.path(), "2024-05-17", fixture("languages"));
    const Validated pdf = validate(file);
    expect_in_order(pdf.text,
                    {"\u0645\u062e\u0628\u0632 \u0627\u0644\u0631\u064a\u062d\u0627\u0646",
                     "1 \u0646\u0627\u0646 \u062e\u0637\u0627\u0626\u06cc "
                     "\u015eekerli \u00dcr\u00fcnler",
                     "1 \u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432 "
                     "+7 900 000 \u041c\u043e\u0441\u043a\u0432\u0430",
                     "\u015eekerli \u00dcr\u00fcn.. 1 15.00 15.00 STRASSE "
                     "\u0924\u093e\u091c\u093c\u093e \u0926\u0942\u0927"});
    // Nastaliq words carry their text whole, in reading order.
    const auto words = testing::pdf_actual_texts(file);
    const std::vector<std::string> urdu = {"\u0679\u06be\u0646\u0688\u0627",
                                           "\u062f\u0648\u062f\u06be"};
    EXPECT_NE(std::search(words.begin(), words.end(), urdu.begin(), urdu.end()), words.end());
    // The Urdu product is a plain cell, drawn in the regular Nastaliq face.
    const std::string fonts = testing::pdf_fonts(file);
    EXPECT_NE(fonts.find("NotoNastaliqUrdu-Regular"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find("NotoNastaliqUrdu-Bold"), std::string::npos) << fonts;
}

TEST(ReportPdf, ALongTableRepeatsItsHeaderOnEveryPage) {
    REQUIRE_PDF_TOOLS();
    ReportData report = fixture("empty_day");
    for (int i = 1; i <= 80; ++i) {
        report["sales"].push_back({{"id", i}, {"item_name", "Bun"}, {"total_amount", 1}});
    }
    TempDir dir;
    const Validated pdf = validate(write_day_pdf(dir.path(), "2024-05-17", report));
    EXPECT_EQ(pdf.info.at("Pages"), "4");
    size_t headers = 0;
    for (size_t at = pdf.text.find("Price (PKR)"); at != std::string::npos;
         at = pdf.text.find("Price (PKR)", at + 1)) {
        ++headers;
    }
    EXPECT_EQ(headers, 3u);
    expect_in_order(pdf.text, {"\f", "80 #80 Walk-in - Bun", "GRAND TOTAL: 80 transactions"});
}

// A day of ten thousand sale lines numbers its last row in full, not cut to "10..".
TEST(ReportPdf, TheRowNumberHoldsFiveDigits) {
    REQUIRE_PDF_TOOLS();
    ReportData report = fixture("empty_day");
    for (int i = 1; i <= 10000; ++i) {
        report["sales"].push_back({{"id", i}, {"item_name", "Bun"}, {"total_amount", 1}});
    }
    TempDir dir;
    const Validated pdf = validate(write_day_pdf(dir.path(), "2024-05-17", report));
    expect_in_order(pdf.text, {"9999 #9999 Walk-in - Bun", "10000 #10000 Walk-in - Bun",
                               "GRAND TOTAL: 10000 transactions"});
}

// However long the sections before it, the summary's title starts the page its first cards are on.
TEST(ReportPdf, TheSummaryTitleNeverEndsAPageAlone) {
    REQUIRE_PDF_TOOLS();
    ReportData report = fixture("empty_day");
    TempDir dir;
    for (int rows = 1; rows <= 10; ++rows) {
        report["sales"].push_back({{"id", rows}, {"item_name", "Bun"}, {"total_amount", 1}});
        const std::string text =
            testing::pdf_layout_text(write_day_pdf(dir.path(), "2024-05-17", report));
        const size_t title = text.find("SECTION 6: RECORD SUMMARY");
        ASSERT_NE(title, std::string::npos) << rows;
        const size_t page_end = text.find('\f', title);
        EXPECT_NE(text.substr(title, page_end - title).find("NET SALES"), std::string::npos)
            << rows << " sale rows";
    }
}

TEST(ReportPdf, ReportsWrittenAtOnceAreEachWhole) {
    REQUIRE_PDF_TOOLS();
    TempDir dir;
    const ReportData report = fixture("languages");
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i) {
        writers.emplace_back(
            [&, i] { write_day_pdf(dir.path() / std::to_string(i), "2024-05-17", report); });
    }
    for (std::thread& writer : writers) writer.join();
    for (int i = 0; i < 4; ++i) {
        const Validated pdf =
            validate(dir.path() / std::to_string(i) / "2024/05/Business_Report_2024-05-17.pdf");
        EXPECT_NE(pdf.text.find("\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432"),
                  std::string::npos);
    }
}

// A shop's names in many scripts, each drawn in a fallback face of its own: more faces than cairo
// keeps open at once, so that writers take and close faces that other writers draw with.
ReportData report_in_many_scripts() {
    // Latin, Arabic (Naskh), Urdu (Nastaliq), Hindi, Cyrillic, Hebrew, Thai, Bengali, Tamil,
    // Georgian, Armenian, Ethiopic, Gujarati, Gurmukhi, Telugu, Kannada, Malayalam, Sinhala, Khmer,
    // and Chinese, which no font here may hold (drawn as the fallback box).
    const std::vector<std::string> names = {
        "Sourdough Loaf",
        "\u062e\u0628\u0632 \u0627\u0644\u062a\u0646\u0648\u0631",
        "\u0679\u06be\u0646\u0688\u0627 \u062f\u0648\u062f\u06be",
        "\u0924\u093e\u091c\u093c\u093e \u0926\u0942\u0927",
        "\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432",
        "\u05dc\u05d7\u05dd \u05dc\u05d1\u05df",
        "\u0e02\u0e19\u0e21\u0e1b\u0e31\u0e07",
        "\u09aa\u09be\u0989\u09b0\u09c1\u099f\u09bf",
        "\u0bb0\u0bca\u0b9f\u0bcd\u0b9f\u0bbf",
        "\u10de\u10e3\u10e0\u10d8",
        "\u0570\u0561\u0581",
        "\u12f3\u1266",
        "\u0ab0\u0acb\u0a9f\u0ab2\u0ac0",
        "\u0a30\u0a4b\u0a1f\u0a40",
        "\u0c30\u0c4a\u0c1f\u0c4d\u0c1f\u0c46",
        "\u0cb0\u0cca\u0c9f\u0ccd\u0c9f\u0cbf",
        "\u0d31\u0d4a\u0d1f\u0d4d\u0d1f\u0d3f",
        "\u0db4\u0dcf\u0db1\u0dca",
        "\u1793\u17c6\u1794\u17bb\u17d0\u1784",
        "\u9762\u5305",
    };
    ReportData report = fixture("empty_day");
    // The headings are bold: the business name brings the bold faces in as well.
    report["settings"]["business_name"] = names[1] + " " + names[3] + " " + names[4];
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string& other = names[(i + 7) % names.size()];
        report["itemsAdded"].push_back({{"name", name}, {"category", other}, {"stock", 1}});
        report["customersAdded"].push_back({{"name", other}, {"address", name}});
        report["sales"].push_back({{"id", i + 1},
                                   {"item_name", name},
                                   {"category", other},
                                   {"customer_name", other},
                                   {"notes", names[(i + 3) % names.size()]},
                                   {"quantity", 1},
                                   {"total_amount", 2}});
    }
    return report;
}

// Cairo shares a font file's face across the process, whichever font map drew with it; writers at
// once that need more faces than it keeps open used to crash the program.
TEST(ReportPdf, ReportsInManyScriptsWrittenAtOnceByEightThreadsAreEachWhole) {
    REQUIRE_PDF_TOOLS();
    constexpr int k_threads = 8;
    constexpr int k_rounds = 2;
    TempDir dir;
    const ReportData report = report_in_many_scripts();
    const auto folder = [&](int round, int writer) {
        return dir.path() / fmt::format("{}-{}", round, writer);
    };
    for (int round = 0; round < k_rounds; ++round) {
        std::latch start(k_threads);
        std::vector<std::string> errors(k_threads);
        std::vector<std::thread> writers;
        for (int i = 0; i < k_threads; ++i) {
            writers.emplace_back([&, i] {
                start.arrive_and_wait();
                try {
                    if (i % 2 == 0) {
                        write_day_pdf(folder(round, i), "2024-05-17", report);
                    } else {
                        write_range_pdf(folder(round, i), "2024-05-01", "2024-05-17", report);
                    }
                } catch (const CommandError& error) {
                    errors[i] = error.what();
                }
            });
        }
        for (std::thread& writer : writers) writer.join();
        EXPECT_EQ(errors, std::vector<std::string>(k_threads)) << "round " << round;
    }
    for (int i = 0; i < k_threads; ++i) {
        const fs::path file = folder(k_rounds - 1, i) /
                              (i % 2 == 0 ? "2024/05/Business_Report_2024-05-17.pdf"
                                          : "2024/05/Business_Report_2024-05-01_to_2024-05-17.pdf");
        const Validated pdf = validate(file);
        // More faces than cairo keeps open, one line each after pdffonts' two heading lines.
        const std::string fonts = testing::pdf_fonts(file);
        EXPECT_GT(std::count(fonts.begin(), fonts.end(), '\n'), 2 + 10) << fonts;
        expect_in_order(pdf.text, {"Sourdough Loaf",
                                   "\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432",
                                   "\u10de\u10e3\u10e0\u10d8", "SECTION 6: RECORD SUMMARY"});
    }
}

// A report of a few pages as a reader gets it: each page's text in its layout, with the times of
// writing masked, then the texts carried for groups of glyphs.
std::string extracted_report(const ReportData& report, std::size_t sale_rows) {
    ReportData long_report = report;
    for (std::size_t i = 0; i < sale_rows; ++i) {
        long_report["sales"].push_back(report["sales"][i % report["sales"].size()]);
    }
    TempDir dir;
    const fs::path file = write_day_pdf(dir.path(), "2024-05-17", long_report);
    std::string text =
        std::regex_replace(testing::pdf_layout_text(file),
                           std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"), "(time of writing)");
    text += "\n--- texts of glyph groups ---\n";
    for (const std::string& group : testing::pdf_actual_texts(file)) text += group + "\n";
    return fmt::format("pages: {}\n{}", testing::pdf_info(file).at("Pages"), text);
}

// The kept extractions were made by the writer that laid out every text afresh; a faster writer
// must give readers the same pages and the same text, in Latin script and in Nastaliq alike.
TEST(ReportPdf, PagesAndTextsAreThoseOfTheKeptExtractions) {
    REQUIRE_PDF_TOOLS();
    for (const char* name : {"day", "urdu_day"}) {
        const std::string kept_file = std::string(TILLORA_SOURCE_DIR) +
                                      "/tests/services/reports/report_pdfs/" + name + ".kept.txt";
        std::ifstream in(kept_file);
        const std::string kept((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(extracted_report(fixture(name), 150), kept) << name;
    }
}

TEST(ReportPdf, AFileThatCannotBeWrittenAnswersTheSystemsText) {
    TempDir dir;
    fs::create_directories(dir.path() / "2024");
    std::ofstream(dir.path() / "2024/05") << "not a folder";
    try {
        write_day_pdf(dir.path(), "2024-05-17", fixture("empty_day"));
        FAIL() << "written";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), "Not a directory");
    }
}

TEST(PdfCanvas, CellsAreCutByCharactersOnWholeGraphemes) {
    const struct {
        std::string text;
        double width;
        std::string drawn;
    } cases[] = {
        {std::string(40, 'a'), 54.86, std::string(29, 'a') + ".."},
        {std::string(31, 'a'), 54.86, std::string(31, 'a')},
        // Characters are counted, not bytes.
        {std::string(28, 'a') + "\u00e9\u00e9\u00e9", 54.86,
         std::string(28, 'a') + "\u00e9\u00e9\u00e9"},
        {"\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432", 10.5,
         "\u0418\u0432\u0430\u043d.."},
        // An accent written as its own character stays with its letter.
        {"abe\u0301fgh", 8.75, "ab.."},
        {"\u0924\u093e\u091c\u093c\u093e \u0926\u0942\u0927", 8.75, "\u0924\u093e.."},
        {std::string(10, 'a'), 5.2, std::string(10, 'a')},
        {std::string(10, 'a'), -3, std::string(10, 'a')},
    };
    for (const auto& c : cases) EXPECT_EQ(pdf_cut_to_width(c.text, c.width), c.drawn) << c.text;
}

TEST(PdfCanvas, PlacementCountsCharacters) {
    EXPECT_DOUBLE_EQ(pdf_centred_x("\u00e9\u00e9", 10), (297 - 2 * 10 * 0.4) / 2);
    EXPECT_DOUBLE_EQ(pdf_centred_x(std::string(200, 'a'), 18), 15);
    EXPECT_DOUBLE_EQ(pdf_right_aligned_x("12.50", 100, 20, 7), 100 + 20 - 1.5 - 5 * 7 * 0.25);
    EXPECT_DOUBLE_EQ(pdf_right_aligned_x(std::string(30, '9'), 100, 20, 7), 100.5);
}

}  // namespace
}  // namespace tillora
