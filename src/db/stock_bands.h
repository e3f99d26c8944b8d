#pragma once
// The stock bands the stock page sorts its products into, as conditions over `items i LEFT JOIN
// stock s ON i.id = s.item_id`, each written once for the page's filter and its figures: a
// product without a stock row has stock 0 and one without a threshold a threshold of 0; out of
// stock at 0 or less, low at or under the threshold, in stock above it.

#include <array>
#include <string_view>

namespace tillora::db {

struct StockBand {
    std::string_view name;
    std::string_view condition;
};

inline constexpr std::array<StockBand, 3> k_stock_bands = {{
    {"out", "COALESCE(s.current_quantity, 0.0) <= 0"},
    {"low",
     "COALESCE(s.current_quantity, 0.0) > 0 AND COALESCE(s.current_quantity, 0.0) <= "
     "COALESCE(i.low_stock_threshold, 0)"},
    {"ok",
     "COALESCE(s.current_quantity, 0.0) > 0 AND COALESCE(s.current_quantity, 0.0) > "
     "COALESCE(i.low_stock_threshold, 0)"},
}};

// The level's condition, or nothing for a name that is none of them.
inline const StockBand* stock_band_named(std::string_view name) {
    for (const StockBand& level : k_stock_bands) {
        if (level.name == name) return &level;
    }
    return nullptr;
}

}  // namespace tillora::db
