// config_file.cpp - reading and writing data/config.ini: bracketed sections of bare values by position.
//
// The file is a stream of tokens split at any of " ,=\n\r"; a line starting with "//" is
// skipped whole. A token that names a section makes it current; every other token is the
// next value of the current section (values before the first section are ignored).
// Positional sections fill their fields in order, counting over the whole file; a
// single-value section takes every value, so the last one wins.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/config.h"
#include "platform/paths.h"

namespace {
enum class kind_t {
    integer,       // atoi: a word that is not a number gives 0
    flag,          // true exactly for "true" or "TRUE"
    flagOnUnless,  // false exactly for "false" or "FALSE"
    host,          // copied, cut to 99 characters
};

// One field or array of fields of config_t; count is the array's length, saved how many
// of its entries the file gets back.
struct field_t {
    kind_t kind;
    size_t offset;
    int count;
    int saved;
};

struct section_t {
    const char* name;
    bool single;
    field_t fields[7];
    int fieldCount;
};

#define FIELD(k, m) field_t{kind_t::k, offsetof(config_t, m), 1, 1}
#define ARRAY(k, m, n, s) field_t{kind_t::k, offsetof(config_t, m), n, s}

// In the order save writes them.
const section_t sections[] = {
    {"[debug]", true, {FIELD(flag, debug)}, 1},
    {"[gamma]", true, {FIELD(integer, gamma)}, 1},
    {"[display]", false,
     {FIELD(integer, width), FIELD(integer, height), FIELD(integer, colorBits), FIELD(integer, fps),
      FIELD(integer, displayFrequency), FIELD(flag, displayOption), FIELD(flag, fullscreen)},
     7},
    {"[keys]", false, {ARRAY(integer, keys, CONFIG_KEY_COUNT, CONFIG_SAVED_KEYS)}, 1},
    {"[server_xml]", true, {FIELD(host, webHost)}, 1},
    {"[server_tchat]", true, {FIELD(host, chatHost)}, 1},
    {"[mouse]", true, {FIELD(integer, mouseSensitivity)}, 1},
    {"[music_on]", true, {FIELD(flagOnUnless, musicOn)}, 1},
    {"[viseur]", false,
     {FIELD(integer, crosshairCell), FIELD(integer, crosshairSize), FIELD(flag, smoothZoom),
      FIELD(flag, zoomToggle)},
     4},
    {"[armes]", false, {ARRAY(integer, weaponLevels, CONFIG_WEAPON_CATEGORIES, CONFIG_WEAPON_CATEGORIES)}, 1},
    {"[sound]", false, {FIELD(integer, volume), FIELD(integer, soundOption)}, 2},
    {"[tenues]", false, {FIELD(integer, outfitGign), FIELD(integer, outfitTerro)}, 2},
};
constexpr int SECTION_COUNT = int(sizeof sections / sizeof sections[0]);

#undef FIELD
#undef ARRAY

constexpr size_t HOST_SIZE = sizeof(config_t::chatHost);
static_assert(sizeof(config_t::chatHost) == sizeof(config_t::webHost));

void* fieldAddress(config_t& c, const field_t& f, int index) {
    char* base = reinterpret_cast<char*>(&c) + f.offset;
    return f.kind == kind_t::integer ? static_cast<void*>(reinterpret_cast<int*>(base) + index) : base;
}

void storeValue(config_t& c, const field_t& f, int index, const std::string& token) {
    void* p = fieldAddress(c, f, index);
    switch (f.kind) {
    case kind_t::integer:
        *static_cast<int*>(p) = std::atoi(token.c_str());
        break;
    case kind_t::flag:
        *static_cast<bool*>(p) = token == "true" || token == "TRUE";
        break;
    case kind_t::flagOnUnless:
        *static_cast<bool*>(p) = !(token == "false" || token == "FALSE");
        break;
    case kind_t::host: {
        char* dst = static_cast<char*>(p);
        size_t n = std::min(token.size(), HOST_SIZE - 1);
        std::memcpy(dst, token.data(), n);
        dst[n] = '\0';
        break;
    }
    }
}

// The value at position n of a section (0-based); false past the last position.
bool storeAt(config_t& c, const section_t& s, int n, const std::string& token) {
    for (int i = 0; i < s.fieldCount; ++i) {
        const field_t& f = s.fields[i];
        if (n < f.count) {
            storeValue(c, f, n, token);
            return true;
        }
        n -= f.count;
    }
    return false;
}

std::string valueText(const config_t& c, const field_t& f, int index) {
    void* p = fieldAddress(const_cast<config_t&>(c), f, index);
    switch (f.kind) {
    case kind_t::integer: return std::to_string(*static_cast<int*>(p));
    case kind_t::flag:
    case kind_t::flagOnUnless: return *static_cast<bool*>(p) ? "true" : "false";
    case kind_t::host: return std::string(static_cast<char*>(p), strnlen(static_cast<char*>(p), HOST_SIZE));
    }
    return {};
}

bool isSeparator(char ch) { return ch == ' ' || ch == ',' || ch == '=' || ch == '\n' || ch == '\r'; }

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

void config_t::readFile(const char* path) {
    std::string text;
    if (!path || !readWholeFile(path, text)) return;
    readText(text.data(), text.size());
}

void config_t::readText(const char* text, unsigned long length) {
    int current = -1;
    int seen[SECTION_COUNT] = {};
    std::string token;
    auto takeToken = [&] {
        if (token.empty()) return;
        int named = -1;
        for (int i = 0; i < SECTION_COUNT; ++i)
            if (token == sections[i].name) named = i;
        if (named >= 0) {
            current = named;
        } else if (current >= 0) {
            const section_t& s = sections[current];
            if (s.single) storeAt(*this, s, 0, token);
            else if (storeAt(*this, s, seen[current], token)) ++seen[current];
        }
        token.clear();
    };
    unsigned long pos = 0;
    while (pos < length) {
        unsigned long end = pos;
        while (end < length && text[end] != '\n') ++end;
        bool comment = end - pos >= 2 && text[pos] == '/' && text[pos + 1] == '/';
        if (!comment) {
            for (unsigned long i = pos; i < end; ++i) {
                // A NUL byte ends the line's text, as it would for a C string.
                if (text[i] == '\0') break;
                if (isSeparator(text[i])) takeToken();
                else token += text[i];
            }
            takeToken();
        }
        pos = end + 1;
    }
    gamma = clampInt(gamma, 0, 8);
    clampToUsable();
}

void config_t::clampToUsable() {
    config_t defaults(nullptr);
    if (width < 1) width = defaults.width;
    if (height < 1) height = defaults.height;
    width = std::min(width, 16384);
    height = std::min(height, 16384);
    if (colorBits != 16 && colorBits != 24 && colorBits != 32) colorBits = defaults.colorBits;
    fps = clampInt(fps, 0, 1000);  // 0: frames are not limited
    displayFrequency = std::max(displayFrequency, 0);
    if (crosshairCell < 1 || crosshairCell > 16) crosshairCell = defaults.crosshairCell;
    crosshairSize = clampInt(crosshairSize, 0, 15);
    volume = clampInt(volume, 0, 100);
    for (int& level : weaponLevels) level = clampInt(level, 0, 3);
    if (outfitGign < 0 || outfitGign > 6) outfitGign = 0;
    if (outfitTerro < 0 || outfitTerro > 6) outfitTerro = 0;
    for (int i = 0; i < CONFIG_KEY_COUNT; ++i)
        if (keys[i] < 0 || keys[i] > 255) keys[i] = defaults.keys[i];
    chatHost[sizeof chatHost - 1] = '\0';
    webHost[sizeof webHost - 1] = '\0';
}

std::string config_t::savedText() const {
    std::string out;
    for (const section_t& s : sections) {
        out += s.name;
        out += '\n';
        bool first = true;
        for (int i = 0; i < s.fieldCount; ++i) {
            const field_t& f = s.fields[i];
            for (int k = 0; k < f.saved; ++k) {
                if (!first) out += ',';
                out += valueText(*this, f, k);
                first = false;
            }
        }
        out += '\n';
    }
    return out;
}

bool config_t::saveTo(const char* path) const { return path && writeFileAtomically(path, savedText()); }

void config_t::save() const { saveTo("data/config.ini"); }
