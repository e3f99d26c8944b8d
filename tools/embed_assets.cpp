// tillora-embed-assets: compiles the front-end files into the program.
//
//   tillora-embed-assets OUTPUT.cpp ROOT FILE...
//
// Every FILE (a path relative to ROOT) is compressed with Brotli and written into OUTPUT.cpp as
// the table that src/app/embedded_assets.h declares, keyed by "/" + FILE. A FILE named NAME.list
// is served as NAME instead: the files it names, one a line relative to its own folder (blank
// lines and lines starting with # left out), joined in that order; the files it names are not
// served on their own. The policy hashes are computed here too, so they always match the bytes
// that are served: one for every ".js" file and, per ".html" page, one for each inline script
// element (one without a src attribute).
// Any failure prints a line and exits 1, which stops the build.

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "embed-assets: %s\n", message.c_str());
    std::exit(1);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string brotli_compress(const std::string& bytes) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    size_t out_size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()),
                               &out_size, reinterpret_cast<uint8_t*>(out.data()))) {
        fail("brotli compression failed");
    }
    out.resize(out_size);
    return out;
}

// The CSP hash source: 'sha256-BASE64'.
std::string hash_source(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    if (!EVP_Digest(text.data(), text.size(), digest, &digest_size, EVP_sha256(), nullptr))
        fail("sha256 failed");
    std::string base64(4 * ((digest_size + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest, digest_size);
    base64.resize(written);
    return "'sha256-" + base64 + "'";
}

// The texts of the inline script elements of a page, in document order. The pages are our own
// files, so a plain scan for <script ...> without a src attribute is enough.
std::vector<std::string_view> inline_scripts(std::string_view page) {
    std::vector<std::string_view> scripts;
    size_t at = 0;
    while ((at = page.find("<script", at)) != std::string_view::npos) {
        const size_t tag_end = page.find('>', at);
        if (tag_end == std::string_view::npos) break;
        const size_t close = page.find("</script>", tag_end);
        if (close == std::string_view::npos) break;
        const std::string_view tag = page.substr(at, tag_end - at);
        if (tag.find(" src=") == std::string_view::npos)
            scripts.push_back(page.substr(tag_end + 1, close - tag_end - 1));
        at = close;
    }
    return scripts;
}

constexpr std::string_view k_list_suffix = ".list";

// The files that the list file LIST (relative to the root) names, relative to the root, in order.
std::vector<std::string> listed_files(const fs::path& root, const std::string& list) {
    std::vector<std::string> files;
    std::istringstream lines(read_file(root / list));
    const fs::path folder = fs::path(list).parent_path();
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        const size_t end = line.find_last_not_of(" \t\r");
        files.push_back((folder / line.substr(start, end - start + 1)).generic_string());
    }
    if (files.empty()) fail(list + " names no file");
    return files;
}

// The listed files joined, each ending in a line break so that one never runs into the next.
std::string joined_files(const fs::path& root, const std::vector<std::string>& files) {
    std::string joined;
    for (const std::string& file : files) {
        joined += read_file(root / file);
        if (!joined.empty() && joined.back() != '\n') joined += '\n';
    }
    return joined;
}

std::string cpp_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Bytes as a string literal of three-digit octal escapes (never ambiguous with what follows).
void write_bytes(std::ostream& out, const std::string& bytes) {
    out << '"';
    char escape[5];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned char>(bytes[i]));
        out << escape;
        if (i % 32 == 31) out << "\"\n\"";
    }
    out << '"';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) fail("usage: tillora-embed-assets OUTPUT.cpp ROOT FILE...");
    const fs::path output = argv[1];
    const fs::path root = argv[2];

    std::ostringstream data;
    std::ostringstream table;
    std::ostringstream script_hashes;
    std::ostringstream page_hashes;
    int asset_count = 0;
    int script_count = 0;
    int page_hash_count = 0;
    std::vector<std::string> files;
    for (int i = 3; i < argc; ++i) files.push_back(fs::path(argv[i]).generic_string());
    std::map<std::string, std::vector<std::string>> lists;
    std::set<std::string> joined_parts;
    for (const std::string& file : files) {
        if (!file.ends_with(k_list_suffix)) continue;
        const std::vector<std::string>& parts = lists[file] = listed_files(root, file);
        joined_parts.insert(parts.begin(), parts.end());
    }
    for (const std::string& relative : files) {
        if (joined_parts.contains(relative)) continue;
        const auto list = lists.find(relative);
        const bool joined = list != lists.end();
        const std::string key =
            "/" + (joined ? relative.substr(0, relative.size() - k_list_suffix.size()) : relative);
        const std::string bytes =
            joined ? joined_files(root, list->second) : read_file(root / relative);
        const std::string compressed = brotli_compress(bytes);
        data << "const char k_asset_" << asset_count << "[] =\n";
        write_bytes(data, compressed);
        data << ";\n";
        table << "    {" << cpp_string(key) << ", {k_asset_" << asset_count << ", "
              << compressed.size() << "}},\n";
        ++asset_count;
        if (key.ends_with(".js")) {
            script_hashes << "    " << cpp_string(hash_source(bytes)) << ",\n";
            ++script_count;
        }
        if (key.ends_with(".html")) {
            for (std::string_view script : inline_scripts(bytes)) {
                page_hashes << "    {" << cpp_string(key) << ", " << cpp_string(hash_source(script))
                            << "},\n";
                ++page_hash_count;
            }
        }
    }

    std::ostringstream out;
    out << "// Generated by tillora-embed-assets from src/renderer; do not edit.\n"
        << "#include \"app/embedded_assets.h\"\n\n"
        << "namespace tillora {\nnamespace {\n\n"
        << data.str() << "const EmbeddedAsset k_assets[] = {\n"
        << table.str() << "    {{}, {}}};\n"
        << "const std::string_view k_script_hashes[] = {\n"
        << script_hashes.str() << "    {}};\n"
        << "const InlineScriptHash k_inline_hashes[] = {\n"
        << page_hashes.str() << "    {{}, {}}};\n\n"
        << "}  // namespace\n\n"
        // Each table ends in an empty sentinel so that it is never a zero-length array.
        << "std::span<const EmbeddedAsset> embedded_assets() { return {k_assets, " << asset_count
        << "}; }\n"
        << "std::span<const std::string_view> embedded_script_hashes() { return {k_script_hashes, "
        << script_count << "}; }\n"
        << "std::span<const InlineScriptHash> embedded_inline_script_hashes() { return "
           "{k_inline_hashes, "
        << page_hash_count << "}; }\n\n"
        << "}  // namespace tillora\n";

    // Written only when it changed, so that an unchanged table does not recompile anything.
    const std::string text = out.str();
    std::error_code ignored;
    if (fs::exists(output, ignored) && read_file(output) == text) return 0;
    fs::create_directories(output.parent_path(), ignored);
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) fail("cannot write " + output.string());
    return 0;
}
