// make_file.cpp - makes one data file of the table: picture, sound, music or font copy.
#include "tools/make_data/make_file.h"

#include <cstdio>
#include <stdexcept>

#include "core/exceptions.h"
#include "platform/paths.h"
#include "tools/make_data/file_writers.h"

namespace {

// Turns one reference into the data table into a finished file. makeDataFile sorts the row by
// kind: pictures go through makePicture and writePicture, fonts are copied from a file on this
// machine, and sounds and music are generated as bytes. makePicture only builds the picture, while
// writePicture checks its size and picks the encoder from the reference's format. The helpers
// throw when a row does not fit, and makeDataFile turns that into false and a reason; a direct
// caller of makePicture gets the exception itself.
std::string suffixOf(const std::string& member) { return member.size() >= 2 ? member.substr(member.size() - 2) : ""; }

// The position found here selects the recipe in makeWeaponSound, so the order of weaponFileNames
// decides how a weapon sounds. A name not in the table gives -1.
int weaponIndex(const std::string& name) {
    for (int i = 0; i < DATA_WEAPON_COUNT; ++i)
        if (name == weaponFileNames[i]) return i;
    return -1;
}

}  // namespace

// Keep these cases in step with makePicture. A row listed only here ends in its "not a picture"
// exception, and a row listed only there is never sent to it by makeDataFile.
bool isPictureRow(dataFileId_t id) {
    switch (id) {
    case DATA_SPLASH: case DATA_VEHICLE_TEXTURE: case DATA_BACKGROUND: case DATA_BUTTON_PICTURE:
    case DATA_MAP_THUMBNAIL: case DATA_UNKNOWN_THUMBNAIL: case DATA_PARTICLE_TEXTURE: case DATA_HUD_ICON:
    case DATA_HUD_STRIP: case DATA_GRADE_ICON: case DATA_CROSSHAIR_SHEET: case DATA_SCOPE_RIFLE:
    case DATA_SCOPE_SNIPER: case DATA_SCOREBOARD_BACKDROP: case DATA_SKY_FACE:
        return true;
    default:
        return false;
    }
}

picture_t makePicture(const dataFileRef_t& ref, const std::string& dataDir) {
    const std::string& m = ref.member;
    switch (ref.row->id) {
    case DATA_SPLASH: return makeSplash();
    case DATA_VEHICLE_TEXTURE: return makeVehicleTexture();
    case DATA_BACKGROUND: return makeBackground();
    case DATA_BUTTON_PICTURE: return makeButtonPicture(m);
    case DATA_MAP_THUMBNAIL: {
        std::string bsp;
        // The thumbnail is made from the map itself, so the map's file must already be under
        // dataDir.
        if (!readWholeFile(underDataDir(dataDir, dataPath(DATA_MAP_BSP, m)), bsp))
            throw basic_exception(("cannot read the map " + m).c_str());
        return makeMapThumbnail(m, bsp);
    }
    case DATA_UNKNOWN_THUMBNAIL: return makeUnknownThumbnail();
    case DATA_PARTICLE_TEXTURE: return makeParticleTexture(m);
    case DATA_HUD_ICON: return makeHudIcon(m);
    case DATA_HUD_STRIP: return makeHudStrip();
    // The member must start with a number; otherwise std::stoi throws, and makeDataFile reports
    // that as its error.
    case DATA_GRADE_ICON: return makeGradeIcon(std::stoi(m));
    case DATA_CROSSHAIR_SHEET: return makeCrosshairSheet();
    case DATA_SCOPE_RIFLE: return makeScope(false);
    case DATA_SCOPE_SNIPER: return makeScope(true);
    case DATA_SCOREBOARD_BACKDROP: return makeScoreboardBackdrop();
    // The last two characters name the face and the rest names the sky: "duskup" gives "dusk" and
    // "up".
    case DATA_SKY_FACE: return makeSkyFace(m.substr(0, m.size() - 2), suffixOf(m));
    default: throw basic_exception(("not a picture: " + ref.path).c_str());
    }
}

namespace {

bool writePicture(const dataFileRef_t& ref, const picture_t& pic, const std::string& target) {
    const dataFile_t& row = *ref.row;
    // A width or height of 0 in the row accepts whatever size was made. The check comes before the
    // writers, so a wrong size leaves the target untouched.
    if ((row.width && pic.canvas.width != row.width) || (row.height && pic.canvas.height != row.height))
        throw basic_exception(("wrong picture size made for " + ref.path).c_str());
    switch (ref.format) {
    case FORMAT_PNG_RGBA: return writePng(target, pic.canvas);
    case FORMAT_BMP_RGB: return writeDataFile(target, bmpBytes(pic.canvas, 24));
    // Only a bmpBits of exactly 8 selects the 8-bit form; any other value writes 32 bits.
    case FORMAT_BMP_RGBA: return writeDataFile(target, bmpBytes(pic.canvas, pic.bmpBits == 8 ? 8 : 32));
    case FORMAT_TGA: return writeDataFile(target, tgaBytes(pic.canvas, 32));
    case FORMAT_TGA_RGB: return writeDataFile(target, tgaBytes(pic.canvas, 24));
    default: throw basic_exception(("no picture writer for " + ref.path).c_str());
    }
}

// nullptr means the row is not a font, which lets makeDataFile go on to the sounds and music.
const char* fontSource(dataFileId_t id) {
    switch (id) {
    case DATA_FONT_A: return toolFontFile(FONT_SANS_BOLD);
    case DATA_FONT_B: return toolFontFile(FONT_DEJAVU_BOLD);
    case DATA_FONT_C: return toolFontFile(FONT_MONO_BOLD);
    default: return nullptr;
    }
}

}  // namespace

bool makeDataFile(const dataFileRef_t& ref, const std::string& dataDir, const std::string& target,
                  std::string& error) {
    try {
        const dataFileId_t id = ref.row->id;
        if (isPictureRow(id)) {
            if (writePicture(ref, makePicture(ref, dataDir), target)) return true;
            error = "cannot write the file";
            return false;
        }
        if (const char* font = fontSource(id)) {
            std::string bytes;
            if (!readWholeFile(font, bytes)) {
                error = std::string("cannot read ") + font + " (is its font package installed?)";
                return false;
            }
            if (writeDataFile(target, bytes)) return true;
            error = "cannot write the file";
            return false;
        }
        // The bytes are complete before writeDataFile runs, so a maker that throws leaves the
        // target as it was.
        std::string bytes;
        switch (id) {
        case DATA_ERROR_SOUND: bytes = wavBytes(makeSound("error.wav"), SOUND_RATE); break;
        case DATA_SOUND: bytes = wavBytes(makeSound(ref.member), SOUND_RATE); break;
        case DATA_WEAPON_SOUND: bytes = wavBytes(makeWeaponSound(weaponIndex(ref.member)), SOUND_RATE); break;
        case DATA_MUSIC: bytes = makeMusicTrack(ref.member); break;
        default:
            error = "no maker for this file";
            return false;
        }
        if (writeDataFile(target, bytes)) return true;
        error = "cannot write the file";
        return false;
    } catch (const basic_exception& e) {
        error = e.what();
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}
