#pragma once
// Product pictures as files: one file per picture directly in the product images folder, named
// "product_{id}_{millis}.{extension}", and only its stored path (util/stored_path.h), relative to
// the application data folder, in the product's `image_path`. Shared by
// the picture commands and the picture routes. Any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tillora {

struct DecodedPicture {
    std::string extension;  // the data URL's subtype in lower case, "jpeg" as "jpg"
    std::string bytes;
};

// The picture of a data URL; throws CommandError "Invalid image format" or the base64 decoder's
// message. Nothing is written.
DecodedPicture decode_picture(std::string_view data_url);

// Writes the picture as a new file of the product (temporary file, then renamed) and answers its
// stored path. Two writes never share a name, even in the same millisecond. Throws CommandError
// with the system's text when the folder or the file cannot be written.
std::string write_product_picture(const std::filesystem::path& folder, std::int64_t item_id,
                                  const DecodedPicture& picture);

// Removes a former picture of the product: only a file of this product's naming lying directly in
// the folder (links followed), and never `kept`; a failed removal is ignored.
void remove_former_picture(const std::filesystem::path& folder, std::int64_t item_id,
                           const std::optional<std::string>& old_path,
                           const std::optional<std::filesystem::path>& kept = std::nullopt);

// "data:image/{subtype};base64,{data}" of a stored path, or nothing when it names no regular file
// directly in the folder.
std::optional<std::string> picture_data_url(const std::filesystem::path& folder,
                                            std::string_view stored_path);

}  // namespace tillora
