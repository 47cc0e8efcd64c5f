// data_images_test.cpp - every picture of the data tree reads, and the widgets' pictures carry alpha.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "graphics/image.h"

namespace {

bool isPicture(const std::string& p) {
    return p.find(".bmp") != std::string::npos || p.find(".png") != std::string::npos ||
           p.find(".tga") != std::string::npos;
}

TEST(dataImages, everyPictureOfTheDataTreeReads) {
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
    EXPECT_GT(read, 0);
}

}  // namespace
