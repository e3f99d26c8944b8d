#include "util/pin_secret.h"

#include <gtest/gtest.h>

#include "util/pin_hash.h"

namespace tillora {
namespace {

TEST(PinSecret, SealedTextMatchesOnlyItsHash) {
    const std::string hash = hash_pin("1234");
    const std::string sealed = seal_pin_hash(hash);
    EXPECT_TRUE(sealed_pin_matches(sealed, hash));
    EXPECT_FALSE(sealed_pin_matches(sealed, hash_pin("1235")));
    EXPECT_FALSE(sealed_pin_matches(sealed, "1234"));
    EXPECT_NE(seal_pin_hash(hash), sealed);
    EXPECT_FALSE(is_bare_pin_hash(sealed));
    EXPECT_EQ(sealed.find(hash), std::string::npos);
}

TEST(PinSecret, StoredTexts) {
    struct Case {
        std::string stored;
        bool matches;
    };
    const std::string hash = hash_pin("1234");
    const std::string sealed = seal_pin_hash(hash);
    const std::string tail = sealed.substr(sealed.find('$', 14));  // "$salt$key"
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
    for (const Case& c : cases)
        EXPECT_EQ(sealed_pin_matches(c.stored, hash), c.matches) << c.stored;
}

}  // namespace
}  // namespace tillora
