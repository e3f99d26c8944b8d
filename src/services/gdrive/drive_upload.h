#pragma once
// One report file into the user's Drive: "Business Reports" / year / month, replacing a file of
// the same name there or creating it. Every request carries the access token the caller got
// (drive_access.h); the Drive lock is not held here, so other Drive commands go on meanwhile.

#include <filesystem>
#include <string>
#include <vector>

#include "services/gdrive/google_endpoints.h"
#include "util/json_writer.h"

namespace tillora {

// The literal of a Drive search query: `\` and `'` escaped, so a name can never close its quotes.
std::string drive_query_literal(std::string_view text);

// The items of the first page of a Drive search. Throws CommandError.
std::vector<json> find_drive_folder(const GoogleEndpoints& endpoints,
                                    const std::string& access_token, const std::string& query);

// The id of the folder named `name` under `parent` (the root when empty), created when missing.
std::string get_or_create_drive_folder(const GoogleEndpoints& endpoints,
                                       const std::string& access_token, const std::string& name,
                                       const std::string& parent);

// {"fileId", "success": true, "updated" or "created": true}. The file is read only when it lies
// inside `reports_folder` once links are followed. Throws CommandError with the upload's texts.
json upload_report_file(const GoogleEndpoints& endpoints, const std::string& access_token,
                        const std::filesystem::path& reports_folder, const std::string& file_path,
                        const std::string& report_date);

}  // namespace tillora
