/*
 * Reads the clock and formats its local calendar day; localtime_r fills a local struct, so
 * concurrent calls share no result.
 */
#include "util/local_date.h"

#include <ctime>

namespace tillora {

std::string local_date_today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    const size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    return std::string(buffer, length);
}

}  // namespace tillora
