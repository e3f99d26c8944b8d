// Backups of this terminal's data: copies in the backups folder, a restore from one of them, and
// the archive a user exports to keep elsewhere or imports on another computer. They never leave
// the computer, so none is forwarded to a LAN server in client mode; a client's own database is not
// the shop's, so there they are refused. A restore or an import replaces the live data at once, so
// the answer's request to restart is only a courtesy now.

#include <chrono>

#include "commands/families.h"
#include "services/backup/backup_archive.h"
#include "services/backup/backup_copies.h"
#include "services/terminal/connection_config.h"
#include "util/command_error.h"
#include "util/local_time_text.h"

namespace tillora {
namespace {

namespace fs = std::filesystem;

const std::vector<FileFilter> k_archive_filters = {{"Backup Files", {"zip"}}};

json cancelled() { return json{{"success", false}, {"cancelled", true}}; }

// A client works on the server's data; its own database holds nothing of the shop, and a copy or
// a restore of it would only mislead.
void refuse_on_client(const CommandContext& context) {
    if (stored_client_server_url(context.paths.app_data)) {
        throw CommandError(
            "This computer uses the shop's data on the server computer: make and restore backups "
            "there");
    }
}

Answer backup_create(CommandContext& context, const Arguments&) {
    refuse_on_client(context);
    const CreatedBackup created = create_backup(context.pool(), context.paths);
    return json{
        {"success", true}, {"path", created.path.string()}, {"timestamp", created.timestamp}};
}

Answer backup_get_list(CommandContext& context, const Arguments&) {
    json list = json::array();
    for (const BackupInfo& info : list_backups(context.paths.backups))
        list.push_back(backup_info_to_json(info));
    return list;
}

Answer backup_restore(CommandContext& context, const Arguments& args) {
    refuse_on_client(context);
    restore_backup(context.pool(), context.paths, fs::path(args.text("backupPath")));
    return json{{"success", true},
                {"message", "Database restored successfully. Please restart the application."}};
}

// Runs on a worker thread: the dialog blocks it until the user closes it.
Answer backup_export(CommandContext& context, const Arguments&) {
    refuse_on_client(context);
    const std::string stamp = local_file_stamp(std::chrono::system_clock::now());
    const auto path = context.platform.save_file(
        {"Export Backup", "Tillora_Backup_" + stamp + ".zip", k_archive_filters});
    if (!path) return cancelled();
    if (path->empty()) throw CommandError("Invalid file path");
    const ExportedArchive exported = export_backup_zip(context.pool(), context.paths, *path);
    return json{{"success", true},
                {"path", exported.path.string()},
                {"size", exported.size},
                {"sizeFormatted", format_size(exported.size)},
                {"timestamp", exported.timestamp}};
}

// Runs on a worker thread: the dialog blocks it until the user closes it.
Answer backup_import(CommandContext& context, const Arguments&) {
    refuse_on_client(context);
    const auto path = context.platform.open_file({"Import Backup", "", k_archive_filters});
    if (!path) return cancelled();
    if (path->empty()) throw CommandError("Invalid file path");
    json manifest = import_backup_zip(context.pool(), context.paths, *path);
    return json{{"success", true},
                {"message", "Backup imported successfully. Please restart the application."},
                {"manifest", std::move(manifest)}};
}

}  // namespace

const CommandFamily& backup_family() {
    static const CommandFamily family = {
        {"backup_create", {}, backup_create, route::local()},
        {"backup_export", {}, backup_export, route::local()},
        {"backup_get_list", {}, backup_get_list, route::local()},
        {"backup_import", {}, backup_import, route::local()},
        {"backup_restore", {arg::text("backupPath")}, backup_restore, route::local()},
    };
    return family;
}

}  // namespace tillora
