// data_files.h - the table of every file the program opens under data/, with each file's format.
//
// How loaders use it:
//   dataPath(DATA_SPLASH)                        "data/img/splash.png"
//   dataPath(DATA_BUTTON_PICTURE, "jouer.png")   "data/img/btn/jouer.png"
//   dataPath(DATA_GRADE_ICON, 3)                 "data/img/grades/3.png"
//   dataPath(DATA_MAP_BSP, mapName)              "data/map/<map>.bsp"
//   skyFacePath("dusk", 0)                       "data/img/skies/duskft.tga"
//   soundSlotPath(20)                            "data/sound/dk_FACE01.wav" ("" for an empty slot)
// A row is one file, or a family of files whose path holds one "%s" or "%d". A family's member
// is a plain name: for the rows marked DATA_OUTSIDE_NAME (maps, skies, tracks: names that may
// come from a downloaded map or the web service) dataPath returns "" for a name that is empty,
// holds '/', '\\', ".." or a control byte, or is longer than 64 characters, so that no such name leaves data/.
//
// The tests walk listDataFiles() over the repository's data/ and check every file against its
// row; tools/make_data writes every file of that list that is not committed. A new file the
// program opens gets a row here (and, when it is generated, a maker in tools/make_data).
#pragma once

#include <string>
#include <vector>

enum dataFileId_t {
    DATA_CONFIG,              // data/config.ini
    DATA_PLAYER_FILE,         // data/player.ini (written at login; not shipped)
    DATA_ERROR_SOUND,         // data/sound/error.wav, the fallback sample
    DATA_SPLASH,              // data/img/splash.png
    DATA_FONT_A,              // data/polices/arialbd.ttf
    DATA_FONT_B,              // data/polices/rexlia free.ttf
    DATA_FONT_C,              // data/polices/DejaVuSansMono-Bold.ttf (also the news ticker's)
    DATA_VEHICLE_TEXTURE,     // data/img/jeep1.bmp
    DATA_BACKGROUND,          // data/img/background.png, the menus' backdrop
    DATA_BUTTON_PICTURE,      // data/img/btn/%s (members: buttonPictureNames)
    DATA_MAP_BSP,             // data/map/%s.bsp
    DATA_MAP_WAD,             // data/map/%s.wad
    DATA_MAP_THUMBNAIL,       // data/map/%s.bmp
    DATA_UNKNOWN_THUMBNAIL,   // data/map/unknown.bmp
    DATA_FLAG_MODEL,          // data/model/flag.mdl
    DATA_BASE_MODEL,          // data/model/base.mdl
    DATA_OUTFIT_MODEL,        // data/model/tenues/%s (members: outfit files, outfit order)
    DATA_WEAPON_MODEL_EXT,    // data/weapons/ext/p_%s.mdl (members: weapon names)
    DATA_WEAPON_MODEL_INT,    // data/weapons/int/v_%s.mdl
    DATA_PARTICLE_TEXTURE,    // data/img/particles/%s (texture cache: TGA, power-of-two sides)
    DATA_SOUND,               // data/sound/%s (the sound slots' files)
    DATA_WEAPON_SOUND,        // data/weapons/sons/%s.wav (members: weapon names)
    DATA_MUSIC,               // data/mp3/%s.mp3 (members: the shipped tracks)
    DATA_HUD_ICON,            // data/img/hub/%s
    DATA_HUD_STRIP,           // data/img/hub/hud.png, 450 x 64
    DATA_GRADE_ICON,          // data/img/grades/%d.png, 1 to 10
    DATA_CROSSHAIR_SHEET,     // data/img/viseurs/lescroix.bmp, 4 x 4 cells
    DATA_SCOPE_RIFLE,         // data/img/viseurs/sniper_rifle.png, 1024 x 768
    DATA_SCOPE_SNIPER,        // data/img/viseurs/sniper.png, 1024 x 768
    DATA_SCOREBOARD_BACKDROP, // data/img/pings.bmp
    DATA_SKY_FACE,            // data/img/skies/%s.tga, member = sky name + face suffix
    DATA_FILE_COUNT
};

