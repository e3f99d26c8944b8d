#pragma once
// Turns a test application into a LAN client terminal of the given server.

#include <string>

#include "support/app_harness.h"

namespace tillora::testing {

void become_client(AppHarness& harness, const std::string& server_url);

}  // namespace tillora::testing
