// data_files.cpp - the data-file table, family members, path building and the sound-slot files.
#include "core/data_files.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns a file id, plus a member name for the families, into a path under data/. The id is used
// directly as the index into this table, so the rows must stand in the order of dataFileId_t. The
// two dataPath lookups are the core: skyFacePath and soundSlotPath work out a member name and pass
// it through them. listDataFiles walks the same table, with dataMembers or the caller's facts
// supplying the names, to give the expected tree. The code handles text only; it opens no file and
// does not check that one exists.
const dataFile_t table[DATA_FILE_COUNT] = {
    {DATA_CONFIG, "data/config.ini", FORMAT_INI, 0, 0, DATA_COMMITTED, "configuration"},
    {DATA_PLAYER_FILE, "data/player.ini", FORMAT_INI, 0, 0, DATA_WRITTEN, "account id and password"},
    {DATA_ERROR_SOUND, "data/sound/error.wav", FORMAT_WAV_MONO, 0, 0, 0, "fallback sample"},
    {DATA_SPLASH, "data/img/splash.png", FORMAT_PNG_RGBA, 0, 0, 0, "splash screen"},
    {DATA_FONT_A, "data/polices/arialbd.ttf", FORMAT_TTF, 0, 0, 0, "font A"},
    {DATA_FONT_B, "data/polices/rexlia free.ttf", FORMAT_TTF, 0, 0, 0, "font B"},
    {DATA_FONT_C, "data/polices/DejaVuSansMono-Bold.ttf", FORMAT_TTF, 0, 0, 0, "font C, news ticker"},
    {DATA_VEHICLE_TEXTURE, "data/img/jeep1.bmp", FORMAT_BMP_RGBA, 0, 0, 0, "vehicle texture"},
    {DATA_BACKGROUND, "data/img/background.png", FORMAT_PNG_RGBA, 0, 0, 0, "menu backdrop"},
    {DATA_BUTTON_PICTURE, "data/img/btn/%s", FORMAT_PICTURE_RGBA, 0, 0, 0, "button pictures"},
    {DATA_MAP_BSP, "data/map/%s.bsp", FORMAT_BSP, 0, 0, DATA_OUTSIDE_NAME | DATA_COMMITTED, "maps"},
    {DATA_MAP_WAD, "data/map/%s.wad", FORMAT_WAD, 0, 0, DATA_OUTSIDE_NAME | DATA_COMMITTED,
     "map textures"},
    {DATA_MAP_THUMBNAIL, "data/map/%s.bmp", FORMAT_BMP_RGB, 0, 0, DATA_OUTSIDE_NAME, "map thumbnails"},
    {DATA_UNKNOWN_THUMBNAIL, "data/map/unknown.bmp", FORMAT_BMP_RGB, 0, 0, 0, "unknown-map picture"},
    {DATA_FLAG_MODEL, "data/model/flag.mdl", FORMAT_MDL, 0, 0, DATA_COMMITTED, "flags"},
    {DATA_BASE_MODEL, "data/model/base.mdl", FORMAT_MDL, 0, 0, DATA_COMMITTED, "bases"},
    {DATA_OUTFIT_MODEL, "data/model/tenues/%s", FORMAT_MDL, 0, 0, DATA_COMMITTED, "outfits"},
    {DATA_WEAPON_MODEL_EXT, "data/weapons/ext/p_%s.mdl", FORMAT_MDL, 0, 0, DATA_COMMITTED,
     "third-person weapons"},
    {DATA_WEAPON_MODEL_INT, "data/weapons/int/v_%s.mdl", FORMAT_MDL, 0, 0, DATA_COMMITTED,
     "first-person weapons"},
    {DATA_PARTICLE_TEXTURE, "data/img/particles/%s", FORMAT_TGA, 0, 0, DATA_POWER_OF_TWO,
     "particles, projectiles, decals"},
    {DATA_SOUND, "data/sound/%s", FORMAT_WAV_MONO, 0, 0, 0, "sound slots"},
    {DATA_WEAPON_SOUND, "data/weapons/sons/%s.wav", FORMAT_WAV_MONO, 0, 0, 0, "firing sounds"},
    {DATA_MUSIC, "data/mp3/%s.mp3", FORMAT_MP3, 0, 0, DATA_OUTSIDE_NAME, "music"},
    {DATA_HUD_ICON, "data/img/hub/%s", FORMAT_PICTURE_RGBA, 0, 0, 0, "head-up display icons"},
    {DATA_HUD_STRIP, "data/img/hub/hud.png", FORMAT_PNG_RGBA, 450, 64, 0, "head-up display strip"},
    {DATA_GRADE_ICON, "data/img/grades/%d.png", FORMAT_PNG_RGBA, 0, 0, 0, "grade badges"},
    {DATA_CROSSHAIR_SHEET, "data/img/viseurs/lescroix.bmp", FORMAT_BMP_RGBA, 0, 0, 0, "crosshairs"},
    {DATA_SCOPE_RIFLE, "data/img/viseurs/sniper_rifle.png", FORMAT_PNG_RGBA, 1024, 768, 0,
     "scope below zoom 14"},
    {DATA_SCOPE_SNIPER, "data/img/viseurs/sniper.png", FORMAT_PNG_RGBA, 1024, 768, 0,
     "scope from zoom 14"},
    {DATA_SCOREBOARD_BACKDROP, "data/img/pings.bmp", FORMAT_BMP_RGBA, 0, 0, 0, "scoreboard"},
    {DATA_SKY_FACE, "data/img/skies/%s.tga", FORMAT_TGA_RGB, 0, 0, DATA_OUTSIDE_NAME, "sky faces"},
};

