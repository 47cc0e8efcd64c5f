// recorder_fixture.h - runs widget code against the draw recorder, with a font built off the GPU.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "font_files.h"
#include "graphics/draw2d.h"
#include "graphics/font.h"
#include "graphics/image.h"

class recorderTest : public testing::Test {
protected:
    drawRecorder_t rec;
    std::unique_ptr<font_t> font;
    void SetUp() override {
        setDrawRecorder(&rec);
        testing::internal::CaptureStderr();  // missing widget pictures are reported there
        font = std::make_unique<font_t>(fontFile("arialbd.ttf").c_str());
    }
    void TearDown() override {
        testing::internal::GetCapturedStderr();
        setDrawRecorder(nullptr);
    }
};

// Turns a button into a picture button of the given image size without loading a file.
template <class B>
void givePicture(B& b, int w, int h) {
    delete b.texture;
    b.texture = new glTexture_t;
    b.imageWidth = w;
    b.imageHeight = h;
}
