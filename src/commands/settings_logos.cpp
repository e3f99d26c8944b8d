// The two pictures of the business, kept as files under the application data folder with their
// paths, relative to that folder, in the settings row: the company logo as
// "logo/company_logo.{ext}" and the receipt logo as "logos/receipt_logo_{ms}.{ext}". These commands
// always act on this terminal's own row and files. A stored path is only followed when it names a
// regular file directly inside its folder; anything else counts as no picture, so a tampered row
// can neither read nor remove a file elsewhere. A new picture is written in full before the former
// one is removed, and the file just written is never removed. A save or a removal holds the
// settings row's write transaction from reading the former path until its files are settled, so
// saves that meet take turns and leave exactly one file, the one the row names.

#include <fmt/format.h>

#include <system_error>

#include "commands/families.h"
#include "db/query.h"
#include "db/reads/settings_reads.h"
#include "db/writes/settings_writes.h"
#include "services/printing/logo_files.h"
#include "util/base64_decode.h"
#include "util/command_error.h"
#include "util/confined_path.h"
#include "util/data_url.h"
#include "util/picture_files.h"
#include "util/private_files.h"
#include "util/read_file.h"
#include "util/replace_file.h"
#include "util/stored_path.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view k_company_logo_prefix = "company_logo";

fs::path logo_folder(CommandContext& context, Logo logo) {
    return logo_folder(context.paths, logo);
}

std::string_view path_column(Logo logo) {
    return logo == Logo::company ? "logo_path" : "receipt_logo_path";
}

std::optional<std::string> stored_logo_path(db::Connection& connection, Logo logo) {
    const std::string_view column = path_column(logo);
    const std::string& sql =
        logo == Logo::company ? db::company_logo_path_sql() : db::receipt_logo_path_sql();
    auto row = db::fetch_optional(connection, sql, {},
                                  [&](const db::Row& row) { return row.opt_text(column); });
    return row ? *row : std::nullopt;
}

void store_logo_path(db::Connection& connection, Logo logo,
                     const std::optional<std::string>& path) {
    if (logo == Logo::company) {
        db::set_company_logo_path(connection, path);
    } else {
        db::set_receipt_logo_path(connection, path);
    }
}

// The data URL of the stored picture, or null when there is none.
Answer serve_logo(CommandContext& context, Logo logo) {
    auto connection = context.pool().acquire();
    const std::optional<fs::path> file =
        stored_logo_file(context.paths, logo, stored_logo_path(*connection, logo));
    if (!file) return nullptr;
    return logo_data_url(*file, read_whole_file(*file));
}

void remove_logo(CommandContext& context, Logo logo) {
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const std::optional<fs::path> former =
        stored_logo_file(context.paths, logo, stored_logo_path(*connection, logo));
    if (former) remove_picture_in_folder(logo_folder(context, logo), former->string());
    store_logo_path(*connection, logo, std::nullopt);
    transaction.commit();
}

// Removes the former company logos: every regular file of the folder whose name begins with
// "company_logo", except the one just written.
void remove_former_company_logos(const fs::path& folder, const fs::path& kept) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (!entry->is_regular_file(error) || entry->is_symlink(error)) continue;
        const std::string name = entry->path().filename().string();
        if (name.compare(0, k_company_logo_prefix.size(), k_company_logo_prefix) != 0) continue;
        if (entry->path().filename() == kept.filename()) continue;
        std::error_code ignored;
        fs::remove(entry->path(), ignored);
    }
}

// Writes the new picture as `target`, stores its path and removes the former pictures: for the
// company logo every "company_logo" file but the new one, for the receipt logo the file the row
// named. Answers the stored path. When storing fails, a file just written under a new name is
// removed again.
std::string save_logo(CommandContext& context, Logo logo, const fs::path& target,
                      std::string_view bytes) {
    const fs::path folder = logo_folder(context, logo);
    auto connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    const std::optional<fs::path> former =
        stored_logo_file(context.paths, logo, stored_logo_path(*connection, logo));
    replace_file(target, bytes);
    const std::optional<fs::path> written = regular_file_in_folder(folder, target);
    const std::string stored = stored_path_text(folder, target);
    try {
        store_logo_path(*connection, logo, stored);
        if (logo == Logo::company) {
            remove_former_company_logos(folder, target);
        } else if (former) {
            remove_picture_in_folder(folder, former->string(), written);
        }
        transaction.commit();
    } catch (...) {
        if (written && written != former) remove_picture_in_folder(folder, written->string());
        throw;
    }
    return stored;
}

std::string company_logo_extension(std::string_view subtype) {
    std::string extension = ascii_lower(std::string(subtype));
    if (extension == "jpeg") extension = "jpg";
    const size_t plus = extension.find('+');
    if (plus != std::string::npos) extension.resize(plus);
    return extension;
}

Answer settings_update_logo(CommandContext& context, const Arguments& args) {
    const std::optional<std::string> data_url = args.opt_text("logoDataUrl");
    if (!data_url) {
        remove_logo(context, Logo::company);
        return json{{"success", true}};
    }
    const std::optional<ImageDataUrl> parsed =
        parse_image_data_url(*data_url, SubtypeChars::mime_token);
    if (!parsed) throw CommandError("Invalid image format. Please use PNG, JPG, or GIF.");
    const std::string bytes = decode_base64(parsed->data);
    const fs::path folder = logo_folder(context, Logo::company);
    make_private_folder(folder);
    const fs::path target = folder / fmt::format("{}.{}", k_company_logo_prefix,
                                                 company_logo_extension(parsed->subtype));
    save_logo(context, Logo::company, target, bytes);
    return json{{"success", true}};
}

Answer settings_get_logo(CommandContext& context, const Arguments&) {
    return serve_logo(context, Logo::company);
}

Answer settings_save_receipt_logo(CommandContext& context, const Arguments& args) {
    const fs::path folder = logo_folder(context, Logo::receipt);
    make_private_folder(folder);
    const std::string data_url = args.text("dataUrl");
    const std::optional<ImageDataUrl> parsed = parse_image_data_url(data_url, SubtypeChars::word);
    if (!parsed) throw CommandError("Invalid image data URL");
    const std::string bytes = decode_base64(parsed->data);
    const std::string extension =
        parsed->subtype == "jpeg" ? std::string("jpg") : std::string(parsed->subtype);
    // Saves of one millisecond give one name; the later one replaces the earlier one's file.
    const fs::path target = folder / fmt::format("receipt_logo_{}.{}", unix_millis(), extension);
    return json{{"path", save_logo(context, Logo::receipt, target, bytes)}, {"success", true}};
}

Answer settings_get_receipt_logo(CommandContext& context, const Arguments&) {
    return serve_logo(context, Logo::receipt);
}

Answer settings_remove_receipt_logo(CommandContext& context, const Arguments&) {
    remove_logo(context, Logo::receipt);
    return json{{"success", true}};
}

}  // namespace

const CommandFamily& settings_logos_family() {
    using route::M;
    static const CommandFamily family = {
        {"settings_get_logo", {}, settings_get_logo, route::local()},
        {"settings_get_receipt_logo", {}, settings_get_receipt_logo, route::local()},
        {"settings_remove_receipt_logo", {}, settings_remove_receipt_logo, route::local()},
        {"settings_save_receipt_logo",
         {arg::text("dataUrl")},
         settings_save_receipt_logo,
         route::local()},
        {"settings_update_logo",
         {arg::opt_text("logoDataUrl")},
         settings_update_logo,
         route::local()},
    };
    return family;
}

}  // namespace tillora
