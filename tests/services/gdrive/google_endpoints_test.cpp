/*
 * Checks how google_endpoints_from turns an override text into the addresses used for Google. An
 * accepted loopback origin replaces the OAuth, API and accounts addresses together, and a refused
 * or null one leaves the defaults of GoogleEndpoints.
 */
#include "services/gdrive/google_endpoints.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(GoogleEndpoints, TheOverrideIsTakenOnlyForALoopbackOrigin) {
    struct Case {
        const char* value;
        const char* origin;  // nullptr: Google's own endpoints stay
    };
    const Case cases[] = {
        {"http://127.0.0.1:4567", "http://127.0.0.1:4567"},
        {"http://127.0.0.1:4567/", "http://127.0.0.1:4567"},
        {"https://127.8.9.10", "https://127.8.9.10"},
        {"http://localhost:80", "http://localhost:80"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"http://example.com:4567", nullptr},
        {"http://127.0.0.1.example.com", nullptr},
        {"http://10.0.0.5:4567", nullptr},
        {"http://127.0.0.1:4567/path", nullptr},
        {"http://127.0.0.1:port", nullptr},
        {"http://user@127.0.0.1", nullptr},
        {"ftp://127.0.0.1", nullptr},
        {"127.0.0.1:4567", nullptr},
        {"", nullptr},
    };
    const GoogleEndpoints google;
    for (const Case& c : cases) {
        const GoogleEndpoints endpoints = google_endpoints_from(c.value);
        if (!c.origin) {
            EXPECT_EQ(endpoints.oauth, google.oauth) << c.value;
            EXPECT_EQ(endpoints.api, google.api) << c.value;
            EXPECT_EQ(endpoints.accounts, google.accounts) << c.value;
            continue;
        }
        EXPECT_EQ(endpoints.oauth, c.origin) << c.value;
        EXPECT_EQ(endpoints.api, c.origin) << c.value;
        EXPECT_EQ(endpoints.accounts, c.origin) << c.value;
    }
    // A null pointer counts as no override, like the empty text.
    EXPECT_EQ(google_endpoints_from(nullptr).api, "https://www.googleapis.com");
    EXPECT_EQ(google.connect_timeout, std::chrono::seconds(10));
    EXPECT_EQ(google.stall_timeout, std::chrono::seconds(60));
}

}  // namespace
}  // namespace tillora
