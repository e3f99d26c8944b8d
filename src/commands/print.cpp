// The print family: the receipt document of a sale, and the print store's reader, taken by the
// print page. Both always act on this terminal: a client terminal prints with its own receipt
// settings and logo.

#include <sqlite3.h>

#include "commands/families.h"
#include "commands/logo_files.h"
#include "commands/receipt_document.h"
#include "db/query.h"
#include "util/read_file.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

struct ReceiptRow {
    std::optional<std::string> currency, business_name, bakery_name, header, footer, footer_description, logo_path;
};

// A column that is NULL or holds something other than text counts as unset.
std::optional<std::string> text_or_unset(const db::Row& row, std::string_view column) {
    const int index = row.index_of(column);
    return row.storage_class(index) == SQLITE_TEXT ? row.opt_text_at(index) : std::nullopt;
}

ReceiptRow read_receipt_row(db::DbPool& pool) {
    auto connection = pool.acquire();
    return db::fetch_optional(*connection,
                              "SELECT currency, business_name, bakery_name, receipt_header, receipt_footer, "
                              "receipt_footer_description, receipt_logo_path FROM settings WHERE id = 1",
                              {},
                              [](const db::Row& row) {
                                  return ReceiptRow{text_or_unset(row, "currency"),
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
std::optional<std::string> receipt_logo(const AppPaths& paths, const std::optional<std::string>& stored) {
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
                {"html", build_receipt_html(args.value("data"), settings, receipt_logo(context.paths, row.logo_path))}};
}

Answer get_print_html(CommandContext& context, const Arguments&) {
    std::optional<std::string> document = context.state.store.take();
    return document ? json(*document) : json(nullptr);
}

}  // namespace

const CommandFamily& print_family() {
    static const CommandFamily family = {
        {"get_print_html", {}, get_print_html, route::local(), RunOn::main_thread},
        {"print_receipt", {arg::any("data")}, print_receipt, route::local()},
    };
    return family;
}

}  // namespace tillora
