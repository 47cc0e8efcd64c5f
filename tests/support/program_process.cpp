// program_process.cpp - starting the program for process tests, its data tree of links, and pixel reads.
#include "program_process.h"

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/clock.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

// Runs the program under test as a child process and watches it from outside, by its wait status,
// by xdotool's window search and by pixels read over X11. A test first builds the data folder with
// linkDataTree, then starts a program_t in that directory, and hands the window id from
// waitForWindow to the cursor wait and to the pixel and picture reads. The waits poll against a
// deadline and give up early once the program has ended, so a crash does not cost the whole
// timeout. runCommand returns standard output only, and an empty string when the shell cannot be
// started.
std::string runCommand(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

std::string xdotoolKey(int keycode) { return keycode == 9 ? "Escape" : std::to_string(keycode); }

program_t::program_t(const std::string& dir, const std::string& binary) {
    pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that ended abruptly
        // The directory changes before the exec, so a relative binary path is looked up from dir.
        // Both failures leave through _exit, 126 here and 127 for the exec, which keeps the child
        // from running the test's own exit handlers.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("BV_NO_MESSAGE_BOX", "1", 1);
        ::execl(binary.c_str(), "brennavolt", (char*)nullptr);
        ::_exit(127);
    }
}

program_t::~program_t() {
    // Once ended is set the child has been reaped and its pid may belong to another process, so it
    // gets no signal. Otherwise the wait after SIGKILL keeps a zombie from staying behind.
    if (pid > 0 && !ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

bool program_t::running() {
    if (ended) return false;
    int st = 0;
    // waitpid hands out a child's exit status once, so the result is kept in ended and status, and
    // later calls answer from there without asking the kernel.
    if (::waitpid(pid, &st, WNOHANG) == pid) {
        ended = true;
        status = st;
    }
    return !ended;
}

int program_t::stop(int sig) {
    ::kill(pid, sig);
    waitForExit(programDeadlineMs);
    // The raw wait status, to be read with WIFEXITED and the like: a plain exit(3) shows as 768,
    // death by SIGTERM as 15.
    return ended ? status : -1;
}

bool program_t::waitForExit(int timeoutMs) {
    const int64_t end = nowMs() + timeoutMs;
    while (running() && nowMs() < end) sleepMs(10);
    return !running();
}

std::string waitForWindow(program_t& p, int timeoutMs) {
    const int64_t end = nowMs() + timeoutMs;
    while (p.running() && nowMs() < end) {
        std::string id = runCommand("xdotool search --all --pid " + std::to_string(p.pid) +
                                    " --name '^BRENNAVOLT$' 2>/dev/null");
        if (!id.empty()) return id.substr(0, id.find('\n'));
        sleepMs(50);
    }
    return {};
}

bool waitForCursorAt(program_t& p, const std::string& windowId, int x, int y, screenPixel_t& seen, int timeoutMs) {
    const std::string move =
        "xdotool mousemove --window " + windowId + " " + std::to_string(x) + " " + std::to_string(y);
    const int64_t end = nowMs() + timeoutMs;
    int64_t nextMove = 0;
    while (p.running() && nowMs() < end) {
        // Again now and then: a window that has just been mapped may miss the first motion.
        if (nowMs() >= nextMove) {
            runCommand(move);
            nextMove = nowMs() + 1000;
        }
        // Inside the triangle below and right of the pointer (window rows go down).
        if (readWindowPixel(windowId, x + 6, y + 9, seen) && seen.r > 200 && seen.g < 40 && seen.b < 40) return true;
        sleepMs(50);
    }
    return false;
}

namespace {
// A folder that cannot be opened gives an empty list, which linkFolder treats like an empty
// folder. Names come in whatever order readdir yields.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    return names;
}

// Links source/<name> into target for every entry, descending where `without` lies below.
bool linkFolder(const std::string& source, const std::string& target, const std::string& prefix,
                const std::vector<std::string>& without) {
    if (::mkdir(target.c_str(), 0755) != 0) return false;
    for (const std::string& n : entriesOf(source)) {
        const std::string rel = prefix + n;
        bool left = rel == "config.ini", below = false;
        for (const std::string& w : without) {
            left = left || w == rel;
            // The added slash makes rel match whole folder names: for w "polices/arialbd.ttf", rel
            // "polices" compares eight characters with "polices/" and matches, while "pol"
            // compares "poli" with "pol/" and does not.
            below = below || w.compare(0, rel.size() + 1, rel + "/") == 0;
        }
        if (left) continue;
        // A real folder is made only where something below it is left out; elsewhere one link
        // covers the whole folder.
        if (below) {
            if (!linkFolder(source + "/" + n, target + "/" + n, rel + "/", without)) return false;
            continue;
        }
        // The link stores the source path as given, and a relative one would be resolved from the
        // link's own folder, so repoData should be absolute.
        if (::symlink((source + "/" + n).c_str(), (target + "/" + n).c_str()) != 0) return false;
    }
    return true;
}
}  // namespace

bool linkDataTree(const std::string& dir, const std::string& repoData, const std::vector<std::string>& without) {
    return linkFolder(repoData, dir + "/data", "", without);
}

namespace {
// The few X library entry points the pixel read needs.
struct xLibrary_t {
    void* handle = nullptr;
    void* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(void*) = nullptr;
    void* (*getImage)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    unsigned long (*getPixel)(void*, int, int) = nullptr;
    int (*destroyImage)(void*) = nullptr;
    using errorHandler_t = int (*)(void*, void*);
    errorHandler_t (*setErrorHandler)(errorHandler_t) = nullptr;
    // A window not yet viewable refuses the read; the default handler would end the test.
    static int ignoreError(void*, void*) { return 0; }
    xLibrary_t() {
        handle = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        openDisplay = reinterpret_cast<decltype(openDisplay)>(::dlsym(handle, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype(closeDisplay)>(::dlsym(handle, "XCloseDisplay"));
        getImage = reinterpret_cast<decltype(getImage)>(::dlsym(handle, "XGetImage"));
        getPixel = reinterpret_cast<decltype(getPixel)>(::dlsym(handle, "XGetPixel"));
        destroyImage = reinterpret_cast<decltype(destroyImage)>(::dlsym(handle, "XDestroyImage"));
        setErrorHandler = reinterpret_cast<decltype(setErrorHandler)>(::dlsym(handle, "XSetErrorHandler"));
        if (setErrorHandler) setErrorHandler(&ignoreError);
    }
    bool ok() const { return openDisplay && closeDisplay && getImage && getPixel && destroyImage && setErrorHandler; }
};
}  // namespace

bool readWindowPixel(const std::string& windowId, int x, int y, screenPixel_t& out) {
    static xLibrary_t x11;
    if (!x11.ok()) return false;
    // A null name means the DISPLAY variable, read at each call, so a display set up after the
    // first read is still found.
    void* display = x11.openDisplay(nullptr);
    if (!display) return false;
    const unsigned long window = std::strtoul(windowId.c_str(), nullptr, 10);
    constexpr unsigned long ALL_PLANES = ~0ul;
    constexpr int Z_PIXMAP = 2;
    void* image = x11.getImage(display, window, x, y, 1, 1, ALL_PLANES, Z_PIXMAP);
    bool ok = false;
    if (image) {
        // XGetPixel and XDestroyImage are macros over the image's own functions in the header;
        // the library exports them as functions too.
        const unsigned long p = x11.getPixel(image, 0, 0);
        // Holds for visuals with red in the top byte of 24 bits: 0xFF2010 gives 255, 32, 16.
        out.r = int((p >> 16) & 255);
        out.g = int((p >> 8) & 255);
        out.b = int(p & 255);
        x11.destroyImage(image);
        ok = true;
    }
    x11.closeDisplay(display);
    return ok;
}

bool readWindowPicture(const std::string& windowId, int width, int height, std::vector<uint32_t>& out) {
    static xLibrary_t x11;
    out.clear();
    if (!x11.ok() || width <= 0 || height <= 0) return false;
    void* display = x11.openDisplay(nullptr);
    if (!display) return false;
    const unsigned long window = std::strtoul(windowId.c_str(), nullptr, 10);
    void* image = x11.getImage(display, window, 0, 0, unsigned(width), unsigned(height), ~0ul, 2);
    if (image) {
        out.reserve(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) out.push_back(uint32_t(x11.getPixel(image, x, y)) & 0xFFFFFFu);
        x11.destroyImage(image);
    }
    x11.closeDisplay(display);
    return !out.empty();
}

bool saveWindowPicture(const std::string& windowId, int width, int height, const std::string& path) {
    std::vector<uint32_t> pixels;
    if (!readWindowPicture(windowId, width, height, pixels)) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    for (int y = 0; y < height; ++y) {
        // Rows are found by pitch, since SDL may pad them: a width of 3 needs 9 bytes but can take
        // 12.
        auto* row = static_cast<unsigned char*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            row[3 * x] = (p >> 16) & 255, row[3 * x + 1] = (p >> 8) & 255, row[3 * x + 2] = p & 255;
        }
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}
