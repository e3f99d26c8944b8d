// The Excel and PDF reports on a shop of a year: 250,000 orders of 4 lines (1,000,000 sale lines)
// over 365 days, each order with its cash row, so a day holds about 2,700 sale lines. Goals: the
// day report's workbook and PDF cost no more than on a database holding only that day, the extra
// CPU time at most 3 times the raw SQL of the day's statements; the month's range workbook
// finishes with its GRAND TOTAL equal to the raw SQL sum, within a peak memory of 200 MB; a range
// PDF of about 1,000 pages stays within 300 MB. The day PDF and the thousand-page PDF take at most
// 1.2 times the processor time of their floors: the same reports with every distinct text shaped
// once and drawn as bare glyphs.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/setup.h"
#include "db/query.h"
#include "ratio_report.h"
#include "seeded_orders.h"
#include "services/reports/report_data.h"
#include "services/reports/report_json_source.h"
#include "services/reports/report_pdf.h"
#include "services/reports/report_workbook.h"
#include "support/peak_memory.h"
#include "support/report_json_files.h"

namespace {

using namespace tillora;
using bench::date_of_day;
namespace fs = std::filesystem;

constexpr int k_items = 50;
constexpr int k_orders = 250'000;
constexpr int k_lines = 4;
constexpr int k_days = 365;
constexpr int k_report_day = 100;
constexpr const char* k_month_start = "2025-03-01";
constexpr const char* k_month_end = "2025-03-31";

// A shop in its own folder, with every order of the year or only those of the report day.
struct Shop {
    fs::path folder;
    std::unique_ptr<App> app;

    explicit Shop(bool whole_year) {
        folder = fs::temp_directory_path() /
                 fmt::format("tillora-reports-bench-{}-{}", getpid(), whole_year ? "year" : "day");
        app = setup_app(folder);
        auto connection = app->state().pool->acquire();
        db::Transaction transaction(*connection);
        bench::insert_seeded_items(*connection, k_items, 2.5);
        const bench::SeededOrder order{k_lines, k_items, 2.5};
        for (int i = 0; i < k_orders; ++i) {
            const int day = i % k_days;
            if (!whole_year && day != k_report_day) continue;
            bench::insert_seeded_order(*connection, order, i, date_of_day(day));
        }
        transaction.commit();
    }
    ~Shop() {
        app.reset();
        fs::remove_all(folder);
    }
    fs::path reports() const { return folder / "reports"; }
};

Shop& year_shop() {
    static Shop shop(true);
    return shop;
}
Shop& day_shop() {
    static Shop shop(false);
    return shop;
}

double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

using DayWriter = fs::path (*)(const fs::path&, std::string_view, const ReportData&);

double day_report_cpu(Shop& shop, DayWriter write) {
    const std::string date = date_of_day(k_report_day);
    const double start = cpu_seconds();
    const ReportData report = gather_day_report(*shop.app->state().pool, date);
    write(shop.reports(), date, report);
    return cpu_seconds() - start;
}

// The day's statements of the report on a bare connection, every column of every row read.
double day_statements_cpu(Shop& shop) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(shop.app->paths().database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string date = date_of_day(k_report_day);
    const char* statements[] = {
        "SELECT i.*, COALESCE(s.current_quantity, 0.0) as stock FROM items i LEFT JOIN stock s ON "
        "i.id = s.item_id WHERE DATE(i.created_at) = ?1 ORDER BY i.created_at DESC",
        "SELECT * FROM customers WHERE DATE(created_at) = ?1 ORDER BY created_at DESC",
        "SELECT p.*, i.name, i.category, i.unit_type FROM production p JOIN items i ON p.item_id = "
        "i.id WHERE p.date = ?1 ORDER BY p.created_at DESC",
        "SELECT s.id, s.customer_id, s.item_id, s.quantity, s.selling_price, s.total_amount, "
        "s.payment_method, s.notes, s.date, s.created_at, i.name, i.category, c.name, c.phone FROM "
        "sales s JOIN items i ON s.item_id = i.id LEFT JOIN customers c ON s.customer_id = c.id "
        "WHERE s.date = ?1 ORDER BY s.created_at DESC",
        "SELECT id, type, amount, category, description, date, created_at FROM cash_flow WHERE "
        "date = ?1 ORDER BY created_at DESC",
        "SELECT o.id, o.date, o.customer_id, o.payment_method, o.subtotal, o.total_amount, "
        "o.discount_percent, o.discount_amount, o.tax_amount, o.status, o.notes, o.created_at, "
        "c.name, c.phone, (SELECT COUNT(*) FROM sales s WHERE s.order_id = o.id) FROM orders o "
        "LEFT JOIN customers c ON o.customer_id = c.id WHERE o.date = ?1 ORDER BY o.created_at "
        "DESC",
        "SELECT r.id FROM returns r JOIN orders o ON r.order_id = o.id WHERE r.return_date "
        "BETWEEN ?1 AND ?1",
        "SELECT * FROM settings WHERE id = 1",
    };
    const double start = cpu_seconds();
    for (const char* sql : statements) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, date.data(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
            }
        }
        sqlite3_finalize(stmt);
    }
    const double spent = cpu_seconds() - start;
    sqlite3_close(db);
    return spent;
}

