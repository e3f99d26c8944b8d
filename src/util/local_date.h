#pragma once
// The business date of "today": the computer's local calendar date as "YYYY-MM-DD".

#include <string>

namespace tillora {

std::string local_date_today();

}  // namespace tillora
