// image_file.cpp - loadImageFile: picks the reader by the path and reads the file's bytes.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/diagnostics.h"
#include "graphics/image.h"
#include "graphics/image_decode.h"
#include "platform/paths.h"

namespace {
// No picture the program reads comes near this; anything larger is not read into memory.
constexpr uintmax_t IMAGE_FILE_MAX_BYTES = 300u * 1024u * 1024u;

// The path is logged as the caller gave it, and the image is emptied, so callers can return this
// result directly.
bool refuse(const char* path, const char* why, image_t& out) {
    out.release();
    diagnostic("image \"%s\" not read: %s\n", path, why);
    return false;
}
}  // namespace

bool loadImageFile(const char* path, image_t& out) {
    // Emptying first means even the silent null-path return leaves no old picture behind.
    out.release();
    if (!path) return false;
    const std::string resolved = resolvePath(path);
    if (resolved.empty()) return refuse(path, "file not found", out);
    std::error_code ec;
    // The error_code form reports failure without throwing, and the size is known before any bytes
    // are read.
    const uintmax_t length = std::filesystem::file_size(resolved, ec);
    if (ec) return refuse(path, "file does not open", out);
    if (length > IMAGE_FILE_MAX_BYTES) return refuse(path, "file larger than 300 MB", out);
    std::string bytes;
    if (!readWholeFile(resolved, bytes)) return refuse(path, "file does not open", out);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const char* error = "unreadable";
    bool ok;
    // The test is case-sensitive and matches anywhere in the path, TGA first: "a.bmp.png" goes to
    // the BMP decoder, "a.BMP" to SDL_image.
    if (std::strstr(path, ".tga"))
        ok = decodeTgaImage(data, bytes.size(), out, &error);
    else if (std::strstr(path, ".bmp"))
        ok = decodeBmpImage(data, bytes.size(), out, &error);
    else
        ok = decodeSdlImage(data, bytes.size(), out, &error);
    return ok ? true : refuse(path, error, out);
}

// Deleting null is harmless, so an empty image can be released repeatedly.
void image_t::release() {
    delete[] pixels;
    *this = image_t{};
}
