// The developer tools of the settings page: emptying the business data and filling the database
// with sample activity. Both act on this terminal's own database only, also on a client terminal,
// and each runs in one transaction. No page shows them, yet any page script could call them, so
// they run only where set-up turned them on (the test host, or the desktop program started with
// its developer option).

#include <fmt/format.h>

#include <chrono>
#include <cstdio>

#include "commands/families.h"
#include "db/query.h"
#include "db/writes/settings_writes.h"
#include "services/sample_data.h"
#include "util/command_error.h"
#include "util/local_date.h"

namespace tillora {
namespace {

// Children before the tables they refer to, so that no deletion is refused while foreign keys
// are enforced. `taxes` and `settings` are kept.
constexpr std::string_view k_business_tables[] = {
    "return_items", "returns",    "order_taxes",     "orders",  "sales",
    "production",   "cash_flow",  "stock",           "reports", "items",
    "customers",    "categories", "pin_permissions", "pins",    "pin_failures",
};

void require_developer_tools(const CommandContext& context) {
    if (context.state.developer_tools != DeveloperTools::on)
        throw CommandError("Developer tools are not available");
}

Answer dev_reset_all_data(CommandContext& context, const Arguments&) {
    require_developer_tools(context);
    db::PooledConnection connection = context.pool().acquire();
    db::Transaction transaction(*connection);
    for (std::string_view table : k_business_tables) {
        try {
            db::execute(*connection, fmt::format("DELETE FROM {}", table));
        } catch (const CommandError&) {
            // A table that is missing or cannot be emptied does not stop the reset of the others.
        }
    }
    db::reset_settings_to_first_run(*connection);
    transaction.commit();
    return json{{"success", true}};
}

std::chrono::sys_days local_today() {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    std::sscanf(local_date_today().c_str(), "%d-%u-%u", &year, &month, &day);
    return std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(month),
                                       std::chrono::day(day)};
}

Answer dev_seed_test_data(CommandContext& context, const Arguments&) {
    require_developer_tools(context);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const SeedOptions options{
        static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now).count()),
        local_today()};
    const SeedSummary stats = seed_sample_data(context.pool(), options);
    return json{{"success", true},
                {"stats",
                 {{"categories", stats.categories},
                  {"items", stats.items},
                  {"customers", stats.customers},
                  {"production", stats.production},
                  {"orders", stats.orders},
                  {"cashEntries", stats.cash_entries},
                  {"returns", stats.returns}}}};
}

}  // namespace

const CommandFamily& dev_family() {
    static const CommandFamily family = {
        {"dev_reset_all_data", {}, dev_reset_all_data, route::local()},
        {"dev_seed_test_data", {}, dev_seed_test_data, route::local()},
    };
    return family;
}

}  // namespace tillora
