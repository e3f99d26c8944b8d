#pragma once
// The one error type of the backend. Its text is the exact answer a page or a LAN peer receives,
// so it is never reworded on the way out.

#include <stdexcept>
#include <string>

namespace tillora {

class CommandError : public std::runtime_error {
  public:
    explicit CommandError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace tillora
