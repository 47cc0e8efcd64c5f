// config.h - config_t: the player's settings, read from and saved to data/config.ini.
#pragma once

#include <string>

constexpr int CONFIG_KEY_COUNT = 100;
constexpr int CONFIG_WEAPON_CATEGORIES = 7;
constexpr int CONFIG_SAVED_KEYS = 35;  // bindings written back; the rest stay 0
extern const int defaultKeyBindings[CONFIG_SAVED_KEYS];

struct config_t {
    int width = 640;
    int height = 480;
    int colorBits = 16;
    int fps = 60;
    int displayFrequency = 0;
    int gamma = 5;
    int crosshairCell = 10;
    int crosshairSize = 0;
    int volume = 0;
    int soundOption = 0;
    int weaponLevels[CONFIG_WEAPON_CATEGORIES] = {3, 3, 3, 3, 3, 3, 3};
    int outfitGign = 0;
    int outfitTerro = 0;
    char chatHost[100] = {};
    char webHost[100] = {};
    int mouseSensitivity = 120;
    bool displayOption = false;
    bool fullscreen = false;
    bool debug = false;
    bool smoothZoom = false;
    bool zoomToggle = true;
    int keys[CONFIG_KEY_COUNT] = {};
    bool musicOn = true;
    int chatPort = 3159;

    // Defaults, then data/config.ini when it can be read.
    config_t();
    // Defaults, then the given file (tests).
    explicit config_t(const char* path);
    void setDefaults();
    void readFile(const char* path);
    void readText(const char* text, unsigned long length);
    // Brings every value that indexes, divides or sizes something into its usable range.
    void clampToUsable();
    void save() const;                 // data/config.ini; a failed write is ignored
    bool saveTo(const char* path) const;
    std::string savedText() const;     // the file's text as save writes it
};

// Read before the window exists; gives the window's size and the texture upload depth.
extern config_t globalConfig;
