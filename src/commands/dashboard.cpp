// The dashboard's figures of one business day and the revenue, cost and profit of the last seven
// local days (services/reports/day_figures.h), each read in one read transaction.

#include "commands/families.h"
#include "db/read_transaction.h"
#include "services/reports/day_figures.h"
#include "util/local_date.h"

namespace tillora {
namespace {

Answer dashboard_get_stats(CommandContext& context, const Arguments& args) {
    auto connection = context.pool().acquire();
    db::ReadTransaction snapshot(*connection);
    return day_figures(*connection, args.text("date"));
}

Answer dashboard_get_weekly_trend(CommandContext& context, const Arguments&) {
    const std::string today = local_date_today();
    auto connection = context.pool().acquire();
    db::ReadTransaction snapshot(*connection);
    return weekly_trend(*connection, today);
}

}  // namespace

const CommandFamily& dashboard_family() {
    static const CommandFamily family = {
        {"dashboard_get_stats",
         {arg::text("date")},
         dashboard_get_stats,
         route::get("/api/dashboard/stats/{date}")},
        {"dashboard_get_weekly_trend",
         {},
         dashboard_get_weekly_trend,
         route::get("/api/dashboard/weekly-trend")},
    };
    return family;
}

}  // namespace tillora
