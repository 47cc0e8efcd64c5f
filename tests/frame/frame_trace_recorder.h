// frame_trace_recorder.h - collects the frame's step trace while a test runs.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/frame_trace.h"

class frameTraceRecorder {
public:
    frameTraceRecorder() {
        steps().clear();
        setFrameTraceHook(&record);
    }
    ~frameTraceRecorder() { setFrameTraceHook(nullptr); }
    frameTraceRecorder(const frameTraceRecorder&) = delete;
    frameTraceRecorder& operator=(const frameTraceRecorder&) = delete;

    // The back buffer as it was just before the latest swap (or splash), RGBA rows bottom-up.
    static std::vector<unsigned char>& picture() {
        static std::vector<unsigned char> pixels;
        return pixels;
    }
    static int& pictureWidth() {
        static int w = 0;
        return w;
    }
    // One pixel of that picture, (0, 0) at the bottom-left; {-1, -1, -1} when none was taken.
    struct rgb_t {
        int r, g, b;
    };
    static rgb_t pixel(int x, int y) {
        const size_t at = (size_t(y) * size_t(pictureWidth()) + size_t(x)) * 4;
        if (x < 0 || y < 0 || x >= pictureWidth() || at + 3 >= picture().size()) return {-1, -1, -1};
        return {picture()[at], picture()[at + 1], picture()[at + 2]};
    }

    static std::vector<std::string>& steps() {
        static std::vector<std::string> list;
        return list;
    }
    void clear() { steps().clear(); }
    int count(const std::string& step) const { return int(std::count(steps().begin(), steps().end(), step)); }

private:
    static void record(const char* step) {
        steps().emplace_back(step);
        if (steps().back() == "swapBuffers" || steps().back() == "splash") {
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            pictureWidth() = viewport[2];
            picture().assign(size_t(viewport[2]) * size_t(viewport[3]) * 4, 0);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, picture().data());
        }
    }
};
