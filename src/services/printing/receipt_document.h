#pragma once
// The 80 mm sale receipt as one self-contained HTML document: inline styles, the logo inline as a
// data URL, no scripts and no outside references. It is built from the receipt data the till
// sends, taken as it comes: a missing or mistyped value takes its default ("Unknown", "Tax",
// "Walk-in", "cash", empty, 0) and every text from outside is escaped. Never fails. A reprint of
// an order that has been partly returned carries its returns (`returnedQty` on a line and a
// `returns` record), which the document shows beneath the total.

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "util/json_writer.h"

namespace tillora {

// The receipt texts of the settings row, already resolved to their fallbacks.
struct ReceiptSettings {
    std::string currency;
    std::string business_name;
    std::string header;  // empty: no tagline line
    std::string footer;
    std::string footer_description;  // empty: no description line
};

// The local wall-clock time. The builder reads it twice: for the time line and the printed stamp.
using LocalClock = std::function<std::tm()>;
std::tm local_time_now();

// Quantities show at most 3 decimals, rates and percents their digits without binary noise
// (util/number_text.h), amounts two decimals (util/money_text.h).
// `logo` is a data URL; absent, the document has no logo block.
std::string build_receipt_html(const json& data, const ReceiptSettings& settings,
                               const std::optional<std::string>& logo,
                               const LocalClock& clock = local_time_now);

}  // namespace tillora
