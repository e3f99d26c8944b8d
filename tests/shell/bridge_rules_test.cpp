/*
 * Checks the rules that decide what a web page may ask of the shell, with no window or web view
 * involved. refuse_sender judges the address a message comes from, read_bridge_message turns a
 * parsed message into a request or a refusal according to the window's role, and judge_navigation
 * decides whether an address is loaded, opened outside or refused. Each test walks a table of
 * inputs with the expected verdict.
 */
#include "shell/bridge_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace tillora::shell {
namespace {

using nlohmann::json;

// The refusal text, or "" when the message is carried.
std::string refusal_of(const BridgeRequest& request) {
    // get_if gives null when the variant holds another alternative, so a carried message yields ""
    // instead of an exception.
    const auto* refusal = std::get_if<BridgeRefusal>(&request);
    return refusal ? refusal->text : "";
}

TEST(BridgeRules, HearsOnlyTheProgramsOwnPagesOnceSetUpIsDone) {
    struct Case {
        std::optional<std::string_view> uri;
        bool app_ready;
        bool refused;
    };
    const Case cases[] = {
        {"tillora://app/index.html", true, false},
        {"tillora://app/print.html", true, false},
        {"tillora://app/index.html", false, true},
        {std::nullopt, true, true},
        {"", true, true},
        {"tillora://app", true, true},
        {"tillora://app.example.com/index.html", true, true},
        {"tillora://other/index.html", true, true},
        {"https://tillora://app/index.html", true, true},
        {"file:///tmp/tillora://app/index.html", true, true},
        {"TILLORA://APP/index.html", true, true},
    };
    for (const Case& c : cases) {
        const auto refusal = refuse_sender(c.uri, c.app_ready);
        EXPECT_EQ(refusal.has_value(), c.refused)
            << c.uri.value_or("(none)") << " ready " << c.app_ready;
        // An accepted sender yields an empty optional, so the text is read only when there is a
        // refusal.
        if (refusal) {
            EXPECT_EQ(refusal->text, "Not allowed");
        }
    }
}

TEST(BridgeRules, RefusesMalformedAndForbiddenMessagesWithTheirTexts) {
    struct Case {
        const char* message;
        BridgeRole role;
        const char* refusal;
    };
    // The role is part of the verdict: "open" from the print window counts as malformed, while
    // from the main window a missing or unsuitable url gives "Not allowed". Command names are
    // compared exactly, so the trailing space in "get_print_html " makes it another name and shows
    // up as two spaces in the refusal. The js delimiter is needed because alert(1)" would end a
    // plain raw string.
    const Case cases[] = {
        {"not json", BridgeRole::main, "Malformed bridge message"},
        {"[]", BridgeRole::main, "Malformed bridge message"},
        {"\"invoke\"", BridgeRole::main, "Malformed bridge message"},
        {"{}", BridgeRole::main, "Malformed bridge message"},
        {R"({"kind":7,"name":"items_get_all"})", BridgeRole::main, "Malformed bridge message"},
        {R"({"kind":"invoke"})", BridgeRole::main, "Malformed bridge message"},
        {R"({"kind":"invoke","name":42})", BridgeRole::main, "Malformed bridge message"},
        {R"({"kind":"call","name":"items_get_all"})", BridgeRole::main, "Malformed bridge message"},
        {R"({"kind":"open","url":"https://example.com"})", BridgeRole::print,
         "Malformed bridge message"},
        {R"({"kind":"open"})", BridgeRole::main, "Not allowed"},
        {R"({"kind":"open","url":5})", BridgeRole::main, "Not allowed"},
        {R"({"kind":"open","url":"file:///etc/passwd"})", BridgeRole::main, "Not allowed"},
        {R"js({"kind":"open","url":"javascript:alert(1)"})js", BridgeRole::main, "Not allowed"},
        {R"({"kind":"open","url":"tillora://app/index.html"})", BridgeRole::main, "Not allowed"},
        {R"({"kind":"invoke","name":"items_get_all"})", BridgeRole::print,
         "Command items_get_all not allowed"},
        {R"({"kind":"invoke","name":"get_print_html "})", BridgeRole::print,
         "Command get_print_html  not allowed"},
    };
    for (const Case& c : cases) {
        // With exceptions turned off, parse returns a discarded value for "not json", and
        // read_bridge_message has to refuse that as well.
        const json message = json::parse(c.message, nullptr, false);
        EXPECT_EQ(refusal_of(read_bridge_message(message, c.role)), c.refusal) << c.message;
    }
}

TEST(BridgeRules, CarriesCommandsWithTheirArgumentsAndOutsideLinksOfTheMainWindow) {
    const auto invoke = read_bridge_message(
        json::parse(R"({"kind":"invoke","name":"items_get_all","args":{"id":3}})"),
        BridgeRole::main);
    // Stops the test here on a wrong alternative, since std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<InvokeRequest>(invoke));
    EXPECT_EQ(std::get<InvokeRequest>(invoke).name, "items_get_all");
    EXPECT_EQ(std::get<InvokeRequest>(invoke).args, json({{"id", 3}}));

    // A command without "args" gets an empty object rather than null, so its receiver can look up
    // keys in either case.
    const auto without_args = read_bridge_message(
        json::parse(R"({"kind":"invoke","name":"get_print_html"})"), BridgeRole::print);
    ASSERT_TRUE(std::holds_alternative<InvokeRequest>(without_args));
    EXPECT_EQ(std::get<InvokeRequest>(without_args).args, json::object());

    // One address for each outside scheme that the main window may open: http, https, mailto and
    // tel.
    for (const char* url : {"http://example.com", "https://example.com/a?b=1",
                            "mailto:shop@example.com", "tel:+123"}) {
        const auto open =
            read_bridge_message(json{{"kind", "open"}, {"url", url}}, BridgeRole::main);
        ASSERT_TRUE(std::holds_alternative<OpenRequest>(open)) << url;
        EXPECT_EQ(std::get<OpenRequest>(open).url, url);
    }
}

TEST(BridgeRules, LoadsOwnPagesAndHandsOnlyClickedOutsideLinksToTheDefaultProgram) {
    struct Case {
        std::optional<std::string_view> uri;
        bool new_window;
        bool clicked;
        NavigationVerdict verdict;
    };
    const Case cases[] = {
        {"tillora://app/index.html", false, false, NavigationVerdict::load},
        {"tillora://app/print.html", false, true, NavigationVerdict::load},
        {"tillora://app/index.html", true, true, NavigationVerdict::refuse},
        {"https://example.com", false, true, NavigationVerdict::open_outside},
        {"https://example.com", true, true, NavigationVerdict::open_outside},
        {"mailto:shop@example.com", false, true, NavigationVerdict::open_outside},
        {"https://example.com", false, false, NavigationVerdict::refuse},
        {"file:///home/user/dropped.png", false, false, NavigationVerdict::refuse},
        {"file:///home/user/dropped.png", false, true, NavigationVerdict::refuse},
        {"about:blank", false, false, NavigationVerdict::refuse},
        {std::nullopt, false, true, NavigationVerdict::refuse},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judge_navigation({c.uri, c.new_window, c.clicked}), c.verdict)
            << c.uri.value_or("(none)") << " new window " << c.new_window << " clicked "
            << c.clicked;
    }
}

}  // namespace
}  // namespace tillora::shell
