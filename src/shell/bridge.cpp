#include "shell/bridge.h"

#include <fmt/format.h>

#include <string>
#include <variant>

#include "shell/page_scripts.h"
#include "util/json_writer.h"
#include "util/untrusted_json.h"

namespace tillora::shell {
namespace {

// One answer on its way back to the page; owned by the idle callback that delivers it.
struct PendingAnswer {
    ReplyChannel channel;
    CommandResult result;
};

gboolean deliver(gpointer data) {
    std::unique_ptr<PendingAnswer> answer(static_cast<PendingAnswer*>(data));
    WebKitScriptMessageReply* reply = answer->channel.reply.get();
    if (answer->result.ok) {
        // The value travels as its JSON text, which the page script parses.
        GObjectPtr<JSCValue> value(
            jsc_value_new_string(answer->channel.context.get(), answer->result.text.c_str()));
        webkit_script_message_reply_return_value(reply, value.get());
    } else {
        webkit_script_message_reply_return_error_message(reply, answer->result.text.c_str());
    }
    return G_SOURCE_REMOVE;
}

// Answers from any thread: the reply may only be used on the main thread.
void answer_later(ReplyChannel channel, CommandResult result) {
    g_idle_add(deliver, new PendingAnswer{std::move(channel), std::move(result)});
}

void add_script(WebKitUserContentManager* manager, const char* source, const char* world) {
    WebKitUserScript* script =
        world
            ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}  // namespace

Bridge::Bridge(BridgeRole role, const std::unique_ptr<App>& app, PlatformServices& platform)
    : m_role(role), m_app(app), m_platform(platform), m_manager(webkit_user_content_manager_new()) {
    webkit_user_content_manager_register_script_message_handler_with_reply(
        m_manager.get(), k_bridge_handler, k_bridge_world);
    g_signal_connect(m_manager.get(), "script-message-with-reply-received::tillora",
                     G_CALLBACK(on_message), this);
    add_script(m_manager.get(), k_bridge_relay_script, k_bridge_world);
    const std::string invoke =
        main_world_script(role == BridgeRole::main ? MainWorldScript::invoke_and_link_opening
                                                   : MainWorldScript::invoke);
    add_script(m_manager.get(), invoke.c_str(), nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self) {
    main_thread_role.enter();  // WebKit delivers the page's messages on the main loop
    GCharsPtr text(jsc_value_to_string(message));
    ReplyChannel channel{
        ReplyPtr(webkit_script_message_reply_ref(reply)),
        GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))))};
    static_cast<Bridge*>(self)->handle(text ? text.get() : "", std::move(channel));
    return TRUE;
}

void Bridge::handle(const std::string& text, ReplyChannel reply) {
    // The relay runs only in pages of our origin; the view's address is checked as well, so that
    // a page that has just navigated away cannot use a message already on its way.
    const char* uri = m_view ? webkit_web_view_get_uri(m_view) : nullptr;
    const auto sender_refusal =
        refuse_sender(uri ? std::optional<std::string_view>(uri) : std::nullopt, m_app != nullptr);
    if (sender_refusal) return answer_later(std::move(reply), {false, sender_refusal->text});

    std::vector<std::string> repeated_keys;
    json message;
    try {
        message = parse_untrusted_json(text, &repeated_keys);
    } catch (const UntrustedJsonError& error) {
        return answer_later(std::move(reply),
                            {false, fmt::format("Malformed bridge message: {}", error.what())});
    }
    BridgeRequest request = read_bridge_message(message, m_role);
    if (const auto* refusal = std::get_if<BridgeRefusal>(&request)) {
        return answer_later(std::move(reply), {false, refusal->text});
    }
    if (const auto* open = std::get_if<OpenRequest>(&request)) {
        try {
            m_platform.open_url(open->url);
        } catch (const std::exception& error) {
            return answer_later(std::move(reply), {false, error.what()});
        }
        return answer_later(std::move(reply), {true, "null"});
    }
    auto& invoke = std::get<InvokeRequest>(request);
    // The dispatcher answers exactly once, perhaps on a worker thread; the reply rides in a shared
    // owner because a responder must be copyable.
    auto shared_reply = std::make_shared<ReplyChannel>(std::move(reply));
    const bool known = m_app->dispatcher().dispatch(
        invoke.name, std::move(invoke.args),
        [shared_reply](CommandResult result) {
            answer_later(std::move(*shared_reply), std::move(result));
        },
        pointers_under(repeated_keys, "/args"));
    if (!known)
        answer_later(std::move(*shared_reply), {false, command_not_found_text(invoke.name)});
}

}  // namespace tillora::shell
