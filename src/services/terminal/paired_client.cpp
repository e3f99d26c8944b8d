/*
 * Builds an HTTP client for the given server URL, reading the pairing key from the stored settings
 * anew on each call.
 */
#include "services/terminal/paired_client.h"

#include "services/terminal/connection_config.h"

namespace tillora {

ApiClient paired_client(std::string_view server_url, const std::filesystem::path& app_data,
                        AnswerEncoding answer_encoding) {
    ApiClientOptions options;
    options.bearer_key = stored_lan_key(app_data);
    options.answer_encoding = answer_encoding;
    return ApiClient(server_url, options);
}

}  // namespace tillora
