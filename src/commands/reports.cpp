// The report files: a day's or a date range's report data written as an Excel workbook or a PDF
// document under the reports folder, the history of the day reports (the work list of the Drive
// upload), and opening a report or the folder with the desktop's default program. A PDF report
// started under a page's key shows that page its pages written and can be cancelled.
//
// Dates are checked before anything else, so a bad date never reaches a LAN path, a folder name,
// a file name or a history row. On a client terminal only the data come from the LAN server: the
// file and its history row are made here, and the history and the opening commands never forward.
// A report file is replaced whole (services/reports/report_workbook.h,
// services/reports/report_pdf.h), so reports of the same day written at once leave one whole file
// and, by the history's unique date, one row.

#include <fmt/format.h>
#include <malloc.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "commands/families.h"
#include "db/list_text.h"
#include "db/query.h"
#include "db/reads/report_reads.h"
#include "db/records/settings_records.h"
#include "db/writes/report_writes.h"
#include "services/http/api_client.h"
#include "services/reports/pdf_writer_turn.h"
#include "services/reports/report_data.h"
#include "services/reports/report_jobs.h"
#include "services/reports/report_json_source.h"
#include "services/reports/report_pdf.h"
#include "services/reports/report_piece_source.h"
#include "services/reports/report_stream.h"
#include "services/reports/report_workbook.h"
#include "services/terminal/connection_config.h"
#include "services/terminal/paired_client.h"
#include "util/command_error.h"
#include "util/confined_path.h"
#include "util/private_files.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// The server's client on a client terminal; none otherwise. The data cross compressed: a year's
// is hundreds of megabytes of repetitive JSON.
std::optional<ApiClient> report_server(CommandContext& context) {
    const std::optional<std::string> server_url = stored_client_server_url(context.paths.app_data);
    if (!server_url) return std::nullopt;
    return paired_client(*server_url, context.paths.app_data, AnswerEncoding::gzip);
}

// What the rows are read for. PDF documents are drawn one at a time
// (services/reports/pdf_writer_turn.h); a PDF's rows take the turn before they are gathered, so
// that a report waiting for it holds no pooled connection that the tills need meanwhile.
enum class ReportFile { workbook, pdf };

// The report's rows: the LAN server's report data on a client terminal (a range a list at a
// time, read as it arrives), otherwise streamed from this shop's database while the file is
// written. Dates are checked first.
class ReportRows {
  public:
    ReportRows(CommandContext& context, std::string_view start, std::string_view end, bool range,
               ReportFile file = ReportFile::workbook) {
        require_report_date(start);
        require_report_date(end);
        if (file == ReportFile::pdf) m_turn.emplace();
        std::optional<ApiClient> server = report_server(context);
        if (server && range) {
            m_source = std::make_unique<ReportPieceSource>(
                [client = std::move(*server)](const std::string& path,
                                              const std::function<void(std::string_view)>& part) {
                    client.get_streamed(path, part);
                },
                std::string(start), std::string(end));
        } else if (server) {
            m_server_data = ReportData(server->get("/api/reports/data/" + std::string(start)));
            m_source = std::make_unique<ReportJsonSource>(*m_server_data);
        } else {
            m_source =
                std::make_unique<ReportStream>(context.pool(), ReportPeriod{range, start, end});
        }
    }

    // A large report leaves its freed heap in the allocator's arenas; it goes back to the system.
    ~ReportRows() {
        m_source.reset();
        m_server_data.reset();
        malloc_trim(0);
    }
    ReportRows(const ReportRows&) = delete;
    ReportRows& operator=(const ReportRows&) = delete;

    ReportSource& source() { return *m_source; }

  private:
    // First, so that it is given back after the rows are gone.
    std::optional<PdfWriterTurn> m_turn;
    std::optional<ReportData> m_server_data;
    std::unique_ptr<ReportSource> m_source;
};

// The reports folder, created private with its parents when missing.
fs::path reports_dir(CommandContext& context) {
    make_private_folder(context.paths.reports);
    return context.paths.reports;
}

json generated(const fs::path& file) {
    return json{{"filePath", file.string()}, {"success", true}};
}

// Regenerating a day replaces its history row, so an uploaded day becomes pending again.
Answer reports_generate(CommandContext& context, const Arguments& args) {
    const std::string date = args.text("date");
    // The rows' connection goes back to the pool before the history takes one, so writers at
    // once never each hold one while waiting for another.
    const fs::path file = [&] {
        ReportRows rows(context, date, date, false);
        return write_day_excel(reports_dir(context), date, rows.source());
    }();
    auto connection = context.pool().acquire();
    db::record_day_report(*connection, date, file.string());
    return generated(file);
}