// Sound slots 0..99; nullptr = the slot stays empty. Slots 68..95 are the weapons' sounds.
const char* const soundSlotFiles[100] = {
    "souffle.wav", "nouveau_grade.wav", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,
    // 10
    "reload.wav", "mort.wav", "pl_dirt1.wav", "pl_dirt2.wav", "pl_dirt3.wav", "pl_dirt4.wav",
    "headshot.wav", "humiliation.wav", "outgame.wav", "ingame.wav",
    // 20
    "dk_FACE01.wav", "dk_YIPPIE.wav", "dk_EATSHT.wav", "dk_WANSOMe.wav", "ricochet.wav",
    "gre_explode.wav", "grenade.wav", "mis_explode.wav", "missile.wav", "breath.wav",
    // 30
    "pl_dirt1.wav", "pl_dirt2.wav", "pl_dirt3.wav", "chat.wav", "jump.wav", "flag_depart.wav",
    "flag_attrape.wav", "flag_gagne.wav", nullptr, nullptr,
    // 40
    nullptr, nullptr, "radio/suivezmoi.wav", "radio/bougez.wav", "radio/position.wav",
    "radio/roger.wav", "radio/couvrezmoi.wav", "radio/daccord.wav", "radio/infiltrez.wav",
    "radio/negatif.wav",
    // 50
    "radio/renfort.wav", "radio/repere.wav", "radio/repli.wav", "radio/restezgroupe.wav",
    "damage2.wav", "damage1.wav", "impactmur11.wav", "impactmur22.wav", "impactmur33.wav",
    "impactmur4.wav",
    // 60
    "storm1.wav", "storm2.wav", "storm3.wav", "impactvictime1.wav", "impactvictime2.wav",
    "impactvictime3.wav", "impactvictime4.wav", nullptr,
    // 68..99 are filled from the weapon names or stay empty
};

// Slot minus 68 is the index into weaponFileNames: slot 68 is "USP" and slot 79 is entry 11,
// "AK-47".
constexpr int WEAPON_SOUND_SLOT = 68;

// Keeps the first appearance of each file in slot order. "pl_dirt1.wav" fills slots 12 and 30 but
// is returned once, so listDataFiles names it once.
std::vector<std::string> uniqueSoundFiles() {
    std::vector<std::string> out;
    for (const char* f : soundSlotFiles) {
        if (!f) continue;
        bool seen = false;
        // s is a std::string, so this compares the text and not the pointers; two slots with equal
        // text count as one file.
        for (const std::string& s : out) seen = seen || s == f;
        if (!seen) out.push_back(f);
    }
    return out;
}

