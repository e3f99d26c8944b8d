/*
 * Holds the length limits of the stored text fields and checks one text against the limit of its
 * key. The table is scanned in order for an exact key match, and a key it does not list passes
 * unchecked.
 */
#include "db/records/text_limits.h"

#include <fmt/format.h>

#include <cstddef>

#include "util/command_error.h"

namespace tillora::db {
namespace {

struct TextLimit {
    std::string_view key;
    std::string_view label;
    size_t max_characters;
};

constexpr size_t k_name = 200;
constexpr size_t k_code = 100;
constexpr size_t k_address = 500;
constexpr size_t k_note = 2000;
constexpr size_t k_path = 4096;

// Both business name keys carry the same label, so either one is refused with the same words.
constexpr TextLimit k_limits[] = {
    {"name", "Name", k_name},
    {"item_name", "Item name", k_name},
    {"business_name", "Business name", k_name},
    {"bakery_name", "Business name", k_name},
    {"category", "Category", k_name},
    {"barcode", "Barcode", k_code},
    {"unit_type", "Unit", k_code},
    {"phone", "Phone", k_code},
    {"currency", "Currency", k_code},
    {"business_type", "Business type", k_code},
    {"payment_method", "Payment method", k_code},
    {"type", "Type", k_code},
    {"return_type", "Return type", k_code},
    {"address", "Address", k_address},
    {"notes", "Notes", k_note},
    {"description", "Description", k_note},
    {"reason", "Reason", k_note},
    {"image_path", "Image path", k_path},
};

// Counts every byte that does not continue a UTF-8 sequence, so malformed bytes count one each.
size_t character_count(std::string_view text) {
    size_t count = 0;
    // Continuation bytes have the top bits 10: "é" is C3 A9, where C3 counts and A9 does not,
    // giving 1.
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
}

}  // namespace

void check_text_length(std::string_view key, std::string_view text) {
    for (const TextLimit& limit : k_limits) {
        if (limit.key != key) continue;
        // Each character takes at least one byte, so a short text needs no counting.
        if (text.size() > limit.max_characters && character_count(text) > limit.max_characters) {
            throw InputRefusal(fmt::format("{} is too long (at most {} characters)", limit.label,
                                           limit.max_characters));
        }
        return;
    }
}

}  // namespace tillora::db
