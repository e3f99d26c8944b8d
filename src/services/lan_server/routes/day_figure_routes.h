#pragma once
// The dashboard's routes: a client till's dashboard reads this terminal's figures of a day, its
// profit and the seven-day trend of the terminal's local dates, the same figures as the
// terminal's own commands (services/reports/day_figures.h). A date that is not a real YYYY-MM-DD
// date answers 400, a read that fails 500: never a figure of 0 in its place. That date check is the
// one rule the commands do not have: given any other text, they answer the figures of no sales.

#include "services/lan_server/lan_route.h"

namespace tillora {

// GET /api/dashboard/stats/{date} and /api/daily-summary/{date}.
LanAnswer day_figures_route(const LanRequest& request);
// GET /api/sales/profit/{date}: {profit, total_cost, total_revenue}.
LanAnswer day_profit_route(const LanRequest& request);
// GET /api/dashboard/weekly-trend.
LanAnswer weekly_trend_route(const LanRequest& request);

// GET /api/sales/figures?start&end&payment_method&customer: the sales history's figures.
LanAnswer sales_figures_route(const LanRequest& request);

}  // namespace tillora
