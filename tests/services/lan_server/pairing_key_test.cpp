/*
 * Checks how a request proves that it knows the pairing key, at two levels.
 * authorization_matches() is given the value of an Authorization header, and head_shows_key() a
 * whole request head in which it must first find that header. Both get tables of accepted forms
 * and near misses made by changing a fixed key slightly. The value is matched strictly, while the
 * head reading allows for blanks around it.
 */
#include "services/lan_server/pairing_key.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tillora {
namespace {

// 64 lower-case hexadecimal digits. It needs letters, or its upper-case form would be the same
// key.
const std::string k_key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Choosing between two characters makes the result differ from any input, whatever its last
// character is. The text must not be empty.
std::string last_changed(std::string text) {
    text.back() = text.back() == 'f' ? 'e' : 'f';
    return text;
}

std::string first_changed(std::string text) {
    text.front() = text.front() == '0' ? '1' : '0';
    return text;
}

// The key's digits are lower-case hexadecimal, so its letters in upper case are another key.
std::string upper_case(std::string text) {
    // toupper() is undefined for negative values, which a plain char may have, hence the cast to
    // unsigned char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST(PairingKey, AuthorizationCarriesExactlyTheKeyWithTheBearerSchemeInAnyCase) {
    struct Case {
        std::string value;
        bool accepted;
    };
    // The scheme's letters may have any case, but exactly one space must follow it and nothing may
    // follow the key. The changes at the first and the last character show that the whole key is
    // compared, and the row of zeros that the right length is not enough.
    const Case cases[] = {
        {"Bearer " + k_key, true},
        {"bearer " + k_key, true},
        {"BEARER " + k_key, true},
        {"bEaReR " + k_key, true},
        {"Bearer " + last_changed(k_key), false},
        {"Bearer " + first_changed(k_key), false},
        {"Bearer " + upper_case(k_key), false},
        {"bearer " + upper_case(k_key), false},
        {"Bearer " + k_key.substr(0, k_key.size() - 1), false},
        {"Bearer " + k_key + "0", false},
        {"Bearer  " + k_key, false},
        {"Bearer " + k_key + " ", false},
        {"Bearer\t" + k_key, false},
        {"Bearer" + k_key, false},
        {"Bearer ", false},
        {"Bearer", false},
        {k_key, false},
        {"Basic " + k_key, false},
        {"Bearerx " + k_key, false},
        {"Bearer " + std::string(k_key.size(), '0'), false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(authorization_matches(c.value, k_key), c.accepted) << "'" << c.value << "'";
    // An installation without a key lets no one in, even with an empty one.
    EXPECT_FALSE(authorization_matches("Bearer ", ""));
}

TEST(PairingKey, AHeadShowsTheKeyInItsFirstAuthorizationHeader) {
    // The head is left open here: each case adds its own header and, where it has one, the empty
    // line that ends the head.
    const std::string line = "GET /api/items HTTP/1.1\r\nHost: till\r\n";
    struct Case {
        const char* name;
        std::string head;
        bool shown;
    };
    // Blanks around the header's value are dropped before the comparison, so the trailing space
    // refused above is accepted here. Only the first Authorization header counts: with "Bearer x"
    // in front, the right key in a second one does not help. The request line and the body are not
    // searched for headers.
    const Case cases[] = {
        {"the key", line + "Authorization: Bearer " + k_key + "\r\n\r\n", true},
        {"the header's name in any case", line + "AUTHORIZATION: bearer " + k_key + "\r\n\r\n",
         true},
        {"spaces around the value", line + "Authorization:  \tBearer " + k_key + " \r\n\r\n", true},
        {"a line ended by its line feed alone", line + "Authorization: Bearer " + k_key + "\n\r\n",
         true},
        {"the last header of a head cut at its end", line + "Authorization: Bearer " + k_key, true},
        {"no Authorization", line + "\r\n", false},
        {"the key one character off",
         line + "Authorization: Bearer " + last_changed(k_key) + "\r\n\r\n", false},
        {"a second header with the key",
         line +
             "Authorization: Bearer x\r\nAuthorization: "
             "Bearer " +
             k_key + "\r\n\r\n",
         false},
        {"another header named like it", line + "X-Authorization: Bearer " + k_key + "\r\n\r\n",
         false},
        {"a space before the colon", line + "Authorization : Bearer " + k_key + "\r\n\r\n", false},
        {"the header as the request line", "Authorization: Bearer " + k_key + "\r\n\r\n", false},
        {"the key after the head, in the body", line + "\r\nAuthorization: Bearer " + k_key, false},
    };
    for (const Case& c : cases) EXPECT_EQ(head_shows_key(c.head, k_key), c.shown) << c.name;
}

}  // namespace
}  // namespace tillora
