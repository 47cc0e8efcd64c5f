// makers.h - the makers of every generated data file, chosen by table row and member.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "tools/make_data/canvas.h"

// A generated picture and, for a BMP, the depth it is written with (8: blue colour key).
struct picture_t {
    canvas_t canvas;
    int bmpBits = 32;
};

// Pictures of the menus: buttons, splash, backdrop, map thumbnails.
picture_t makeButtonPicture(const std::string& name);
picture_t makeSplash();
picture_t makeBackground();
picture_t makeMapThumbnail(const std::string& mapName, const std::string& bspBytes);
picture_t makeUnknownThumbnail();

// Pictures of the game's overlay: icons, strip, grades, crosshairs, scopes, scoreboard.
picture_t makeHudIcon(const std::string& name);
picture_t makeHudStrip();
picture_t makeGradeIcon(int grade);
picture_t makeCrosshairSheet();
picture_t makeScope(bool highZoom);
picture_t makeScoreboardBackdrop();

// Pictures of the world: particle textures, sky faces, the vehicle texture.
picture_t makeParticleTexture(const std::string& name);
picture_t makeSkyFace(const std::string& skyName, const std::string& suffix);
picture_t makeVehicleTexture();

// Sounds: a short mono sample for each name, at the rate returned.
constexpr int SOUND_RATE = 22050;
std::vector<int16_t> makeSound(const std::string& fileName);  // a file of data/sound
std::vector<int16_t> makeWeaponSound(int weaponIndex);        // a weapon's firing sound

// Music: an MP3 track; throws std::runtime_error when the encoder fails.
std::string makeMusicTrack(const std::string& track);

// Small deterministic helpers shared by the makers.
uint32_t nameHash(const std::string& s);  // FNV-1a
struct toolRandom_t {
    uint32_t state;
    explicit toolRandom_t(uint32_t seed) : state(seed ? seed : 1u) {}
    uint32_t next() {  // xorshift32
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float unit() { return (next() >> 8) / 16777216.0f; }  // 0 <= x < 1
};
