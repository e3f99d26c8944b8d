// The Google Drive commands: the user's OAuth client file, the browser sign-in, the connection and
// the upload of the pending day reports. They act on this terminal only, never forwarded. The
// Drive lock is held only to read or change the service, never across a network request or the
// wait for the browser, so gdrive_is_connected answers at once whatever else runs.

#include <fmt/format.h>

#include <chrono>

#include "commands/families.h"
#include "db/query.h"
#include "db/reads/report_reads.h"
#include "db/writes/report_writes.h"
#include "db/writes/settings_writes.h"
#include "services/gdrive/drive_access.h"
#include "services/gdrive/drive_upload.h"
#include "services/gdrive/google_oauth.h"
#include "services/gdrive/sign_in_listener.h"
#include "util/command_error.h"
#include "util/trim.h"

namespace tillora {
namespace {

// The longest wait for the browser to come back with the code.
constexpr std::chrono::seconds k_sign_in_wait{300};

GdriveService& drive(CommandContext& context) { return context.state.gdrive; }

json success() { return json{{"success", true}}; }

void set_connected_flag(CommandContext& context, bool connected) {
    auto connection = context.pool().acquire();
    db::set_google_drive_connected(*connection, connected);
}

// The token is written to token.json before the service holds it.
void store_token(GdriveService& service, const OAuthToken& token) {
    MutexLock lock(service.mutex);
    save_token(service, token);
    service.token = token;
}

Answer gdrive_save_client_secrets(CommandContext& context, const Arguments& args) {
    write_credential_file(context.paths.credentials, "client_secrets.json", args.text("json"));
    GdriveService& service = drive(context);
    MutexLock lock(service.mutex);
    load_gdrive_service(service);
    return success();
}

Answer gdrive_get_credentials_path(CommandContext& context, const Arguments&) {
    return json(context.paths.credentials.string());
}

Answer gdrive_get_auth_url(CommandContext& context, const Arguments&) {
    GdriveService& service = drive(context);
    MutexLock lock(service.mutex);
    if (!service.oauth_client) {
        throw CommandError(
            "Client secrets not configured. Please add client_secrets.json to credentials folder.");
    }
    // A code pasted back from this address is exchanged with this verifier (gdrive_authenticate).
    service.last_consent = new_sign_in_secret();
    return json{{"url", consent_url(service.endpoints, service.oauth_client->client_id,
                                    *service.last_consent)}};
}

Answer gdrive_start_auth_flow(CommandContext& context, const Arguments&) {
    GdriveService& service = drive(context);
    OAuthClient client;
    const SignInSecret secret = new_sign_in_secret();
    std::string url;
    {
        MutexLock lock(service.mutex);
        if (!service.oauth_client) throw CommandError("Client secrets not configured");
        client = *service.oauth_client;
        url = consent_url(service.endpoints, client.client_id, secret);
    }
    std::string code;
    {
        SignInListener listener(secret.state);
        context.platform.open_url(url);
        code = listener.wait_for_code(k_sign_in_wait);
    }
    store_token(service, exchange_auth_code(service.endpoints, client, code, secret.verifier));
    set_connected_flag(context, true);
    return success();
}

Answer gdrive_is_connected(CommandContext& context, const Arguments&) {
    GdriveService& service = drive(context);
    MutexLock lock(service.mutex);
    return json(service.token.has_value() && !service.token->access_token.empty());
}

Answer gdrive_authenticate(CommandContext& context, const Arguments& args) {
    GdriveService& service = drive(context);
    OAuthClient client;
    std::string verifier;
    {
        MutexLock lock(service.mutex);
        if (!service.oauth_client) {
            throw CommandError(
                "Client secrets not configured. Please upload client_secrets.json first.");
        }
        client = *service.oauth_client;
        if (service.last_consent) verifier = service.last_consent->verifier;
    }
    const std::string code(trim_unicode_space(args.text("code")));
    store_token(service, exchange_auth_code(service.endpoints, client, code, verifier));
    return success();
}

// The token is forgotten first; Google hears of it afterwards, and a failure there changes
// nothing here. The client stays, so a new sign-in can start at once.
Answer gdrive_disconnect(CommandContext& context, const Arguments&) {
    GdriveService& service = drive(context);
    std::optional<OAuthToken> token;
    {
        MutexLock lock(service.mutex);
        token = service.token;
        clear_token(service);
    }
    if (token) revoke_token(service.endpoints, token->access_token);
    try {
        set_connected_flag(context, false);
    } catch (const std::exception&) {
        // The answer is success all the same: the token is gone.
    }
    return success();
}

struct PendingReport {
    std::int64_t id;
    std::string file_path;
    std::string date;
};

json sync_entry(const std::string& date, const std::optional<std::string>& error) {
    if (!error) return json{{"date", date}, {"success", true}};
    return json{{"date", date}, {"error", *error}, {"success", false}};
}

// One report row to Drive; the error text when it did not get there.
std::optional<std::string> upload_pending(CommandContext& context, const PendingReport& report) {
    GdriveService& service = drive(context);
    try {
        const std::string access_token = drive_access_token(service);
        upload_report_file(service.endpoints, access_token, context.paths.reports, report.file_path,
                           report.date);
    } catch (const GrantRevoked& error) {
        try {
            set_connected_flag(context, false);
        } catch (const std::exception&) {
            // The token is gone all the same; the flag is only what the pages start from.
        }
        return error.what();
    } catch (const CommandError& error) {
        return error.what();
    }
    try {
        auto connection = context.pool().acquire();
        db::mark_report_uploaded(*connection, report.id);
    } catch (const std::exception&) {
        // The row stays pending; the next sync replaces the Drive copy of the same name.
    }
    return std::nullopt;
}

Answer gdrive_sync_pending(CommandContext& context, const Arguments&) {
    std::vector<PendingReport> pending;
    {
        auto connection = context.pool().acquire();
        pending = db::fetch_all(*connection, db::k_reports_to_upload, {}, [](const db::Row& row) {
            return PendingReport{row.integer("id"), row.text("file_path"), row.text("date")};
        });
    }
    json answer = json::array();
    for (const PendingReport& report : pending) {
        answer.push_back(sync_entry(report.date, upload_pending(context, report)));
    }
    return answer;
}

}  // namespace

const CommandFamily& gdrive_family() {
    static const CommandFamily family = {
        {"gdrive_authenticate", {arg::text("code")}, gdrive_authenticate, route::local()},
        {"gdrive_disconnect", {}, gdrive_disconnect, route::local()},
        {"gdrive_get_auth_url", {}, gdrive_get_auth_url, route::local()},
        {"gdrive_get_credentials_path", {}, gdrive_get_credentials_path, route::local()},
        {"gdrive_is_connected", {}, gdrive_is_connected, route::local()},
        {"gdrive_save_client_secrets",
         {arg::text("json")},
         gdrive_save_client_secrets,
         route::local()},
        {"gdrive_start_auth_flow", {}, gdrive_start_auth_flow, route::local()},
        {"gdrive_sync_pending", {}, gdrive_sync_pending, route::local()},
    };
    return family;
}

}  // namespace tillora
