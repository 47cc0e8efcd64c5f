// config.cpp - config_t defaults (reading and saving: config_file.cpp).
#include "core/config.h"

#include <cstring>

// Gives a config_t its defaults and then lets a file replace them, in that order in both
// constructors, so a setting the file leaves alone keeps its default. This global is built during
// static initialisation, so its file is read before main starts.
config_t globalConfig;

const int defaultKeyBindings[CONFIG_SAVED_KEYS] = {90, 83, 68, 81, 32, 17, 1,  34, 35, 36, 33, 45, 46, 75, 2,  79, 16, 114,
                             115, 113, 112, 122, 82, 49, 50, 51, 52, 53, 54, 55, 13, 9, 84, 48, 117};

config_t::config_t() {
    setDefaults();
    readFile("data/config.ini");
}

config_t::config_t(const char* path) {
    setDefaults();
    readFile(path);
}

void config_t::setDefaults() {
    width = 640; height = 480; colorBits = 16; fps = 60; displayFrequency = 0;
    gamma = 5; crosshairCell = 10; crosshairSize = 0; volume = 0; soundOption = 0;
    for (int& w : weaponLevels) w = 3;
    outfitGign = outfitTerro = 0;
    std::strcpy(chatHost, "chat.brennavolt.local");
    std::strcpy(webHost, "www.brennavolt.local");
    mouseSensitivity = 120;
    displayOption = fullscreen = debug = smoothZoom = false;
    zoomToggle = true;
    // Clears all 100 bindings first, so that those past the 35 defaults return to 0 on a repeated
    // call too.
    std::memset(keys, 0, sizeof keys);
    std::memcpy(keys, defaultKeyBindings, sizeof defaultKeyBindings);
    musicOn = true;
    chatPort = 3159;
}

