// private_display.h - an X server of the test's own, so that keyboard focus and the pointer are not shared.
#pragma once

#include <string>
#include <sys/types.h>

// Starts Xvfb on a free display (1280 x 1024 x 24) and points DISPLAY at it while the
// object lives; tests that send input through X run there, apart from the tests that
// ctest runs at the same time.
class privateDisplay {
public:
    privateDisplay();
    ~privateDisplay();
    privateDisplay(const privateDisplay&) = delete;
    privateDisplay& operator=(const privateDisplay&) = delete;
    bool ok() const { return !display.empty(); }
    const std::string& name() const { return display; }

private:
    void start();
    pid_t server = -1;
    std::string display;
    std::string previous;
    bool hadPrevious = false;
};
