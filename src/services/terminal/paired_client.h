#pragma once
// The client through which this terminal speaks to its server: every request carries the pairing
// key stored beside the server's address, so a forwarded command and a report fetch reach the
// server the same way.

#include <filesystem>
#include <string_view>

#include "services/http/api_client.h"

namespace tillora {

ApiClient paired_client(std::string_view server_url, const std::filesystem::path& app_data,
                        AnswerEncoding answer_encoding = AnswerEncoding::identity);

}  // namespace tillora
