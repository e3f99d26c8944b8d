#include "util/local_time_text.h"

#include <fmt/format.h>

#include <cstdlib>
#include <ctime>

namespace tillora {
namespace {

using std::chrono::system_clock;

std::tm local_tm(system_clock::time_point moment) {
    const std::time_t whole = system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&whole, &local);
    return local;
}

std::string formatted(system_clock::time_point moment, const char* format) {
    const std::tm local = local_tm(moment);
    char buffer[64];
    const size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

}  // namespace

std::string local_file_stamp(system_clock::time_point moment) {
    return formatted(moment, "%Y-%m-%dT%H-%M-%S");
}

std::string local_date_time(system_clock::time_point moment) {
    return formatted(moment, "%Y-%m-%d %H:%M:%S");
}

std::string local_rfc3339(system_clock::time_point moment) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(moment);
    const auto nanos = duration_cast<nanoseconds>(moment - seconds).count();
    std::string text = formatted(seconds, "%Y-%m-%dT%H:%M:%S");
    if (nanos % 1'000'000 == 0 && nanos != 0) {
        text += fmt::format(".{:03}", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0 && nanos != 0) {
        text += fmt::format(".{:06}", nanos / 1'000);
    } else if (nanos != 0) {
        text += fmt::format(".{:09}", nanos);
    }
    const long offset_minutes = local_tm(seconds).tm_gmtoff / 60;
    const long magnitude = std::labs(offset_minutes);
    return text + fmt::format("{}{:02}:{:02}", offset_minutes < 0 ? '-' : '+', magnitude / 60,
                              magnitude % 60);
}

}  // namespace tillora