Answer reports_generate_range(CommandContext& context, const Arguments& args) {
    const std::string start = args.text("startDate");
    const std::string end = args.text("endDate");
    ReportRows rows(context, start, end, true);
    return generated(write_range_excel(reports_dir(context), start, end, rows.source()));
}

// A PDF report, written by `write(folder, source, progress)`. Under the page's key, when it gave
// one, the page can ask how many pages are written and cancel the report, from before it waits for
// the writer's turn until it ends; a cancelled report answers as a cancelled dialog does.
template <class Write>
Answer pdf_report(CommandContext& context, const Arguments& args, std::string_view start,
                  std::string_view end, bool range, Write write) {
    const std::optional<std::string> key = args.opt_text("job");
    std::optional<ReportJobs::Job> job;
    if (key) job.emplace(context.state.report_jobs, *key);
    try {
        ReportRows rows(context, start, end, range, ReportFile::pdf);
        return generated(
            write(reports_dir(context), rows.source(), job ? &job->progress() : nullptr));
    } catch (const ReportCancelled&) {
        return json{{"cancelled", true}, {"success", false}};
    }
}

// The PDF reports stay out of the history: it lists the day workbooks that go to Google Drive.
Answer reports_generate_pdf(CommandContext& context, const Arguments& args) {
    const std::string date = args.text("date");
    return pdf_report(context, args, date, date, false,
                      [&](const fs::path& folder, ReportSource& source, ReportProgress* progress) {
                          return write_day_pdf(folder, date, source, progress);
                      });
}

Answer reports_generate_range_pdf(CommandContext& context, const Arguments& args) {
    const std::string start = args.text("startDate");
    const std::string end = args.text("endDate");
    return pdf_report(context, args, start, end, true,
                      [&](const fs::path& folder, ReportSource& source, ReportProgress* progress) {
                          return write_range_pdf(folder, start, end, source, progress);
                      });
}

// {"running", "pages"}: whether a PDF report runs under the key, and its pages written so far.
Answer reports_pdf_progress(CommandContext& context, const Arguments& args) {
    const std::optional<std::uint32_t> pages = context.state.report_jobs.pages(args.text("job"));
    return json{{"pages", pages.value_or(0)}, {"running", pages.has_value()}};
}

// {"cancelled"}: whether a PDF report was running under the key; it stops at its next page.
Answer reports_cancel_pdf(CommandContext& context, const Arguments& args) {
    return json{{"cancelled", context.state.report_jobs.cancel(args.text("job"))}};
}

Answer reports_get_history(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    return Answer::from_text(db::list_text(*connection, db::k_report_history,
                                           {db::k_report_history_shown},
                                           db::report_entry_from_row));
}

// Only a regular file below the reports folder, after following links: a page cannot have any
// other path or address opened through this command.
Answer reports_open_file(CommandContext& context, const Arguments& args) {
    const std::string path = args.text("filePath");
    const std::optional<fs::path> file = regular_file_under_folder(reports_dir(context), path);
    if (!file) throw CommandError(fmt::format("Not a report file: {}", path));
    context.platform.open_path(*file);
    return nullptr;
}

Answer reports_open_folder(CommandContext& context, const Arguments&) {
    context.platform.open_path(reports_dir(context));
    return nullptr;
}

}  // namespace

const CommandFamily& reports_family() {
    static const CommandFamily family = {
        {"reports_generate",
         {arg::text("date")},
         reports_generate,
         route::special(route::get("/api/reports/data/{date}"), SpecialAnswer::report_data)},
        {"reports_generate_pdf",
         {arg::text("date"), arg::opt_text("job")},
         reports_generate_pdf,
         route::special(route::get("/api/reports/data/{date}"), SpecialAnswer::report_data)},
        {"reports_generate_range",
         {arg::text("startDate"), arg::text("endDate")},
         reports_generate_range,
         route::special(route::get("/api/reports/data/range", route::range("startDate", "endDate")),
                        SpecialAnswer::report_data)},
        {"reports_generate_range_pdf",
         {arg::text("startDate"), arg::text("endDate"), arg::opt_text("job")},
         reports_generate_range_pdf,
         route::special(route::get("/api/reports/data/range", route::range("startDate", "endDate")),
                        SpecialAnswer::report_data)},
        {"reports_pdf_progress", {arg::text("job")}, reports_pdf_progress, route::local()},
        {"reports_cancel_pdf", {arg::text("job")}, reports_cancel_pdf, route::local()},
        {"reports_get_history", {}, reports_get_history, route::local()},
        {"reports_open_file", {arg::text("filePath")}, reports_open_file, route::local()},
        {"reports_open_folder", {}, reports_open_folder, route::local()},
    };
    return family;
}

}  // namespace tillora
