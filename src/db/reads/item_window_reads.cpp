#include "db/reads/item_window_reads.h"

#include <algorithm>
#include <array>
#include <vector>

#include "db/query.h"
#include "db/read_transaction.h"
#include "db/records/catalogue_records.h"
#include "db/stock_bands.h"

namespace tillora::db {
namespace {

struct WindowSort {
    std::string_view key;
    // The ORDER BY terms of the ascending order; the descending order turns each one round.
    std::vector<std::string_view> terms;
    bool reads_stock = false;
};

const std::array<WindowSort, 12>& window_sorts() {
    static const std::array<WindowSort, 12> sorts = {{
        {"", {"i.category", "i.name", "i.id"}},
        {"id", {"i.id"}},
        {"barcode", {"i.barcode COLLATE NOCASE", "i.id"}},
        {"name", {"i.name COLLATE NOCASE", "i.id"}},
        {"category", {"i.category COLLATE NOCASE", "i.name COLLATE NOCASE", "i.id"}},
        {"cost_price", {"i.cost_price", "i.id"}},
        {"selling_price", {"i.selling_price", "i.id"}},
        {"unit_type", {"i.unit_type COLLATE NOCASE", "i.id"}},
        {"stock", {"COALESCE(s.current_quantity, 0.0)", "i.id"}, true},
        {"status", {"i.status", "i.category", "i.name", "i.id"}},
        {"low_stock_threshold", {"i.low_stock_threshold", "i.id"}},
        {"stock_value", {"COALESCE(s.current_quantity, 0.0) * i.cost_price", "i.id"}, true},
    }};
    return sorts;
}

const WindowSort& window_sort(std::string_view key) {
    const auto& sorts = window_sorts();
    return *std::find_if(sorts.begin(), sorts.end(),
                         [&](const WindowSort& sort) { return sort.key == key; });
}

std::string order_by(const WindowSort& sort, SortDirection direction) {
    std::string out = " ORDER BY ";
    for (size_t i = 0; i < sort.terms.size(); ++i) {
        if (i > 0) out += ", ";
        out += sort.terms[i];
        if (direction == SortDirection::descending) out += " DESC";
    }
    return out;
}

// The search as a LIKE pattern: the text anywhere, its own "%", "_" and "\" taken literally.
std::string contains_pattern(std::string_view text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

// The WHERE clause of the filters given, from fixed pieces only; the values go into `params` in the
// order their "?" stand, and refer to `pattern` and the query, which outlive them.
struct Filters {
    std::string where;
    std::vector<Param> params;
};

Filters filters_of(const ItemWindowQuery& query, const std::string& pattern) {
    Filters filters;
    std::vector<std::string_view> conditions;
    if (!query.search.empty()) {
        conditions.push_back(
            "(i.name LIKE ? ESCAPE '\\' OR i.barcode LIKE ? ESCAPE '\\' OR i.category LIKE ? "
            "ESCAPE '\\')");
        for (int i = 0; i < 3; ++i) filters.params.emplace_back(pattern);
    }
    if (!query.category.empty()) {
        conditions.push_back("i.category = ?");
        filters.params.emplace_back(query.category);
    }
    if (!query.status.empty()) {
        conditions.push_back("i.status = ?");
        filters.params.emplace_back(query.status);
    }
    if (!query.stock_level.empty())
        conditions.push_back(stock_band_named(query.stock_level)->condition);
    for (size_t i = 0; i < conditions.size(); ++i) {
        filters.where += i == 0 ? " WHERE " : " AND ";
        filters.where += conditions[i];
    }
    return filters;
}

std::int64_t count_of(Connection& connection, const std::string& sql,
                      const std::vector<Param>& params) {
    Query query(connection, sql, params);
    query.step();
    return query.row().integer_at(0);
}

}  // namespace

bool is_item_window_sort(std::string_view key) {
    const auto& sorts = window_sorts();
    return std::any_of(sorts.begin(), sorts.end(),
                       [&](const WindowSort& sort) { return sort.key == key; });
}

json read_item_window(Connection& connection, const ItemWindowQuery& query) {
    const std::string pattern = contains_pattern(query.search);
    const Filters filters = filters_of(query, pattern);
    // Only the stock filters and sorts read the stock table. The window's ids are chosen first,
    // from the index alone where it holds the sort, so that the rows skipped by the offset are
    // never read whole; its rows then follow them in their order.
    const WindowSort& sort = window_sort(query.sort);
    const bool reads_stock = !query.stock_level.empty() || sort.reads_stock;
    const std::string from =
        reads_stock ? " FROM items i LEFT JOIN stock s ON i.id = s.item_id" : " FROM items i";
    const std::string count_sql = "SELECT COUNT(*)" + from + filters.where;
    const std::string window_sql =
        "SELECT i.*, COALESCE(s.current_quantity, 0.0) as stock FROM (SELECT i.id" + from +
        filters.where + order_by(sort, query.direction) +
        " LIMIT ? OFFSET ?) w CROSS JOIN items i ON i.id = w.id LEFT JOIN stock s ON i.id = "
        "s.item_id";
    std::vector<Param> window_params = filters.params;
    window_params.emplace_back(static_cast<long long>(query.limit));
    window_params.emplace_back(static_cast<long long>(query.offset));

    ReadTransaction snapshot(connection);
    const std::int64_t total = count_of(connection, count_sql, filters.params);
    json items = json::array();
    Query rows(connection, window_sql, window_params);
    while (rows.step()) items.push_back(item_to_json(item_from_row(rows.row())));
    return json{{"total", total}, {"items", std::move(items)}};
}

json read_catalogue_counts(Connection& connection) {
    ReadTransaction snapshot(connection);
    return json{
        {"items", count_of(connection, "SELECT COUNT(*) FROM items", {})},
        {"active", count_of(connection, "SELECT COUNT(*) FROM items WHERE status = 'active'", {})}};
}

}  // namespace tillora::db
