#pragma once
// The strict standard base64 decoder shared by every command that receives a picture: alphabet
// A-Z a-z 0-9 + /, '=' padding required to a multiple of four, no white space, and the unused bits
// of the last symbol zero. A refusal throws CommandError with one of the texts the pages know:
//   "Invalid symbol {byte}, offset {offset}."       a byte outside the alphabet, or a misplaced '='
//   "Invalid input length: {length}"                 a last group of a single symbol
//   "Invalid last symbol {byte}, offset {offset}."   a last symbol with unused bits set
//   "Invalid padding"                                missing or excess '=' padding

#include <string>
#include <string_view>

namespace tillora {

std::string decode_base64(std::string_view text);

}  // namespace tillora
