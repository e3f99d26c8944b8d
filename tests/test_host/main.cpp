// tillora-test-host: the real start-up and dispatcher behind a loopback HTTP port, for tests only.
//
//   tillora-test-host --data-dir DIR [--port N] [--server-name NAME] [--lan-address ADDR]
//                     [--lan-port N] [--lan-scan-port N]
//
// DIR is the application data folder itself (DIR/data/business.db). POST /invoke/NAME with the
// arguments object as the body answers 200 with {"ok": VALUE} or {"error": TEXT}. The developer
// tools are on, so that page tests can seed and empty the shop.
//
// GET /PATH serves the embedded front-end file at PATH with the desktop shell's policy header.
// Into every page it adds, before </head>, the script /test-host/invoke.js, which gives the page
// the same invoke function as the desktop shell (window.__tilloraInvoke) over POST /invoke/NAME.
// It is a file, not an inline script, because the page's policy admits only hashed inline scripts.
//
// GET /api/health answers as a LAN server's health route does ({"status": "ok", "serverName": NAME,
// "version": "2.0.0"}), so that a second host can stand in for the server of a client terminal.
// NAME is also the name its own LAN server answers with.
//
// server_start binds its LAN server to 127.0.0.1 on the port of --lan-port (0, a free port, when
// not given) and prints "lan key: KEY" on standard output at every successful start, so that a
// test can pair with it; the desktop program never shows the key but on its settings page.
//
// --lan-address gives the address whose /24 network the server search probes (127.0.0.1 keeps
// it on loopback); without it the machine's own addresses are used. --lan-scan-port moves the
// port the search probes, so that it finds another host's LAN server.
//
// print_html shows no window here: the last printed document stays in DIR/temp/print_preview.html,
// and a page test reads it back with GET /test-host/printed (404 while nothing was printed).
//
// What the program would open or ask in a dialog is recorded, and dialogs answer from the
// environment (test_host_platform.h: TILLORA_TEST_PLATFORM_LOG, TILLORA_TEST_DIALOG_PATH).
//
// GET /test-host/commands lists the command table. A request with an Origin header other than
// the host's own (http://127.0.0.1:PORT) is refused with 403.

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <string>

#include "app/command_table.h"
#include "app/front_end.h"
#include "app/setup.h"
#include "test_host/test_host_platform.h"
#include "util/command_error.h"
#include "util/json_writer.h"
#include "util/malloc_arenas.h"
#include "util/read_file.h"
#include "util/untrusted_json.h"

namespace {

using namespace tillora;

constexpr size_t k_threads = 128;

struct Options {
    std::string data_dir;
    int port = 0;
    std::string server_name = "Test Server";
    std::optional<std::string> lan_address;
    int lan_port = 0;
    std::optional<int> lan_scan_port;
};

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--data-dir") {
            options.data_dir = argv[i + 1];
        } else if (flag == "--port") {
            options.port = std::atoi(argv[i + 1]);
        } else if (flag == "--server-name") {
            options.server_name = argv[i + 1];
        } else if (flag == "--lan-address") {
            options.lan_address = argv[i + 1];
        } else if (flag == "--lan-port") {
            options.lan_port = std::atoi(argv[i + 1]);
        } else if (flag == "--lan-scan-port") {
            options.lan_scan_port = std::atoi(argv[i + 1]);
        }
    }
    if (options.data_dir.empty()) {
        std::cerr << "usage: tillora-test-host --data-dir DIR [--port N]\n";
        std::exit(2);
    }
    return options;
}

std::string error_answer(std::string_view text) {
    std::string out = R"({"error":)";
    append_json_string(out, text);
    return out + "}";
}

std::string invoke(App& app, const std::string& name, const std::string& body) {
    std::vector<std::string> repeated_keys;
    json args = json::object();
    try {
        if (!body.empty()) args = parse_untrusted_json(body, &repeated_keys);
    } catch (const UntrustedJsonError& error) {
        return error_answer("the request body is not JSON: " + std::string(error.what()));
    }
    std::promise<CommandResult> done;
    auto result_future = done.get_future();
    const bool known = app.dispatcher().dispatch(
        name, std::move(args), [&done](CommandResult result) { done.set_value(std::move(result)); },
        std::move(repeated_keys));
    if (!known) return error_answer(command_not_found_text(name));
    CommandResult result = result_future.get();
    if (!result.ok) return error_answer(result.text);
    // Wrapped in place: a long list answer is not copied.
    result.text.insert(0, R"({"ok":)");
    result.text += '}';
    return std::move(result.text);
}

