// gl_test_context.h - a hidden SDL window with a current OpenGL context for GL tests under Xvfb.
#pragma once

#include <string>

struct rgba_t {
    unsigned char r, g, b, a;
};

class glTestContext {
public:
    // Opens a window of the given size with a compatibility (fixed-function) context.
    glTestContext(int width = 640, int height = 480);
    ~glTestContext();
    glTestContext(const glTestContext&) = delete;
    glTestContext& operator=(const glTestContext&) = delete;

    bool ok() const { return window != nullptr && context != nullptr; }
    const std::string& error() const { return failure; }
    int width() const { return w; }
    int height() const { return h; }
    void swap();
    // Reads one pixel of the back buffer, (0, 0) at the bottom-left as OpenGL counts.
    rgba_t pixel(int x, int y) const;

private:
    void* window = nullptr;
    void* context = nullptr;
    int w, h;
    std::string failure;
};

// Skips the calling test when no display or GL context can be had.
#define REQUIRE_GL(ctx)                                                      \
    do {                                                                     \
        if (!(ctx).ok()) GTEST_SKIP() << "no GL context: " << (ctx).error(); \
    } while (0)

// A fresh temporary directory, removed with the object.
class tempDir {
public:
    tempDir();
    ~tempDir();
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

// Writes bytes to a file; returns false on failure.
bool writeBytes(const std::string& path, const std::string& bytes);