std::vector<std::string> fromArray(const char* const* names, int count) {
    return std::vector<std::string>(names, names + count);
}

// The row's pattern adds no extension, so each name must carry its own; resolvedFormat then reads
// the format from it.
const char* const buttonPictures[] = {
    "vie.bmp",       "internet.png",      "login.png",      "jouer.png",      "quitter.png",
    "creer.png",     "retour.png",        "droite.bmp",     "gauche.bmp",     "lancer.png",
    "precedent.bmp", "suivant.bmp",       "ctf.png",        "duel.png",       "carnage.png",
    "avec_mdp.bmp",  "tournois.bmp",      "tirs_normeaux.png", "friendly.png", "fire_self.png",
    "sans_mdp.bmp",  "valider.png",       "lan.png",        "nb_plus.bmp",    "deconnexion.png",
    "sniper.png",    "equipe.png",        "suivant_droite.bmp", "fond.bmp",   "case_pleine.png",
    "case_vide.png", "case_erreur.png",
};

// These members contain a '/', which is accepted because their row lacks DATA_OUTSIDE_NAME.
// Setting that flag on the row would make dataPath return "" for each of them.
const char* const outfitFiles[] = {
    "equipe1/agtx.mdl",       "equipe1/assassin.mdl",    "equipe1/bundeswehr.mdl",
    "equipe1/forest.mdl",     "equipe1/gipn.mdl",        "equipe1/mossad.mdl",
    "equipe1/sgtjones.mdl",   "equipe2/anarchiste.mdl",  "equipe2/garde_chien.mdl",
    "equipe2/genesis.mdl",    "equipe2/guerillera.mdl",  "equipe2/guerillero.mdl",
    "equipe2/kaillera.mdl",   "equipe2/wolfgang.mdl",    "special/ratman.mdl",
    "special/operateur.mdl",  "special/splintercell.mdl", "special/scream.mdl",
    "special/papa_noel.mdl",  "special/neo.mdl",         "special/halo.mdl",
    "special/gundam.mdl",     "special/teal_c.mdl",      "special/staff.mdl",
    "special/exo.mdl",        "special/slipknot.mdl",    "special/mafieux.mdl",
    "special/sarah.mdl",      "special/gopnik.mdl",      "special/jason.mdl",
};

const char* const particleTextures[] = {
    "blood.tga",  "blood2.tga",  "tire.tga",    "fire.tga",      "blood_impact.tga",
    "smoke.tga",  "smoke2.tga",  "smokehe.tga", "grenade.tga",   "missile.tga",
    "hegrenade.tga", "lazer1.tga", "torch2.tga",
};

// hud.png lies in the same folder but is left out, because it has its own row with a required size
// of 450 x 64.
const char* const hudIcons[] = {
    "ammog.bmp", "ammo.bmp", "vie.bmp", "players.png", "missile.bmp", "smoke2.bmp", "lazer1.bmp",
};

// The tracks the tree ships; the web service may name others, which are downloaded.
const char* const shippedTracks[] = {"dula_1", "dula_2"};

// Kept as text so that they fit the string members; "3" gives the same path as the integer 3
// passed to dataPath.
const char* const gradeNumbers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

// The length is deduced from the array type, so the lists can grow without a separate count; a
// plain pointer does not compile here.
template <size_t N>
constexpr int countOf(const char* const (&)[N]) {
    return static_cast<int>(N);
}

// The limit counts bytes of the whole member: 64 pass, 65 do not. Spaces and bytes from 0x80 up
// are accepted.
bool isPlainName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    // Refuses two dots anywhere, so "a..b" fails as well as "..".
    if (name.find("..") != std::string::npos) return false;
    // No control byte: a name may also go into a request line, where CR or LF would split it.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// Replaces the first placeholder by hand rather than through printf, so a '%' inside member is