// The command table as [{"name": NAME, "args": [KEY, ...]}, ...], for the test that holds the
// pages' bridge to it.
std::string command_list() {
    json list = json::array();
    for (const CommandSpec& spec : command_table()) {
        json keys = json::array();
        for (const ArgSpec& arg : spec.args) keys.push_back(arg.key);
        list.push_back({{"name", spec.name}, {"args", keys}});
    }
    return write_json(list);
}

// The desktop shell's invoke function, carried over HTTP: resolves with the command's value,
// rejects with an Error whose message is the command's error text.
constexpr const char* k_invoke_script = R"js(window.__tilloraInvoke = async (name, args) => {
  const response = await fetch('/invoke/' + encodeURIComponent(name), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args ?? {}),
  });
  const answer = await response.json();
  if ('error' in answer) throw new Error(answer.error);
  return answer.ok;
};
)js";

void serve_front_end(const httplib::Request& request, httplib::Response& response) {
    std::optional<FrontEndFile> file = front_end_file(request.path);
    if (!file) {
        response.status = 404;
        return;
    }
    // The pages carry a policy (the print page a fresh nonce per load) and are always fetched.
    const bool page = !file->content_security_policy.empty();
    if (page) {
        response.set_header("Content-Security-Policy", file->content_security_policy);
        const size_t head_end = file->body.find("</head>");
        if (head_end != std::string::npos) {
            file->body.insert(head_end, "<script src=\"/test-host/invoke.js\"></script>\n");
        }
    }
    // The embedded scripts and style sheets cannot change while the host runs, so a tab that loads
    // the main page again takes them from its cache instead of fetching and compiling them anew:
    // that halved what a page load costs the browser.
    response.set_header("Cache-Control", page ? "no-store" : "max-age=86400, immutable");
    response.set_content(file->body, std::string(file->content_type));
}

}  // namespace

int main(int argc, char** argv) {
    bound_malloc_arenas();
    const Options options = parse_options(argc, argv);
    TestHostPlatform platform(options.lan_address, options.lan_scan_port);
    std::unique_ptr<App> app;
    try {
        app = setup_app(options.data_dir, platform, DeveloperTools::on);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    {
        LanServerState& lan = app->state().server_state;
        MutexLock lock(lan.mutex);
        lan.bind_address = "127.0.0.1";
        lan.port = static_cast<std::uint16_t>(options.lan_port);
        lan.served_name = options.server_name;
        lan.on_started = [](const std::string& key) {
            std::printf("lan key: %s\n", key.c_str());
            std::fflush(stdout);
        };
    }

    httplib::Server server;
    server.set_tcp_nodelay(true);
    // The pool holds a thread per open keep-alive connection; with threads enough for many
    // parallel pages no client waits for another's idle connection.
    server.new_task_queue = [] { return new httplib::ThreadPool(k_threads); };
    std::string own_origin;
    // Only the host's own pages may call it: a page of any other origin open in a browser on
    // this machine could otherwise reach the commands on 127.0.0.1.
    server.set_pre_routing_handler(
        [&own_origin](const httplib::Request& request, httplib::Response& response) {
            // cpp-httplib compresses every text answer with Brotli at its highest quality when the
            // browser accepts it: 4.5 s for a list of 10,000 products, and again for every page
            // file. Loopback needs no compression. The request is the server's own non-const
            // object.
            const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
            if (!request.has_header("Origin") || request.get_header_value("Origin") == own_origin) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            response.status = 403;
            return httplib::Server::HandlerResponse::Handled;
        });
    server.Post(R"(/invoke/([^/]+))",
                [&](const httplib::Request& request, httplib::Response& response) {
                    response.body = invoke(*app, request.matches[1], request.body);
                    response.set_header("Content-Type", "application/json");
                });

    const std::string health = write_json(
        json{{"status", "ok"}, {"serverName", options.server_name}, {"version", "2.0.0"}});
    server.Get("/api/health", [&health](const httplib::Request&, httplib::Response& response) {
        response.set_content(health, "application/json");
    });
    server.Get("/test-host/commands", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(command_list(), "application/json");
    });
    server.Get("/test-host/printed", [&app](const httplib::Request&, httplib::Response& response) {
        try {
            response.set_content(read_file_bytes(app->paths().temp / "print_preview.html"),
                                 "text/html; charset=utf-8");
        } catch (const CommandError&) {
            response.status = 404;
        }
    });
    server.Get("/test-host/invoke.js", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(k_invoke_script, "text/javascript; charset=utf-8");
    });
    server.Get(R"(/.*)", serve_front_end);

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port < 0) {
        std::cerr << "cannot bind 127.0.0.1\n";
        return 1;
    }
    own_origin = "http://127.0.0.1:" + std::to_string(port);
    std::printf("listening on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
