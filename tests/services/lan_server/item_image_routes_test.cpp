/*
 * Follows a product's picture through its routes: sent as a base64 data URL, written to a file in
 * the pictures folder, recorded in the item's image_path, served back and removed. The tests
 * compare three things that must stay in step, namely the route's answer, the database column and
 * the files on disk. They also cover links that lead out of the folder, two saves racing for one
 * product, and the size of body each route takes.
 */
#include <filesystem>
#include <fstream>
#include <future>

#include "services/lan_server/route_fixture.h"
#include "util/base64_encode.h"
#include "util/read_file.h"

namespace tillora::testing {
namespace {

namespace fs = std::filesystem;

class ItemImageRoutes : public LanRouteTest {
  protected:
    void SetUp() override {
        LanRouteTest::SetUp();
        id = ok("POST", "/api/items", R"({"name":"Cake"})")["id"].dump();
        folder = harness.paths().product_images;
    }
    // Returns the answer's body without checking its status, so callers have to look at the result
    // themselves.
    std::string save(const std::string& bytes, const std::string& subtype = "png") {
        const json body = {
            {"image_data_url", "data:image/" + subtype + ";base64," + encode_base64(bytes)}};
        return request("POST", "/api/items/" + id + "/image", body.dump()).body;
    }
    // The iterator throws if the folder does not exist, so callers need a save to have succeeded
    // or must test for the folder first.
    std::vector<fs::path> files() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path());
        return found;
    }
    std::string id;
    fs::path folder;
};

TEST_F(ItemImageRoutes, APictureIsStoredServedAndRemovedOnlyInsideItsFolder) {
    expect_cases({
        {"GET", "/api/items/" + id + "/image", "", 200, nullptr},
        {"POST",
         "/api/items/999/image",
         R"({"image_data_url":"data:image/png;base64,AAAA"})",
         404,
         {{"error", "Item not found"}}},
        {"POST",
         "/api/items/" + id + "/image",
         R"({"image_data_url":"data:text/png;base64,AAAA"})",
         400,
         {{"error", "Invalid image format"}}},
        {"POST",
         "/api/items/" + id + "/image",
         R"({"image_data_url":"data:image/png;base64,AAA"})",
         400,
         {{"error", "Invalid padding"}}},
    });
    // The refused posts above must not leave a file behind.
    EXPECT_TRUE(!fs::exists(folder) || files().empty());
    // The subtype is sent in capitals, yet the file ends in .jpg and is served as image/jpeg.
    const json saved = json::parse(save("picture", "JPEG"));
    const std::string stored = saved["imagePath"];
    EXPECT_TRUE(stored.starts_with("product_images/product_" + id + "_")) << stored;
    EXPECT_TRUE(stored.ends_with(".jpg")) << stored;
    EXPECT_EQ(value("SELECT image_path FROM items WHERE id = " + id), "t:" + stored);
    EXPECT_EQ(ok("GET", "/api/items/" + id + "/image"),
              json({{"data_url", "data:image/jpeg;base64," + encode_base64("picture")}}));

    // A link in the folder that leads outside it is neither served nor followed by a removal.
    const fs::path outside = fs::path(harness.paths().data) / "outside.png";
    { std::ofstream(outside) << "secret"; }
    // The link's name follows the pattern of a stored picture, so its name alone does not give it
    // away; only where it leads does.
    const fs::path link = folder / ("product_" + id + "_1.png");
    fs::create_symlink(outside, link);
    sql("UPDATE items SET image_path = '" + link.string() + "' WHERE id = " + id);
    EXPECT_EQ(ok("GET", "/api/items/" + id + "/image"), nullptr);
    EXPECT_EQ(ok("POST", "/api/items/" + id + "/image", R"({"image_data_url":""})"),
              json({{"imagePath", nullptr}, {"success", true}}));
    EXPECT_EQ(read_file_bytes(outside), "secret");
    EXPECT_EQ(value("SELECT image_path FROM items WHERE id = " + id), "null");
}

TEST_F(ItemImageRoutes, OfSavesAtOnceTheOneRecordedLastKeepsTheOnlyFile) {
    for (int round = 0; round < 10; ++round) {
        // The async policy gives each save its own thread, so the two can overlap; ten rounds give
        // different interleavings a chance.
        auto one = std::async(std::launch::async, [&] { return save("first"); });
        auto two = std::async(std::launch::async, [&] { return save("second"); });
        one.get();
        two.get();
        // Listed only after both saves have ended. One file means that the losing save's picture
        // and the previous round's are both gone.
        const std::vector<fs::path> left = files();
        ASSERT_EQ(left.size(), 1u) << round;
        EXPECT_EQ(value("SELECT image_path FROM items WHERE id = " + id),
                  "t:product_images/" + left[0].filename().string());
    }
}

TEST_F(ItemImageRoutes, APictureOfThreeMegabytesIsTakenFromAPeer) {
    // In base64 these 3,000,000 bytes become 4,000,000 characters, about twice the body that the
    // update route refuses below.
    const std::string picture(3 * 1000 * 1000, '\x7f');
    const json saved = json::parse(save(picture));
    ASSERT_EQ(saved["success"], true) << saved;
    EXPECT_EQ(read_file_bytes(harness.paths().app_data / saved["imagePath"].get<std::string>()),
              picture);
    // With its two quotes the body is 2 bytes over 2 MiB.
    const std::string too_large(2 * 1024 * 1024, 'a');
    EXPECT_EQ(request("PUT", "/api/items/" + id, "\"" + too_large + "\"").status, 413);
}

}  // namespace
}  // namespace tillora::testing
