// The print family: the receipt document of a sale, the print preview of any document, and the
// print store's reader, taken by the print page. All act on this terminal: a client terminal
// prints with its own receipt settings and logo.

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "commands/families.h"
#include "db/query.h"
#include "db/reads/settings_reads.h"
#include "services/printing/logo_files.h"
#include "services/printing/print_paper.h"
#include "services/printing/receipt_document.h"
#include "util/read_file.h"
#include "util/replace_file.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

struct ReceiptRow {
    std::optional<std::string> currency, business_name, bakery_name, header, footer,
        footer_description, logo_path;
};

// A column that is NULL or holds something other than text counts as unset.
std::optional<std::string> text_or_unset(const db::Row& row, std::string_view column) {
    const int index = row.index_of(column);
    return row.storage_class(index) == SQLITE_TEXT ? row.opt_text_at(index) : std::nullopt;
}

ReceiptRow read_receipt_row(db::DbPool& pool) {
    auto connection = pool.acquire();
    return db::fetch_optional(*connection, db::receipt_settings_sql(), {},
                              [](const db::Row& row) {
                                  return ReceiptRow{
                                      text_or_unset(row, "currency"),
                                      text_or_unset(row, "business_name"),
                                      text_or_unset(row, "bakery_name"),
                                      text_or_unset(row, "receipt_header"),
                                      text_or_unset(row, "receipt_footer"),
                                      text_or_unset(row, "receipt_footer_description"),
                                      text_or_unset(row, "receipt_logo_path")};
                              })
        .value_or(ReceiptRow{});
}

// A logo that is missing, outside the logos folder or unreadable leaves the receipt without one.
std::optional<std::string> receipt_logo(const AppPaths& paths,
                                        const std::optional<std::string>& stored) {
    const std::optional<fs::path> file = stored_logo_file(paths, Logo::receipt, stored);
    if (!file) return std::nullopt;
    try {
        return logo_data_url(*file, read_file_bytes(*file));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Answer print_receipt(CommandContext& context, const Arguments& args) {
    const ReceiptRow row = read_receipt_row(context.pool());
    const ReceiptSettings settings{
        row.currency.value_or("PKR"),
        row.business_name ? *row.business_name : row.bakery_name.value_or("My Business"),
        row.header.value_or(""),
        row.footer.value_or("Thank you for your purchase!"),
        row.footer_description.value_or(""),
    };
    return json{{"success", true},
                {"html", build_receipt_html(args.value("data"), settings,
                                            receipt_logo(context.paths, row.logo_path))}};
}

// The document as temp/print_preview.html, replacing the former one; nothing when it cannot be
// written, and no error.
std::optional<fs::path> write_print_preview(const AppPaths& paths, std::string_view html) {
    const fs::path file = paths.temp / "print_preview.html";
    try {
        replace_file(file, html);
        return file;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Answer print_html(CommandContext& context, const Arguments& args) {
    const std::string html = args.text("html");
    // The new window follows the closed one after a short pause, as the print path always has.
    if (context.platform.close_print_preview())
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const PrintPreview preview{write_print_preview(context.paths, html), roll_paper_width_mm(html)};
    if (!preview.file) context.state.store.put(html);
    context.platform.open_print_preview(preview);
    return nullptr;
}

Answer get_print_html(CommandContext& context, const Arguments&) {
    std::optional<std::string> document = context.state.store.take();
    return document ? json(*document) : json(nullptr);
}

}  // namespace

const CommandFamily& print_family() {
    static const CommandFamily family = {
        {"get_print_html", {}, get_print_html, route::local(), RunOn::main_thread},
        {"print_html", {arg::text("html")}, print_html, route::local()},
        {"print_receipt", {arg::any("data")}, print_receipt, route::local()},
    };
    return family;
}

}  // namespace tillora
