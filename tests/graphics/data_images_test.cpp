// data_images_test.cpp - every picture of the data tree reads, and the widgets' pictures carry alpha.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "graphics/bouton.h"
#include "graphics/draw2d.h"
#include "graphics/image.h"

namespace {

// The extension may stand anywhere in the path and must be in lower case.
bool isPicture(const std::string& p) {
    return p.find(".bmp") != std::string::npos || p.find(".png") != std::string::npos ||
           p.find(".tga") != std::string::npos;
}

TEST(dataImages, everyPictureOfTheDataTreeReads) {
    // The directory iterator throws on a root that does not exist, so a missing tree has to skip
    // the test before the loop.
    if (!std::filesystem::exists("data/img/btn")) GTEST_SKIP() << "data tree not made (make_data data)";
    int read = 0;
    for (const char* root : {"data/img", "data/map"})
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            const std::string p = e.path().string();
            if (!e.is_regular_file() || !isPicture(p)) continue;
            SCOPED_TRACE(p);
            image_t img;
            ASSERT_TRUE(loadImageFile(p.c_str(), img));
            EXPECT_GT(img.width, 0);
            if (p.find("/btn/") != std::string::npos) EXPECT_EQ(img.bits, 32);  // buttons are RGBA
            img.release();
            ++read;
        }
    // Without this, folders holding no pictures at all would pass.
    EXPECT_GT(read, 0);
}

}  // namespace

namespace {

TEST(dataImages, mapThumbnailFallsBackToTheUnknownMapAndAddsTwentyToItsHeight) {
    if (!std::filesystem::exists("data/map/unknown.bmp")) GTEST_SKIP() << "data tree not made (make_data data)";
    image_t unknown;
    ASSERT_TRUE(loadImageFile("data/map/unknown.bmp", unknown));
    drawRecorder_t rec;
    // The recorder goes in before the widget loads its picture, and comes out before it is
    // destroyed at the end of the test.
    setDrawRecorder(&rec);
    bouton picture;
    // An empty name succeeds with the unknown map's picture, but the widget keeps the name it was
    // asked for and not the fallback's.
    EXPECT_TRUE(picture.loadMapThumbnail(""));
    EXPECT_EQ(picture.imageWidth, unknown.width);
    EXPECT_EQ(picture.imageHeight, unknown.height + 20);
    EXPECT_STREQ(picture.imageName, "");
    testing::internal::CaptureStderr();
    // A name that is given but has no file is a failure, unlike the empty name. The widget still
    // takes the name and ends up with a texture, so drawing code has one to use. The captured
    // message is dropped.
    EXPECT_FALSE(picture.loadMapThumbnail("no_such_map.bmp"));
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(picture.imageName, "no_such_map.bmp");
    EXPECT_NE(picture.texture, nullptr);  // an empty picture
    setDrawRecorder(nullptr);
    unknown.release();
}

}  // namespace