void day_report_figures(benchmark::State& state, DayWriter write) {
    // Both shops are seeded before the timed runs, and the first report of a process also loads
    // the fonts, a cost of neither database.
    year_shop();
    day_report_cpu(day_shop(), write);
    double year = 0, day = 0, raw = 0;
    for (auto _ : state) {
        year += day_report_cpu(year_shop(), write);
        day += day_report_cpu(day_shop(), write);
        raw += day_statements_cpu(year_shop());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["year_db_ms"] = year / runs * 1e3;
    state.counters["day_db_ms"] = day / runs * 1e3;
    state.counters["raw_sql_ms"] = raw / runs * 1e3;
    state.counters["extra_per_raw"] = (year - day) / raw;
}

// The PDF writers' floors: every distinct text shaped once and kept, its glyphs drawn bare.
fs::path write_day_pdf_floor(const fs::path& folder, std::string_view date,
                             const ReportData& report) {
    ReportJsonSource source(report);
    return write_day_pdf(folder, date, source, nullptr, PdfGlyphs::bare);
}
fs::path write_range_pdf_floor(const fs::path& folder, std::string_view start, std::string_view end,
                               const ReportData& report) {
    ReportJsonSource source(report);
    return write_range_pdf(folder, start, end, source, nullptr, PdfGlyphs::bare);
}

void BM_ReportDayWorkbook(benchmark::State& state) { day_report_figures(state, write_day_excel); }
void BM_ReportDayPdf(benchmark::State& state) { day_report_figures(state, write_day_pdf); }
void BM_ReportDayPdfFloor(benchmark::State& state) {
    day_report_figures(state, write_day_pdf_floor);
}

// The J cell of the sheet's "GRAND TOTAL" row, as the file holds it.
std::string grand_total_in(const fs::path& file) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!archive) return "(not a workbook)";
    zip_stat_t stat;
    zip_stat(archive, "xl/worksheets/sheet1.xml", 0, &stat);
    std::string xml(stat.size, '\0');
    zip_file_t* part = zip_fopen(archive, "xl/worksheets/sheet1.xml", 0);
    zip_fread(part, xml.data(), stat.size);
    zip_fclose(part);
    zip_discard(archive);
    const size_t label = xml.find(">GRAND TOTAL<");
    const size_t row_end = xml.find("</row>", label);
    const size_t cell = xml.rfind("<c r=\"J", row_end);
    if (label == std::string::npos || cell == std::string::npos || cell < label) return "(none)";
    const size_t value = xml.find("<v>", cell) + 3;
    return xml.substr(value, xml.find("</v>", value) - value);
}

