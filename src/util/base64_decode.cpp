/*
 * Decodes base64 in two stages: a plain loop over the full groups, then a careful pass over the
 * last group, the one place where padding may stand. The order of the checks decides which error
 * text a faulty input gets, so moving one changes the answers the pages see. Output is returned
 * only after the whole text has passed.
 */
#include "util/base64_decode.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>

#include "util/command_error.h"

namespace tillora {
namespace {

constexpr std::uint8_t k_invalid = 0xFF;
constexpr char k_pad = '=';

constexpr std::array<std::uint8_t, 256> make_table() {
    std::array<std::uint8_t, 256> table{};
    // Each byte outside the alphabet keeps this mark, '=' included, so a lookup alone refuses
    // padding inside the full groups.
    for (auto& entry : table) entry = k_invalid;
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}
constexpr std::array<std::uint8_t, 256> k_table = make_table();

[[noreturn]] void invalid_symbol(size_t offset, unsigned char byte) {
    throw CommandError(fmt::format("Invalid symbol {}, offset {}.", byte, offset));
}

std::uint8_t value_of(std::string_view text, size_t offset) {
    // A plain char may be signed, and a byte above 127 would then index before the table's start.
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (k_table[byte] == k_invalid) invalid_symbol(offset, byte);
    return k_table[byte];
}

// Four 6-bit values make 24 bits, sent out highest byte first; `count` drops the bytes that a
// shorter last group does not fill.
void append_group(std::string& out, const std::uint8_t (&v)[4], size_t count) {
    const std::uint32_t bits = (std::uint32_t{v[0]} << 18) | (std::uint32_t{v[1]} << 12) |
                               (std::uint32_t{v[2]} << 6) | std::uint32_t{v[3]};
    const char bytes[3] = {static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                           static_cast<char>(bits)};
    out.append(bytes, count);
}

}  // namespace

std::string decode_base64(std::string_view text) {
    const size_t remainder = text.size() % 4;
    // A stray last byte (typically a line break) is named before anything else, because it is the
    // likeliest mistake and would otherwise be reported as a length problem.
    if (remainder == 1) {
        const auto last = static_cast<unsigned char>(text.back());
        // "QUJD" followed by a line feed gives "Invalid symbol 10, offset 4." A final '=' is let
        // through here and refused further down at its own offset.
        if (last != k_pad && k_table[last] == k_invalid) invalid_symbol(text.size() - 1, last);
    }
    // Every complete group but the last holds four symbols and no padding.
    const size_t body_end = text.size() >= 4 ? text.size() - (remainder == 0 ? 4 : remainder) : 0;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    // body_end is a multiple of four, so i + j stays inside the text. When the length divides
    // evenly, the last four characters are still left to the stricter pass below.
    for (size_t i = 0; i < body_end; i += 4) {
        std::uint8_t v[4];
        for (size_t j = 0; j < 4; ++j) v[j] = value_of(text, i + j);
        append_group(out, v, 3);
    }

    // The last group: symbols, then at most the padding that may follow them.
    std::uint8_t v[4] = {0, 0, 0, 0};
    size_t symbols = 0;
    size_t padding = 0;
    size_t first_pad = 0;
    unsigned char last_symbol = 0;
    for (size_t i = body_end; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const size_t position = i - body_end;
        if (byte == k_pad) {
            // One symbol carries only 6 bits, less than a byte, so padding cannot start before the
            // third place: "Q===" is refused at offset 1.
            if (position < 2) invalid_symbol(i, byte);
            if (padding == 0) first_pad = i;
            ++padding;
            continue;
        }
        // The misplaced '=' is named, not the symbol after it: "QQ=A" reports offset 2.
        if (padding > 0) invalid_symbol(first_pad, k_pad);
        v[symbols++] = value_of(text, i);
        last_symbol = byte;
    }
    // "QUJDQ" leaves one symbol after a full group and reports length 5. Empty text passes and
    // decodes to an empty string.
    if (!text.empty() && symbols < 2)
        throw CommandError(fmt::format("Invalid input length: {}", body_end + symbols));
    // "QQ" and "QQ=" stop here, since the group must come to exactly four characters.
    if ((symbols + padding) % 4 != 0) throw CommandError("Invalid padding");
    if (symbols == 0) return out;

    // Two symbols give 1 byte, three give 2 and four give 3.
    const size_t bytes = symbols * 6 / 8;
    const std::uint32_t bits = (std::uint32_t{v[0]} << 18) | (std::uint32_t{v[1]} << 12) |
                               (std::uint32_t{v[2]} << 6) | std::uint32_t{v[3]};
    // The mask covers the bits below the bytes kept. For "QQ==" it is 0xFFFF and the bits are
    // 0x410000, which gives "A"; "QR==" has 0x411000, so its last symbol, 82 at offset 1, is
    // refused. With four symbols the mask is zero.
    const std::uint32_t unused_mask = (1u << (24 - bytes * 8)) - 1;
    if (bits & unused_mask) {
        throw CommandError(
            fmt::format("Invalid last symbol {}, offset {}.", last_symbol, body_end + symbols - 1));
    }
    append_group(out, v, bytes);
    return out;
}

}  // namespace tillora