// How a file is written; the checks of the tests follow these words.
enum dataFormat_t {
    FORMAT_INI,          // text of bare values (configuration, player file)
    FORMAT_TTF,          // TrueType font
    FORMAT_MDL,          // studio model, "IDST" version 10
    FORMAT_BSP,          // map, version 30
    FORMAT_WAD,          // texture archive, "WAD3"
    FORMAT_WAV_MONO,     // RIFF WAVE, PCM, one channel
    FORMAT_MP3,          // MPEG audio layer III
    FORMAT_PNG_RGBA,     // PNG with an alpha channel (read through SDL_image)
    FORMAT_BMP_RGB,      // BMP, 24 bits, uncompressed, width a multiple of 4 (no row padding)
    FORMAT_BMP_RGBA,     // BMP, 8 bits with pure blue (0, 0, 255) as the transparent colour and a
                         // width that is a multiple of 4, or 32 bits; uncompressed, bottom-up
    FORMAT_PICTURE_RGBA, // by extension: ".png" FORMAT_PNG_RGBA, ".bmp" FORMAT_BMP_RGBA
    FORMAT_TGA,          // TGA, uncompressed (type 2, or 3 for 8-bit grey), 8/24/32 bits,
                         // bottom-left origin
    FORMAT_TGA_RGB,      // as FORMAT_TGA, 24 bits
};

// Row flags.
enum : unsigned {
    DATA_WRITTEN = 1u,        // written by the program at run time; not part of the shipped tree
    DATA_POWER_OF_TWO = 2u,   // width and height are powers of two from 1 to 1024
    DATA_OUTSIDE_NAME = 4u,   // members may come from outside (maps, skies, tracks)
    DATA_COMMITTED = 8u,      // kept in the repository; tools/make_data does not write it
};

struct dataFile_t {
    dataFileId_t id;
    const char* path;    // "data/..." with '/'; one "%s" or "%d" for a family
    dataFormat_t format;
    int width, height;   // required picture size; 0 = any
    unsigned flags;
    const char* use;     // who opens it, in a few words
};

// One concrete file of the tree: its row, its member ("" for a single file) and its path.
struct dataFileRef_t {
    const dataFile_t* row;
    std::string member;
    std::string path;
    dataFormat_t format;  // the row's format, FORMAT_PICTURE_RGBA resolved by extension
};

const dataFile_t& dataFile(dataFileId_t id);

// The path of a single file ("" for a family row), or of a family member (see above; a single
// file's row ignores the member); "" for a refused name.
std::string dataPath(dataFileId_t id);
std::string dataPath(dataFileId_t id, const std::string& member);
std::string dataPath(dataFileId_t id, int member);

// Sky faces in the order the sky loads them.
constexpr int SKY_FACE_COUNT = 6;
extern const char* const skyFaceSuffixes[SKY_FACE_COUNT];  // "ft", "bk", "lf", "rt", "up", "dn"
std::string skyFacePath(const std::string& skyName, int face);

// The file of a sound slot (0 to 99), "" for a slot that stays empty or is out of range.
std::string soundSlotPath(int slot);

// The folders the offline lists search ("*.wad" maps, "*.mp3" tracks).
constexpr const char* DATA_MAP_FOLDER = "data/map";
constexpr const char* DATA_MUSIC_FOLDER = "data/mp3";

// The fixed members of a family (buttons, outfits, weapons, particles, sounds, HUD icons, grades
// as "1".."10", shipped music); empty for the families that follow the tree (maps, skies).
const std::vector<std::string>& dataMembers(dataFileId_t id);

// The weapon names in weapon order (the stem of their model and sound files).
constexpr int DATA_WEAPON_COUNT = 28;
extern const char* const weaponFileNames[DATA_WEAPON_COUNT];

// What the tree holds that the table cannot know: its maps and the sky names they use.
struct dataTreeFacts_t {
    std::vector<std::string> maps;  // names of data/map/*.bsp, sorted
    std::vector<std::string> skies; // distinct sky names of those maps, sorted
};

// Scans <dataDir>/map (dataDir is "data" for the program). A map whose BSP cannot be read is
// still listed; its sky is left out and the reason goes to errors when given.
dataTreeFacts_t scanDataTree(const std::string& dataDir, std::vector<std::string>* errors = nullptr);

// Every file of the shipped tree for these facts, in table order (rows marked DATA_WRITTEN
// left out).
std::vector<dataFileRef_t> listDataFiles(const dataTreeFacts_t& facts);

// "data/img/x.png" under another root: "<dataDir>/img/x.png".
std::string underDataDir(const std::string& dataDir, const std::string& path);