// copied as it stands and "%s" and "%d" are treated alike.
std::string formatPath(const char* pattern, const std::string& member) {
    std::string out;
    const char* p = std::strchr(pattern, '%');
    if (!p) return pattern;
    out.assign(pattern, p);
    out += member;
    // Skips the '%' and its letter: "data/map/%s.bsp" with "dusk" becomes "data/map/" + "dusk" +
    // ".bsp". A wider placeholder such as "%02d" would leave its tail in the path.
    out += p + 2;
    return out;
}

dataFormat_t resolvedFormat(const dataFile_t& row, const std::string& path) {
    if (row.format != FORMAT_PICTURE_RGBA) return row.format;
    size_t n = path.size();
    // The length test comes first because n - 4 would wrap round for a shorter path. The match is
    // case-sensitive, and whatever does not end in ".png" is taken as BMP.
    if (n >= 4 && path.compare(n - 4, 4, ".png") == 0) return FORMAT_PNG_RGBA;
    return FORMAT_BMP_RGBA;
}

}  // namespace

// The position is the face number skyFacePath takes, so reordering these changes which picture
// each face gets.
const char* const skyFaceSuffixes[SKY_FACE_COUNT] = {"ft", "bk", "lf", "rt", "up", "dn"};

// One name serves three families: "AK-47" gives p_AK-47.mdl, v_AK-47.mdl and AK-47.wav. Its
// position also fixes the weapon's sound slot, so an insertion shifts the slots after it.
const char* const weaponFileNames[DATA_WEAPON_COUNT] = {
    "USP",     "Deagle", "P228",   "Colt",       "XM1014",  "Silver-XM", "Silver-M3",
    "SPAS",    "MAC10",  "MP5",    "UMP45",      "AK-47",   "Famas",     "M16-A4",
    "P90",     "M249",   "G36-552", "SG-552",    "SDM-R",   "M4",        "M-40A4",
    "AWP",     "FR-F2",  "Silver-AWP", "fumigene", "grenade", "c4",     "plasma",
};

// The id is not checked, unlike in dataPath: it must be a real row, below DATA_FILE_COUNT. The
// reference stays valid for the whole run.
const dataFile_t& dataFile(dataFileId_t id) { return table[id]; }

std::string dataPath(dataFileId_t id) {
    // The range test must come before the table is read. A family's row gives "", so a raw "%s" is
    // not handed out as a path.
    if (id < 0 || id >= DATA_FILE_COUNT || std::strchr(table[id].path, '%')) return {};
    return table[id].path;
}

std::string dataPath(dataFileId_t id, const std::string& member) {
    if (id < 0 || id >= DATA_FILE_COUNT) return {};
    const dataFile_t& row = table[id];
    if (!std::strchr(row.path, '%')) return row.path;
    // Only rows with this flag have their member checked; for the others the caller must pass a
    // name it knows to be right.
    if ((row.flags & DATA_OUTSIDE_NAME) && !isPlainName(member)) return {};
    return formatPath(row.path, member);
}

// The number's range is left to the caller: 11 for DATA_GRADE_ICON gives "data/img/grades/11.png",
// though the listed grades end at 10.
std::string dataPath(dataFileId_t id, int member) { return dataPath(id, std::to_string(member)); }

std::string skyFacePath(const std::string& skyName, int face) {
    if (face < 0 || face >= SKY_FACE_COUNT) return {};
    // The suffix is part of the checked member, so a sky name can have at most 62 characters.
    return dataPath(DATA_SKY_FACE, skyName + skyFaceSuffixes[face]);
}

std::string soundSlotPath(int slot) {
    if (slot < 0 || slot >= 100) return {};
    // Must come before the soundSlotFiles lookup, where slots 68 to 95 are null and would give "".
    if (slot >= WEAPON_SOUND_SLOT && slot < WEAPON_SOUND_SLOT + DATA_WEAPON_COUNT)
        return dataPath(DATA_WEAPON_SOUND, weaponFileNames[slot - WEAPON_SOUND_SLOT]);
    // The null test also covers slots 96 to 99, and is needed because a std::string cannot be
    // built from a null pointer.
    if (slot >= static_cast<int>(sizeof soundSlotFiles / sizeof soundSlotFiles[0]) || !soundSlotFiles[slot])
        return {};
    return dataPath(DATA_SOUND, soundSlotFiles[slot]);
}

