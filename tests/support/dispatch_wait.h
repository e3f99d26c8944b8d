#pragma once
// Dispatches one command and waits for its answer, as the shell would; nullopt when the
// dispatcher does not know the name.

#include <future>
#include <optional>
#include <string_view>

#include "app/dispatcher.h"

namespace tillora::testing {

inline std::optional<CommandResult> dispatch_and_wait(Dispatcher& dispatcher, std::string_view name,
                                                      const json& args,
                                                      std::vector<std::string> repeated_keys = {}) {
    std::promise<CommandResult> done;
    auto result = done.get_future();
    if (!dispatcher.dispatch(
            name, args, [&](CommandResult r) { done.set_value(std::move(r)); },
            std::move(repeated_keys))) {
        return std::nullopt;
    }
    return result.get();
}

}  // namespace tillora::testing
