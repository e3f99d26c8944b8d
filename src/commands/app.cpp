// The application family: well-known folders, the program's version, whether this is a development
// build, saving a text export through the native save dialog and the pages' language for the
// web view's own controls. These never forward to a LAN server.

#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <regex>
#include <system_error>

#include "commands/families.h"
#include "db/records/input_records.h"
#include "util/app_identity.h"
#include "util/command_error.h"
#include "util/xdg_folders.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

// The page names come from a platform whose per-user folders are a roaming application data
// folder, a local (machine-only) one, and the profile's Desktop, Documents and Downloads. Here:
//   appData, userData, appConfig  the application data folder, $XDG_DATA_HOME/<identifier>, which
//                                 holds the database and the connection settings;
//   appCache, appLocalData        the machine-only folder, $XDG_CACHE_HOME/<identifier>: both
//                                 names answer the same folder, kept apart from the data folder;
//   appLog                        "logs" inside that folder;
//   home, temp                    $HOME and the system's temporary folder ($TMPDIR or /tmp);
//   desktop, documents, downloads the XDG user folders of user-dirs.dirs.
// Folders are neither created nor checked.
std::optional<fs::path> local_app_folder() {
    auto cache = xdg_base_folder(XdgBase::cache);
    if (!cache) return std::nullopt;
    return *cache / k_app_identifier;
}

std::optional<fs::path> resolve_path(std::string_view name, const AppPaths& paths) {
    if (name == "home") return home_folder();
    if (name == "temp") {
        std::error_code error;
        fs::path temp = fs::temp_directory_path(error);
        return error ? fs::path("/tmp") : temp;
    }
    if (name == "appData" || name == "userData" || name == "appConfig") return paths.app_data;
    if (name == "appCache" || name == "appLocalData") return local_app_folder();
    if (name == "appLog") {
        auto local = local_app_folder();
        if (!local) return std::nullopt;
        return *local / "logs";
    }
    if (name == "desktop") return xdg_user_folder("DESKTOP");
    if (name == "documents") return xdg_user_folder("DOCUMENTS");
    if (name == "downloads") return xdg_user_folder("DOWNLOAD");
    throw CommandError(fmt::format("Unknown path name: {}", name));
}

Answer app_get_path(CommandContext& context, const Arguments& args) {
    auto path = resolve_path(args.text("name"), context.paths);
    if (!path) throw CommandError("unknown path");
    return path->string();
}

Answer app_get_version(CommandContext&, const Arguments&) { return std::string(k_app_version); }

// The program is never a development build, whatever the arguments.
Answer app_is_dev(CommandContext&, const Arguments&) { return false; }

// Runs on a worker thread: the dialog blocks it until the user closes it.
Answer app_save_text_file(CommandContext& context, const Arguments& args) {
    const db::SaveTextFilePayload payload =
        args.record("payload", db::save_text_file_payload_from_json);
    const auto path =
        context.platform.save_file({"Export CSV", payload.defaultFilename, {{"CSV", {"csv"}}}});
    if (!path) return json{{"cancelled", true}};
    if (path->empty()) throw CommandError("Invalid file path");
    // Written in place, not through a temporary file: the file is the user's, and an existing
    // one keeps its permissions and links.
    errno = 0;
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(payload.content.data(), static_cast<std::streamsize>(payload.content.size()));
    if (out) out.close();
    if (!out) throw CommandError(std::generic_category().message(errno ? errno : EIO));
    return json{{"success", true}, {"path", path->string()}};
}

void check_save_text_file(const json& value) { db::save_text_file_payload_from_json(value); }

// A language tag of letters and digits in hyphen-joined parts ("ur-PK", "ar-SA-u-nu-latn"): the
// only form the web view's language list takes.
bool is_language_tag(std::string_view tag) {
    static const std::regex shape("[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8}){0,6}");
    return std::regex_match(tag.begin(), tag.end(), shape);
}

Answer app_use_page_language(CommandContext& context, const Arguments& args) {
    const std::string tag = args.text("tag");
    if (!is_language_tag(tag)) throw CommandError(fmt::format("Invalid language tag: {}", tag));
    context.platform.use_page_language(tag);
    return json{{"success", true}};
}

}  // namespace

const CommandFamily& app_family() {
    static const CommandFamily family = {
        {"app_get_path", {arg::text("name")}, app_get_path, route::local(), RunOn::main_thread},
        {"app_get_version", {}, app_get_version, route::local(), RunOn::main_thread},
        {"app_save_text_file",
         {arg::unique_record("payload", check_save_text_file)},
         app_save_text_file,
         route::local()},
        {"app_is_dev", {}, app_is_dev, route::local(), RunOn::main_thread},
        {"app_use_page_language", {arg::text("tag")}, app_use_page_language, route::local()},
    };
    return family;
}

}  // namespace tillora
