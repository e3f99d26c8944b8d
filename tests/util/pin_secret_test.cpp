/*
 * Follows a PIN from hash_pin through seal_pin_hash, which binds the hash to a salt, to
 * PinHashMatcher, which is built from a hash and judges stored texts. A stored text may be a bare
 * hash or a sealed one, and malformed or altered texts simply do not match.
 */
#include "util/pin_secret.h"

#include <gtest/gtest.h>

#include "util/pin_hash.h"

namespace tillora {
namespace {

// Builds a new matcher for each call, so nothing derived for one stored text can influence the
// next.
bool matches(std::string_view stored, std::string_view pin_hash) {
    return PinHashMatcher(pin_hash).matches(stored);
}

TEST(PinSecret, SealedTextMatchesOnlyItsHash) {
    const std::string hash = hash_pin("1234");
    const std::string salt = new_pin_salt();
    const std::string sealed = seal_pin_hash(hash, salt);
    EXPECT_TRUE(matches(sealed, hash));
    EXPECT_FALSE(matches(sealed, hash_pin("1235")));
    // The PIN itself is no substitute for its hash.
    EXPECT_FALSE(matches(sealed, "1234"));
    // The result depends on the salt, yet the same hash and salt give the same text again.
    EXPECT_NE(seal_pin_hash(hash, new_pin_salt()), sealed);
    EXPECT_EQ(seal_pin_hash(hash, salt), sealed);
    EXPECT_FALSE(needs_resealing(sealed, salt));
    EXPECT_TRUE(needs_resealing(sealed, new_pin_salt()));
    // An unsealed hash needs sealing whatever the salt.
    EXPECT_TRUE(needs_resealing(hash, salt));
    EXPECT_EQ(sealed.find(hash), std::string::npos);
    EXPECT_THROW(seal_pin_hash(hash, "not a salt"), std::exception);
}

TEST(PinSecret, StoredTexts) {
    struct Case {
        std::string stored;
        bool matches;
    };
    const std::string hash = hash_pin("1234");
    const std::string sealed = seal_pin_hash(hash, new_pin_salt());
    // The prefix "pbkdf2-sha256$" is 14 characters long, so the search starts at the iteration
    // count and finds the $ after it.
    const std::string tail = sealed.substr(sealed.find('$', 14));  // "$salt$key"
    // The row that rebuilds the sealed text from its pieces must match; it shows that the rows
    // after it fail only because of the piece they change.
    const Case cases[] = {
        {hash, true},
        {hash_pin("4321"), false},
        {"", false},
        {"garbage", false},
        {"pbkdf2-sha256$" + std::to_string(k_pin_seal_iterations) + tail, true},
        {"pbkdf2-sha256$5001" + tail, false},
        {"pbkdf2-sha256$0" + tail, false},
        {"pbkdf2-sha256$-1" + tail, false},
        {"pbkdf2-sha256$99999999999" + tail, false},
        {"pbkdf2-sha256$" + std::to_string(k_pin_seal_iterations) + tail + "0", false},
        {"pbkdf2-sha1$" + std::to_string(k_pin_seal_iterations) + tail, false},
        {"pbkdf2-sha256$" + std::to_string(k_pin_seal_iterations) + "$$", false},
    };
    for (const Case& c : cases) EXPECT_EQ(matches(c.stored, hash), c.matches) << c.stored;
}

// One matcher tells the texts of many salts apart: a derivation kept for one salt is never taken
// for another's.
TEST(PinSecret, OneMatcherKeepsEachSaltApart) {
    const std::string hash = hash_pin("1234");
    const std::string shop = new_pin_salt();
    PinHashMatcher matcher(hash);
    EXPECT_FALSE(matcher.matches(seal_pin_hash(hash_pin("1111"), shop)));
    EXPECT_TRUE(matcher.matches(seal_pin_hash(hash, shop)));
    EXPECT_FALSE(matcher.matches(seal_pin_hash(hash_pin("1111"), new_pin_salt())));
    // A key reused from the shop salt would differ from this text's key and make the match fail.
    EXPECT_TRUE(matcher.matches(seal_pin_hash(hash, new_pin_salt())));
    EXPECT_FALSE(matcher.matches(seal_pin_hash(hash_pin("1111"), shop)));
}

}  // namespace
}  // namespace tillora
