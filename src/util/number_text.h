#pragma once
// Numbers written into texts (messages, descriptions, labels): the shortest decimal digits that
// read back as the same double, never an exponent, and no fraction part when whole (2 is "2",
// 1.5 is "1.5", 1e20 is "100000000000000000000").

#include <string>

namespace tillora {

std::string number_text(double value);

}  // namespace tillora
