// The settings family: the one settings row (id 1) as the pages read and change it, and the
// receipt texts. A write that finds no row changes nothing and still answers; the re-reading
// commands then answer the empty object. Client terminals never reach these bodies for the
// commands the forwarding table sends to the server.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <optional>

#include "commands/families.h"
#include "commands/languages.h"
#include "db/query.h"
#include "db/reads/settings_reads.h"
#include "db/records/settings_records.h"
#include "db/records/untyped_inputs.h"
#include "db/writes/settings_writes.h"
#include "util/command_error.h"

namespace tillora {
namespace {

// Borrows a pooled connection for each command, hands the work to one helper of the db layer and
// answers JSON. Changes to the whole object or to the business type answer the settings as
// read_settings reads them back, while the narrower writes answer success alone. The two "is
// enabled" commands turn a single column into a yes or no, with a missing row counting as no.
// settings_family binds these bodies to their command names, argument lists and routes.
json read_settings(CommandContext& context) {
    return db::read_settings_object(*context.pool().acquire());
}

json success() { return json{{"success", true}}; }

Answer settings_get(CommandContext& context, const Arguments&) { return read_settings(context); }

Answer settings_update(CommandContext& context, const Arguments& args) {
    // The pooled handle is a temporary that ends with this statement, so the command no longer
    // holds it when read_settings acquires its own. Kept in a local, it would make one command
    // hold two handles at once. The write and the re-read share no transaction, so the answer
    // shows the row as it stands at the second read, with any change another command made in
    // between.
    db::update_settings(*context.pool().acquire(),
                        db::settings_input_from_json(args.value("settings")));
    return read_settings(context);
}

// This body checks the type against no list, unlike the language. A type that
// settings_is_production_enabled does not know leads to its answer false, not to an error there.
Answer settings_update_business_type(CommandContext& context, const Arguments& args) {
    db::set_business_type(*context.pool().acquire(), args.text("businessType"));
    return read_settings(context);
}

Answer settings_update_theme_color(CommandContext& context, const Arguments& args) {
    db::set_theme_color(*context.pool().acquire(), args.text("color"));
    return success();
}

Answer settings_update_language(CommandContext& context, const Arguments& args) {
    const std::string language = args.text("language");
    // The match is exact, so a code that differs in case or carries a blank is refused. The check
    // comes before a connection is acquired, so a refused language leaves the stored one as it
    // was.
    if (std::find(k_languages.begin(), k_languages.end(), language) == k_languages.end()) {
        throw CommandError(fmt::format("Invalid language: {}. Must be one of: {}", language,
                                       fmt::join(k_languages, ", ")));
    }
    db::set_language(*context.pool().acquire(), language);
    return success();
}

Answer settings_is_production_enabled(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    auto type = db::fetch_optional(*connection, db::business_type_sql(), {},
                                   [](const db::Row& row) { return row.text("business_type"); });
    // Without a settings row `type` is empty and the answer is false. The comparison is
    // case-sensitive: "restaurant" answers true, "Restaurant" false.
    return type && (*type == "manufacturing" || *type == "restaurant");
}

Answer settings_is_credit_enabled(CommandContext& context, const Arguments&) {
    auto connection = context.pool().acquire();
    auto enabled =
        db::fetch_optional(*connection, db::credit_enabled_sql(), {},
                           [](const db::Row& row) { return row.integer("credit_enabled"); });
    // Credit counts as enabled for the stored integer 1 alone; 0, 2 or a missing row answer false.
    return enabled && *enabled == 1;
}

Answer settings_update_credit_enabled(CommandContext& context, const Arguments& args) {
    db::set_credit_enabled(*context.pool().acquire(), args.boolean("enabled"));
    return success();
}

Answer settings_update_receipt(CommandContext& context, const Arguments& args) {
    // The three texts are passed together. An omitted footerDescription goes in as an empty text,
    // so leaving it out does not ask for the former one to be kept; a caller who wants to keep it
    // must send it again.
    db::set_receipt_texts(*context.pool().acquire(), args.text("header"), args.text("footer"),
                          args.opt_text("footerDescription").value_or(""));
    return success();
}

}  // namespace

const CommandFamily& settings_family() {
    using route::M;
    // Built once, on the first call, and alive until the program ends, so callers may keep the
    // reference. The argument names declared here must be those the bodies ask `args` for and
    // those the sending routes pick out; renaming one means changing it in all these places.
    static const CommandFamily family = {
        {"settings_get", {}, settings_get, route::get("/api/settings")},
        {"settings_is_credit_enabled", {}, settings_is_credit_enabled, route::local()},
        {"settings_is_production_enabled", {}, settings_is_production_enabled, route::local()},
        {"settings_update",
         {arg::any("settings")},
         settings_update,
         route::send_arg(M::put, "/api/settings", "settings")},
        {"settings_update_business_type",
         {arg::text("businessType")},
         settings_update_business_type,
         route::send_fields(M::put, "/api/settings/business-type",
                            {{"businessType", "businessType"}})},
        {"settings_update_credit_enabled",
         {arg::boolean("enabled")},
         settings_update_credit_enabled,
         route::local()},
        {"settings_update_language",
         {arg::text("language")},
         settings_update_language,
         route::send_fields(M::put, "/api/settings/language", {{"language", "language"}})},
        {"settings_update_receipt",
         {arg::text("header"), arg::text("footer"), arg::opt_text("footerDescription")},
         settings_update_receipt,
         route::send_fields(M::put, "/api/settings/receipt",
                            {{"header", "header"},
                             {"footer", "footer"},
                             {"footerDescription", "footerDescription"}})},
        {"settings_update_theme_color",
         {arg::text("color")},
         settings_update_theme_color,
         route::send_fields(M::put, "/api/settings/theme-color", {{"color", "color"}})},
    };
    return family;
}

}  // namespace tillora