// The first call, whatever its id, builds all the lists; later calls return references to the same
// vectors, which stay valid until the program ends.
const std::vector<std::string>& dataMembers(dataFileId_t id) {
    static const std::vector<std::string> none;
    static const std::vector<std::string> buttons = fromArray(buttonPictures, countOf(buttonPictures));
    static const std::vector<std::string> outfits = fromArray(outfitFiles, countOf(outfitFiles));
    static const std::vector<std::string> weapons = fromArray(weaponFileNames, DATA_WEAPON_COUNT);
    static const std::vector<std::string> particles =
        fromArray(particleTextures, countOf(particleTextures));
    static const std::vector<std::string> sounds = uniqueSoundFiles();
    static const std::vector<std::string> icons = fromArray(hudIcons, countOf(hudIcons));
    static const std::vector<std::string> grades = fromArray(gradeNumbers, countOf(gradeNumbers));
    static const std::vector<std::string> tracks = fromArray(shippedTracks, countOf(shippedTracks));
    switch (id) {
    case DATA_BUTTON_PICTURE: return buttons;
    case DATA_OUTFIT_MODEL: return outfits;
    case DATA_WEAPON_MODEL_EXT:
    case DATA_WEAPON_MODEL_INT:
    case DATA_WEAPON_SOUND: return weapons;
    case DATA_PARTICLE_TEXTURE: return particles;
    case DATA_SOUND: return sounds;
    case DATA_HUD_ICON: return icons;
    case DATA_GRADE_ICON: return grades;
    case DATA_MUSIC: return tracks;
    // Single files, maps and skies end here. A new family with fixed members needs its own case,
    // or listDataFiles lists nothing for it.
    default: return none;
    }
}

// Each entry's row points into the static table, so the result can outlive facts.
std::vector<dataFileRef_t> listDataFiles(const dataTreeFacts_t& facts) {
    std::vector<dataFileRef_t> out;
    // An empty member stands for a single file, whose path is the row's own.
    auto add = [&](const dataFile_t& row, const std::string& member) {
        std::string path = member.empty() ? std::string(row.path) : dataPath(row.id, member);
        // A name that dataPath refuses, such as a map name of 65 characters, is left out without a
        // report.
        if (path.empty()) return;
        out.push_back({&row, member, path, resolvedFormat(row, path)});
    };
    for (const dataFile_t& row : table) {
        if (row.flags & DATA_WRITTEN) continue;
        if (!std::strchr(row.path, '%')) {
            add(row, "");
            continue;
        }
        switch (row.id) {
        case DATA_MAP_BSP:
        case DATA_MAP_WAD:
        case DATA_MAP_THUMBNAIL:
            // These three rows each run over all the maps, so two maps give six entries, grouped
            // by row and not by map.
            for (const std::string& m : facts.maps) add(row, m);
            break;
        case DATA_SKY_FACE:
            // Each sky name gives six entries, one per face: two skies make twelve.
            for (const std::string& s : facts.skies)
                for (const char* suffix : skyFaceSuffixes) add(row, s + suffix);
            break;
        default:
            for (const std::string& m : dataMembers(row.id)) add(row, m);
        }
    }
    return out;
}

std::string underDataDir(const std::string& dataDir, const std::string& path) {
    const std::string prefix = "data/";
    // Only a leading "data/" is removed; a path without it is kept whole. With dataDir "out",
    // "data/img/x.png" becomes "out/img/x.png", and "out/" gives the same.
    std::string rest = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    // An empty dataDir gives a relative path such as "img/x.png". The test must stay ahead of
    // back(), which is undefined on an empty string.
    if (dataDir.empty()) return rest;
    return dataDir.back() == '/' ? dataDir + rest : dataDir + "/" + rest;
}
