/*
 * Writes an Excel report file for a day or a range. Both entry points check the dates, then that
 * the rows fit a worksheet, and only then build the file name and heading and pass them on to be
 * written. The workbook is filled from the report source under the "C" locale and closed while
 * still at its temporary path, before it takes the report's name. Failures surface as
 * CommandError, and the two scope classes release the locale and the workbook on the way out.
 */
#include "services/reports/report_workbook.h"

#include <fmt/format.h>
#include <locale.h>
#include <xlsxwriter.h>

#include <string>

#include "services/reports/report_data.h"
#include "services/reports/report_files.h"
#include "services/reports/report_sheet.h"
#include "util/command_error.h"
#include "util/replace_file.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// The "C" locale for this thread while it lives: the writer formats its numbers with the C
// library, which follows the thread's locale.
class CLocaleScope {
  public:
    CLocaleScope() : m_c(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
        if (m_c == static_cast<locale_t>(0)) throw CommandError("The C locale is not available");
        // Changes the locale of this thread only. The value returned is what the thread used
        // before, which may be the marker for the global locale; handing it back restores either
        // case.
        m_previous = uselocale(m_c);
    }
    ~CLocaleScope() {
        // The thread must leave the locale before it is freed, since freeing one still in use is
        // undefined.
        uselocale(m_previous);
        freelocale(m_c);
    }
    // A copy would free the same locale twice.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

  private:
    locale_t m_c;
    locale_t m_previous = static_cast<locale_t>(0);
};

// Owns a workbook until it is closed (which saves and frees it).
class Workbook {
  public:
    explicit Workbook(const fs::path& file) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_workbook = workbook_new_opt(file.c_str(), &options);
        if (!m_workbook) throw CommandError("The workbook could not be created");
    }
    ~Workbook() {
        // Reached with a workbook only when an exception came before close(); this frees it
        // without saving.
        if (m_workbook) lxw_workbook_free(m_workbook);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_workbook; }

    void close() {
        lxw_workbook* workbook = m_workbook;
        // Cleared first because workbook_close frees the workbook even when saving fails, and the
        // destructor must not free it again.
        m_workbook = nullptr;
        // The file is put together and saved here, so an error such as a full disk may show only
        // now.
        const lxw_error error = workbook_close(workbook);
        if (error != LXW_NO_ERROR) throw CommandError(lxw_strerror(error));
    }

  private:
    lxw_workbook* m_workbook = nullptr;
};

void write_workbook(const fs::path& file, const char* sheet_name, const ReportSheetHead& head,
                    ReportSource& source) {
    // Declared before the workbook so that it outlives it: numbers are formatted while the cells
    // are written and again while the file is closed.
    const CLocaleScope c_numbers;
    Workbook workbook(file);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), sheet_name);
    if (!sheet) throw CommandError("The worksheet could not be added");
    // The formats belong to the workbook and are freed with it, so these pointers must not be used
    // after close().
    ReportFormats formats{workbook_add_format(workbook.get()), workbook_add_format(workbook.get()),
                          workbook_add_format(workbook.get())};
    format_set_bold(formats.bold);
    format_set_num_format(formats.money, "#,##0.00");
    format_set_bold(formats.header);
    format_set_pattern(formats.header, LXW_PATTERN_SOLID);
    format_set_bg_color(formats.header, 0xE5E7EB);
    set_report_column_widths(sheet);
    ReportModel model(source);
    build_report_sheet(sheet, formats, head, model);
    // Closed explicitly because the destructor does not save, and because a failed save has to
    // reach the caller as an exception.
    workbook.close();
}

// Before anything is read or written: a report whose sheet would pass the worksheet's last row.
void require_sheet_room(ReportSource& source, std::string_view period) {
    // The count is one high when the orders' tax adds up to 0, so the check leans towards
    // refusing: such a sheet of exactly 1048576 rows counts as 1048577.
    const std::size_t rows = report_sheet_rows(source.counts());
    if (rows <= k_sheet_rows) return;
    throw CommandError(fmt::format(
        "The report of {} has {} rows, more than the {} rows a worksheet holds. Choose a shorter "
        "range, or make the PDF report of this range.",
        period, rows, k_sheet_rows));
}

fs::path write_excel(const fs::path& folder, const std::string& file_name, const char* sheet_name,
                     const ReportSheetHead& head, ReportSource& source) {
    const fs::path file = folder / file_name;
    // The workbook is already closed when this callback returns, so the file that takes the final
    // name is complete.
    replace_file_by(file,
                    [&](const fs::path& temp) { write_workbook(temp, sheet_name, head, source); });
    return file;
}

}  // namespace

fs::path write_day_excel(const fs::path& reports_folder, std::string_view date,
                         ReportSource& source) {
    // Comes first because the date goes into the folder, the file name and the refusal message
    // below.
    require_report_date(date);
    require_sheet_room(source, date);
    return write_excel(
        report_month_folder(reports_folder, date), fmt::format("Business_Report_{}.xlsx", date),
        "Daily Report",
        {"DAILY BUSINESS REPORT", fmt::format("Date: {}", date), report_clock_text()}, source);
}

fs::path write_range_excel(const fs::path& reports_folder, std::string_view start,
                           std::string_view end, ReportSource& source) {
    require_report_date(start);
    require_report_date(end);
    require_sheet_room(source, fmt::format("{} to {}", start, end));
    return write_excel(report_month_folder(reports_folder, start),
                       fmt::format("Business_Report_{}_to_{}.xlsx", start, end), "Range Report",
                       {"BUSINESS REPORT - DATE RANGE", fmt::format("Period: {} to {}", start, end),
                        report_clock_text()},
                       source);
}

}  // namespace tillora
