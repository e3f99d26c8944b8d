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

// A refusal of what the caller sent (a text beyond its limit, a figure out of its range, a
// missing field), as against a failure of the program, its files or its database. A command
// answers its text as it answers any CommandError; a LAN route answers it with 400, where
// another failure that reaches the route's wrapper answers 500.
class InputRefusal : public CommandError {
  public:
    using CommandError::CommandError;
};

}  // namespace tillora