void BM_ReportMonthRange(benchmark::State& state) {
    Shop& shop = year_shop();
    fs::path file;
    double peak = 0;
    for (auto _ : state) {
        const tillora::testing::PeakMemory memory;
        const ReportData report =
            gather_range_report(*shop.app->state().pool, k_month_start, k_month_end);
        file = write_range_excel(shop.reports(), k_month_start, k_month_end, report);
        peak = std::max(peak, memory.bytes());
    }
    auto connection = shop.app->state().pool->acquire();
    const double raw_sum = db::fetch_one(
        *connection,
        "SELECT TOTAL(s.total_amount) as total FROM sales s JOIN items i ON s.item_id = i.id "
        "WHERE s.date BETWEEN ?1 AND ?2",
        {k_month_start, k_month_end}, [](const db::Row& row) { return row.real("total"); });
    const std::string in_file = grand_total_in(file);
    const double grand_total = in_file.empty() || in_file[0] == '(' ? -1 : std::stod(in_file);
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["grand_total"] = grand_total;
    state.counters["raw_sum"] = raw_sum;
    state.counters["total_differs"] = grand_total == raw_sum ? 0 : 1;
}

// The pages of a PDF file as its page objects count them.
size_t pdf_pages_in(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1)) {
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    }
    return pages;
}

using RangeWriter = fs::path (*)(const fs::path&, std::string_view, std::string_view,
                                 const ReportData&);

// Eight days of sales, orders and cash rows draw about a thousand pages.
void thousand_page_figures(benchmark::State& state, RangeWriter write) {
    Shop& shop = year_shop();
    const std::string start = date_of_day(k_report_day);
    const std::string end = date_of_day(k_report_day + 7);
    fs::path file;
    double peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        const tillora::testing::PeakMemory memory;
        const double cpu_start = cpu_seconds();
        const ReportData report = gather_range_report(*shop.app->state().pool, start, end);
        file = write(shop.reports(), start, end, report);
        cpu += cpu_seconds() - cpu_start;
        peak = std::max(peak, memory.bytes());
    }
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["pages"] = static_cast<double>(pdf_pages_in(file));
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations()) * 1e3;
}

void BM_ReportThousandPagePdf(benchmark::State& state) {
    thousand_page_figures(state, write_range_pdf);
}
void BM_ReportThousandPagePdfFloor(benchmark::State& state) {
    thousand_page_figures(state, write_range_pdf_floor);
}

BENCHMARK(BM_ReportDayWorkbook)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReportDayPdf)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReportDayPdfFloor)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReportMonthRange)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReportThousandPagePdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReportThousandPagePdfFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

[[maybe_unused]] const bool registered = [] {
    bench::add_ratio({"BM_ReportDayWorkbook", "",
                      "day workbook on a year: extra CPU over a day's database per raw SQL", 3,
                      "extra_per_raw"});
    bench::add_ratio({"BM_ReportDayPdf", "",
                      "day PDF on a year: extra CPU over a day's database per raw SQL", 3,
                      "extra_per_raw"});
    bench::add_ratio({"BM_ReportDayPdf", "BM_ReportDayPdfFloor",
                      "day PDF on a year: processor time per its pre-shaped floor's", 1.2,
                      "year_db_ms"});
    bench::add_ratio({"BM_ReportThousandPagePdf", "BM_ReportThousandPagePdfFloor",
                      "range PDF of about 1,000 pages: processor time per its pre-shaped floor's",
                      1.2, "cpu_ms"});
    bench::add_ratio(
        {"BM_ReportMonthRange", "", "month range workbook peak memory (MB)", 200, "peak_MB"});
    bench::add_ratio({"BM_ReportThousandPagePdf", "",
                      "range PDF of about 1,000 pages: peak memory (MB)", 300, "peak_MB"});
    bench::add_ratio({"BM_ReportMonthRange", "",
                      "month GRAND TOTAL differs from the raw SQL sum (0 = equal)", 0,
                      "total_differs"});
    return true;
}();

}  // namespace
