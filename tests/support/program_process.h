// program_process.h - the brennavolt program started in a directory of its own, found by its window.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// Runs a shell command and returns what it printed.
std::string runCommand(const std::string& command);

// The xdotool word that sends X keycode `keycode`. xdotool reads its argument as a key name first, and
// "8" and "9" name the digit keys: keycode 9, Escape in the evdev keymaps Xvfb loads, goes by its name.
std::string xdotoolKey(int keycode);

// The program built beside the tests.
#ifdef BV_BINARY_DIR
inline std::string programPath() { return std::string(BV_BINARY_DIR) + "/brennavolt"; }
#endif

// The program at binary started in dir (BV_NO_MESSAGE_BOX set: a box would wait for a click);
// killed if the test leaves it running.
class program_t {
public:
    program_t(const std::string& dir, const std::string& binary);
    ~program_t();
    program_t(const program_t&) = delete;
    program_t& operator=(const program_t&) = delete;
    bool running();
    // Sends the signal and waits for the exit (a minute at most); the wait status, or -1.
    int stop(int sig);
    // Waits up to timeoutMs for the program to end on its own; true when it did.
    bool waitForExit(int timeoutMs);
    pid_t pid = -1;
    bool ended = false;
    int status = 0;
};

// How long a process test waits for the program to do something: start-up in a sanitizer build
// on a machine other builds keep busy takes many seconds, and a test never fails for being slow.
constexpr int programDeadlineMs = 60000;

// The id of the program's "BRENNAVOLT" window, waiting while the program runs; "" when none came.
std::string waitForWindow(program_t& p, int timeoutMs = programDeadlineMs);

// Makes dir/data a tree of links to the repository's data entries, leaving out the paths in
// `without` (under data/, such as "model" or "polices/arialbd.ttf": a left-out file's folder is
// made of links to its other files). data/config.ini is never linked.
bool linkDataTree(const std::string& dir, const std::string& repoData, const std::vector<std::string>& without = {});

// One pixel of an X window, in window coordinates from its top-left corner (XGetImage through
// the X library loaded at run time). False when it cannot be read.
struct screenPixel_t {
    int r = 0, g = 0, b = 0;
};
bool readWindowPixel(const std::string& windowId, int x, int y, screenPixel_t& out);

// Moves the pointer to (x, y) of the window (again now and then) and waits until the program has drawn a frame with its
// red cursor there (the pixel just below and right of the tip turns red): proof that the frames run
// and that the input sent before the move was handled. seen: the last pixel read.
bool waitForCursorAt(program_t& p, const std::string& windowId, int x, int y, screenPixel_t& seen,
                     int timeoutMs = programDeadlineMs);
// The window's top-left width x height pixels, row by row from the top, as 0xRRGGBB.
bool readWindowPicture(const std::string& windowId, int width, int height, std::vector<uint32_t>& out);
// The window's top-left width x height pixels saved as a PNG picture (test artefacts).
bool saveWindowPicture(const std::string& windowId, int width, int height, const std::string& path);
