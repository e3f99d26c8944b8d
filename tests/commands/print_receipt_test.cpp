/*
 * Renders receipts with print_receipt and searches the HTML for the parts that depend on the
 * settings row: business name, currency, header, footer and logo. Each case changes that row with
 * SQL before rendering, in a harness of its own, so no setting carries over to the next. The logo
 * cases also place files under the application data folder, because a logo shows only if its path
 * resolves into the logos folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/app_harness.h"
#include "support/catalogue_fixture.h"
#include "support/fake_http_server.h"

namespace tillora {
namespace {

using testing::AppHarness;

namespace fs = std::filesystem;

// Uses EXPECT because a googletest ASSERT cannot be used in a function that returns a value. An
// answer without html becomes an empty string, which then fails the caller's search.
std::string receipt_of(AppHarness& harness, const json& data = json::object()) {
    const json answer = harness.ok("print_receipt", {{"data", data}});
    EXPECT_EQ(answer["success"], true);
    return answer.value("html", "");
}

// Creates missing parent folders first, since an ofstream does not. The temporary stream closes at
// the end of the statement, so the bytes are on file before the command reads them.
void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(PrintReceipt, SettingsFallBackWhenUnset) {
    struct Case {
        const char* label;
        const char* sql;
        std::vector<const char*> expected;
    };
    // NULL and empty differ: an unset business_name falls back to bakery_name, an empty one prints
    // as empty. Blobs count as unset, so currency returns to PKR and the header line stays blank.
    // "Oven & Co" must come out escaped as "Oven &amp; Co".
    const Case cases[] = {
        {"no settings row",
         "DELETE FROM settings",
         {"<div class=\"bakery-name\">My Business</div>", "Subtotal: PKR 0",
          "footer-msg\">Thank you for your purchase!<"}},
        {"business name unset",
         "UPDATE settings SET business_name = NULL, bakery_name = 'Oven & Co'",
         {"<div class=\"bakery-name\">Oven &amp; Co</div>"}},
        {"empty business name",
         "UPDATE settings SET business_name = '', bakery_name = 'Oven'",
         {"<div class=\"bakery-name\"></div>"}},
        {"columns that are not text",
         "UPDATE settings SET currency = x'55', receipt_footer = x'00', receipt_header = x'48'",
         {"Subtotal: PKR 0", "footer-msg\">Thank you for your purchase!<",
          "My Business</div>\n  \n  <div class=\"divider\">"}},
        {"texts set",
         "UPDATE settings SET currency = 'USD', receipt_header = 'Fresh', "
         "receipt_footer_description = 'Open'",
         {"Subtotal: USD 0", "<div class=\"header-tagline\">Fresh</div>",
          "<div class=\"footer-description\">Open</div>"}},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        testing::run_sql(harness, c.sql);
        // Null data still renders a receipt, with a subtotal of 0.
        const std::string html = receipt_of(harness, nullptr);
        for (const char* expected : c.expected)
            EXPECT_NE(html.find(expected), std::string::npos) << c.label << ": " << expected;
        // The pattern needs an image directly inside the container, so the class name alone
        // elsewhere in the page does not match.
        EXPECT_EQ(html.find("logo-container\"><img"), std::string::npos) << c.label;
    }
}

// The logo is read only from the logos folder; anything else leaves the receipt without one.
TEST(PrintReceipt, LogoOnlyFromTheLogosFolder) {
    struct Case {
        const char* label;
        const char* file;    // written under the data folder; "" for none
        const char* stored;  // receipt_logo_path, relative ones completed with the data folder
        const char* img;     // "" for no logo
    };
    // UE5H is the base64 form of the three bytes "PNG" written to each file. The media type
    // follows the extension, ignoring case, and not the contents; a missing or unknown extension
    // gives image/png. The quote in "a.p\"ng" must not reach the src attribute. "climbing out"
    // names a file that exists, so its location is what rules it out.
    const Case cases[] = {
        {"png in logos", "logos/receipt_logo_1.png", "logos/receipt_logo_1.png",
         "<img src=\"data:image/png;base64,UE5H\""},
        {"capital JPG", "logos/a.JPG", "logos/a.JPG", "<img src=\"data:image/jpeg;base64,UE5H\""},
        {"no extension", "logos/logo", "logos/logo", "<img src=\"data:image/png;base64,UE5H\""},
        {"odd extension", "logos/a.p\"ng", "logos/a.p\"ng",
         "<img src=\"data:image/png;base64,UE5H\""},
        {"deleted file", "", "logos/gone.png", ""},
        {"outside the folder", "logo/company_logo.png", "logo/company_logo.png", ""},
        {"climbing out", "data/x.png", "logos/../data/x.png", ""},
        {"the database", "", "data/business.db", ""},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        const fs::path app_data = harness.paths().app_data;
        if (*c.file) write_file(app_data / c.file, "PNG");
        // Joining paths does not resolve "..", so the stored text still contains it.
        testing::run_sql(harness, "UPDATE settings SET receipt_logo_path = ?1",
                         {(app_data / c.stored).string()});
        const std::string html = receipt_of(harness);
        if (*c.img) {
            EXPECT_NE(html.find(c.img), std::string::npos) << c.label;
        } else {
            EXPECT_EQ(html.find("logo-container\"><img"), std::string::npos) << c.label;
        }
    }
}

// A stored path relative to the application data folder, as the settings row may hold one.
TEST(PrintReceipt, RelativeLogoPathInTheLogosFolderShows) {
    struct Case {
        const char* stored;
        const char* img;  // "" for no logo
    };
    // Relative paths start at the data folder, so plain "mark.svg" is not looked up in logos.
    // "logos/../mark.svg" begins with the right folder but resolves outside it.
    const Case cases[] = {
        {"logos/mark.svg", "<img src=\"data:image/svg+xml;base64,UE5H\""},
        {"./logos/mark.svg", "<img src=\"data:image/svg+xml;base64,UE5H\""},
        {"mark.svg", ""},
        {"logos/../mark.svg", ""},
    };
    for (const Case& c : cases) {
        AppHarness harness;
        write_file(harness.paths().app_data / "logos" / "mark.svg", "PNG");
        // This second copy makes the refused paths point to a real file; otherwise those cases
        // would pass merely because nothing was there.
        write_file(harness.paths().app_data / "mark.svg", "PNG");
        testing::run_sql(harness, "UPDATE settings SET receipt_logo_path = ?1", {c.stored});
        const std::string html = receipt_of(harness);
        if (*c.img) {
            EXPECT_NE(html.find(c.img), std::string::npos) << c.stored;
        } else {
            EXPECT_EQ(html.find("logo-container\"><img"), std::string::npos) << c.stored;
        }
    }
}

// Even in client mode the receipt is built locally. The server would answer with the html
// "server", so both the business name and the empty request list show that it was not asked.
TEST(PrintReceipt, ClientTerminalUsesItsOwnSettings) {
    testing::FakeHttpServer server(
        testing::answer_with(200, R"({"success":true,"html":"server"})"));
    AppHarness harness;
    testing::run_sql(harness, "UPDATE settings SET business_name = 'Till One'");
    harness.set_connection_mode("client", server.url());
    EXPECT_NE(receipt_of(harness).find("bakery-name\">Till One<"), std::string::npos);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tillora
