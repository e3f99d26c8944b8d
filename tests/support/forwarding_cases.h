#pragma once
// The requests that forwarded commands become on a client terminal, one row a case, shared by
// the client-mode tests of every family: each test takes the rows of its own commands, the
// forwarding test all of them.

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "support/fake_http_server.h"
#include "util/json_writer.h"

namespace tillora::testing {

struct ForwardingCase {
    const char* command;
    json args;
    const char* method;
    const char* target;        // path and query as sent, still percent-encoded
    std::optional<json> body;  // nothing for a request without a body
};

const std::vector<ForwardingCase>& forwarding_cases();

// The rows whose command starts with one of the prefixes, in table order.
std::vector<ForwardingCase> forwarding_cases_of(std::initializer_list<std::string_view> prefixes);

// Checks a recorded request against its row; a failure names the command.
void expect_request(const RecordedRequest& request, const ForwardingCase& c);

}  // namespace tillora::testing
