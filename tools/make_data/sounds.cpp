// sounds.cpp - synthesised mono samples for every sound file, each from a small recipe.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/data_files.h"
#include "tools/make_data/makers.h"

namespace {

// Synthesises game sounds as 16-bit mono samples, with no recorded material. Each sound fills a
// synth_t by adding tones and filtered noise at given times, and finish then sets the level and
// converts the sum. makeWeaponSound derives its settings from the weapon's index, while makeSound
// looks for a recipe by file name and falls back on rules for name prefixes. The hash of a name
// seeds the random numbers, so a name gives the same sound on each run.
constexpr float PI = 3.14159265f;
// Held as a float so that i / RATE gives fractions of a second instead of an integer division.
constexpr float RATE = SOUND_RATE;

// Steps may overlap, since tone and noise add to s and do not overwrite it. Call finish last: it
// reads s and leaves it unchanged. The noise calls share rnd, so adding or reordering them changes
// the noise of those that follow.
struct synth_t {
    std::vector<float> s;
    toolRandom_t rnd;
    explicit synth_t(float seconds, uint32_t seed) : s(static_cast<size_t>(seconds * RATE), 0.0f), rnd(seed) {}

    // A tone from f0 to f1 (Hz, exponential glide) with an attack and an exponential decay.
    void tone(float at, float dur, float f0, float f1, float gain, float decay = 4, bool square = false) {
        float phase = 0;
        size_t a = static_cast<size_t>(at * RATE), n = static_cast<size_t>(dur * RATE);
        // A step that runs past the end of the buffer is cut off, not an error.
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            float t = i / RATE, u = i / float(n);
            // The glide covers equal pitch intervals in equal times: from 1600 to 120 Hz it passes
            // about 438 Hz halfway. Both frequencies must be above zero.
            float f = f0 * std::pow(f1 / f0, u);
            // The phase is summed sample by sample so that the wave stays continuous while f
            // changes.
            phase += 2 * PI * f / RATE;
            float v = square ? (std::sin(phase) > 0 ? 1.0f : -1.0f) * 0.5f : std::sin(phase);
            // The rise takes 4 ms. The decay runs over u, not seconds, so a decay of 4 ends near
            // 0.018 of the level whatever the duration.
            float env = std::min(1.0f, t / 0.004f) * std::exp(-decay * u);
            s[a + i] += v * env * gain;
        }
    }
    // Noise through a one-pole low-pass whose cut-off glides from c0 to c1 (0..1).
    void noise(float at, float dur, float c0, float c1, float gain, float decay = 5, float attack = 0.002f) {
        float y = 0;
        size_t a = static_cast<size_t>(at * RATE), n = static_cast<size_t>(dur * RATE);
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            float u = i / float(n), t = i / RATE;
            float k = c0 + (c1 - c0) * u;
            // y moves the fraction k of the way to a new random value in -1 to 1. Keep k at most
            // 1, or y overshoots its target.
            y += k * ((rnd.unit() * 2 - 1) - y);
            float env = std::min(1.0f, t / attack) * std::exp(-decay * u);
            s[a + i] += y * env * gain;
        }
    }
    std::vector<int16_t> finish() {
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        // The peak is brought to 0.85, so the gains in a sound set the balance between its steps,
        // not its final loudness. A silent buffer gets scale 0 instead of a division by zero.
        float scale = peak > 0 ? 0.85f / peak : 0;
        std::vector<int16_t> out(s.size());
        size_t fade = std::min<size_t>(s.size(), static_cast<size_t>(RATE * 0.01f));
        for (size_t i = 0; i < s.size(); ++i) {
            float v = s[i] * scale;
            // Fades the last 10 ms, 220 samples, so that the sound does not stop with a click. The
            // factor falls from 220/220 at the first of them to 1/220 at the last.
            if (i + fade >= s.size()) v *= (s.size() - i) / float(fade);
            out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
        }
        return out;
    }
};

bool startsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

}  // namespace

std::vector<int16_t> makeWeaponSound(int index) {
    const uint32_t seed = nameHash(index >= 0 && index < DATA_WEAPON_COUNT ? weaponFileNames[index] : "");
    // Firearms stand in groups of four: index 13 is category 3, level 1. Indices 24 to 27 must
    // return before the tables below, which have six entries, for categories 0 to 5.
    int category = index / 4, level = index % 4;
    if (index == 24) {  // smoke grenade: pin and hiss
        synth_t s(0.9f, seed);
        s.tone(0, 0.03f, 3000, 2500, 0.5f, 8);
        s.noise(0.08f, 0.8f, 0.5f, 0.3f, 0.6f, 2, 0.1f);
        return s.finish();
    }
    if (index == 25 || index == 26) {  // grenade throw whoosh, c4 beeps
        synth_t s(0.6f, seed);
        if (index == 25) {
            s.tone(0, 0.03f, 2800, 2400, 0.5f, 8);
            s.noise(0.1f, 0.45f, 0.05f, 0.3f, 0.8f, 1, 0.2f);
        } else {
            // Three beeps of 0.08 s start at 0, 0.18 and 0.36 s.
            for (int k = 0; k < 3; ++k) s.tone(k * 0.18f, 0.08f, 1800, 1800, 0.6f, 1, true);
        }
        return s.finish();
    }
    if (index == 27) {  // plasma: a zap sweeping down
        synth_t s(0.7f, seed);
        s.tone(0, 0.6f, 1600, 120, 0.7f, 3, true);
        s.noise(0, 0.3f, 0.9f, 0.2f, 0.3f, 4);
        return s.finish();
    }
    // firearms: a crack of filtered noise over a low thump; heavier and longer up the table
    static const float length[] = {0.25f, 0.45f, 0.25f, 0.35f, 0.6f, 0.6f};
    static const float bright[] = {0.6f, 0.35f, 0.7f, 0.5f, 0.45f, 0.4f};
    static const float thump[] = {110, 70, 120, 90, 80, 60};
    // Index 13 gets 0.35 + 0.05 = 0.40 s, a starting cut-off of 0.55 and a thump falling from 99
    // to 45 Hz.
    float len = length[category] + 0.05f * level;
    // The extra 0.05 s leaves room for the echo, which starts 0.05 s late and lasts len.
    synth_t s(len + 0.05f, seed);
    s.noise(0, len, bright[category] + 0.05f * level, 0.05f, 1.0f, 6);
    s.tone(0, len * 0.7f, thump[category] * (1 + 0.1f * level), thump[category] * 0.5f, 0.8f, 6);
    if (category >= 4) s.noise(0.05f, len, 0.1f, 0.02f, 0.4f, 3, 0.05f);  // rolling echo
    return s.finish();
}

uint32_t nameHash(const std::string& s) {
    uint32_t h = 2166136261u;
    // Relies on unsigned 32-bit wrap-around. The unsigned char keeps bytes above 127 from being
    // sign-extended. A change here alters the sounds and music made from these hashes.
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

namespace {

// One step of a recipe: a tone ('t': from p0 to p1 Hz, extra 1 = square wave) or filtered noise
// ('n': cut-off from p0 to p1, extra = attack seconds), starting at `at` for `dur` seconds.
struct step_t {
    // play takes any kind other than 't' as noise.
    char kind;
    float at, dur, p0, p1, gain, decay, extra;
};

struct recipe_t {
    const char* name;  // a whole file name, or a prefix ending in '*'
    // Seconds of the whole sound; whatever a step would play beyond it is lost.
    float length;
    std::vector<step_t> steps;
};

// findRecipe returns the first match, so a specific name must stand before a prefix that also
// covers it. Step values follow the field order of step_t: kind, start, duration, p0, p1, gain,
// decay, extra.
const recipe_t recipes[] = {
    {"error.wav", 0.4f, {{'t', 0, 0.4f, 150, 150, 0.6f, 0.5f, 1}}},
    {"souffle.wav", 0.9f, {{'t', 0, 0.18f, 70, 45, 1, 5, 0}, {'t', 0.22f, 0.16f, 60, 40, 0.7f, 5, 0}}},  // heartbeat
    {"breath.wav", 1.2f, {{'n', 0, 0.5f, 0.08f, 0.15f, 0.8f, 0.5f, 0.2f}, {'n', 0.6f, 0.55f, 0.12f, 0.06f, 0.6f, 2, 0.1f}}},
    {"nouveau_grade.wav", 1.1f,
     {{'t', 0, 0.16f, 523, 523, 0.6f, 2, 1}, {'t', 0.15f, 0.16f, 659, 659, 0.6f, 2, 1},
      {'t', 0.3f, 0.16f, 784, 784, 0.6f, 2, 1}, {'t', 0.45f, 0.5f, 1047, 1047, 0.6f, 2, 1}}},
    {"flag_gagne.wav", 1.2f,
     {{'t', 0, 0.12f, 784, 784, 0.6f, 2, 1}, {'t', 0.12f, 0.12f, 784, 784, 0.6f, 2, 1},
      {'t', 0.24f, 0.12f, 1047, 1047, 0.6f, 2, 1}, {'t', 0.4f, 0.6f, 1319, 1319, 0.6f, 2, 1}}},
    {"flag_depart.wav", 0.7f,
     {{'t', 0, 0.2f, 784, 784, 0.6f, 2, 1}, {'t', 0.18f, 0.2f, 659, 659, 0.6f, 2, 1},
      {'t', 0.36f, 0.3f, 523, 523, 0.6f, 2, 1}}},
    {"flag_attrape.wav", 0.9f,
     {{'t', 0, 0.2f, 990, 990, 0.6f, 0.5f, 1}, {'t', 0.2f, 0.2f, 660, 660, 0.6f, 0.5f, 1},
      {'t', 0.4f, 0.2f, 990, 990, 0.6f, 0.5f, 1}, {'t', 0.6f, 0.2f, 660, 660, 0.6f, 0.5f, 1}}},  // alarm
    {"reload.wav", 0.6f,
     {{'t', 0, 0.04f, 2500, 1800, 0.6f, 8, 1}, {'n', 0.05f, 0.1f, 0.6f, 0.3f, 0.4f, 6, 0.002f},
      {'t', 0.35f, 0.05f, 1800, 1200, 0.8f, 8, 1}}},
    {"mort.wav", 0.9f, {{'t', 0, 0.85f, 300, 80, 0.8f, 2, 1}}},
    {"pl_dirt*", 0.15f, {{'n', 0, 0.14f, 0.15f, 0.05f, 1, 7, 0.002f}, {'t', 0, 0.08f, 90, 60, 0.3f, 6, 0}}},  // footstep
    {"headshot.wav", 0.5f, {{'t', 0, 0.4f, 2200, 1900, 0.5f, 5, 0}, {'n', 0, 0.12f, 0.4f, 0.1f, 0.7f, 6, 0.002f}}},
    {"humiliation.wav", 1.3f,  // "wah wah wah"
     {{'t', 0, 0.3f, 392, 370, 0.6f, 1, 1}, {'t', 0.35f, 0.3f, 370, 349, 0.6f, 1, 1},
      {'t', 0.7f, 0.55f, 349, 262, 0.6f, 1.5f, 1}}},
    {"ingame.wav", 0.45f, {{'t', 0, 0.15f, 660, 660, 0.6f, 3, 0}, {'t', 0.15f, 0.3f, 880, 880, 0.6f, 3, 0}}},
    {"outgame.wav", 0.45f, {{'t', 0, 0.15f, 880, 880, 0.6f, 3, 0}, {'t', 0.15f, 0.3f, 660, 660, 0.6f, 3, 0}}},
    {"chat.wav", 0.45f, {{'t', 0, 0.15f, 1320, 1320, 0.6f, 3, 0}, {'t', 0.15f, 0.3f, 1760, 1760, 0.6f, 3, 0}}},
    {"ricochet.wav", 0.6f, {{'t', 0, 0.55f, 3200, 900, 0.5f, 3, 0}, {'n', 0, 0.05f, 0.8f, 0.5f, 0.6f, 6, 0.002f}}},
    {"gre_explode.wav", 1.6f, {{'n', 0, 1.5f, 0.5f, 0.01f, 1, 3, 0.002f}, {'t', 0, 1.2f, 80, 30, 0.9f, 3, 0}}},
    {"mis_explode.wav", 1.8f, {{'n', 0, 1.7f, 0.6f, 0.01f, 1, 2.5f, 0.002f}, {'t', 0, 1.4f, 65, 25, 1, 3, 0}}},
    {"grenade.wav", 0.3f, {{'t', 0, 0.2f, 1400, 1300, 0.5f, 10, 0}, {'n', 0, 0.06f, 0.5f, 0.2f, 0.4f, 8, 0.002f}}},  // bounce
    {"missile.wav", 1.2f, {{'n', 0, 1.2f, 0.05f, 0.4f, 0.8f, 0.5f, 0.2f}, {'t', 0, 1.2f, 200, 400, 0.2f, 0.5f, 1}}},
    {"jump.wav", 0.25f, {{'n', 0, 0.2f, 0.1f, 0.3f, 0.6f, 4, 0.002f}, {'t', 0, 0.15f, 180, 260, 0.3f, 4, 0}}},
    {"damage*", 0.3f, {{'t', 0, 0.2f, 140, 60, 0.9f, 5, 0}, {'n', 0, 0.1f, 0.2f, 0.05f, 0.6f, 6, 0.002f}}},  // body hit
    {"impactvictime*", 0.3f, {{'t', 0, 0.2f, 160, 60, 0.9f, 5, 0}, {'n', 0, 0.1f, 0.3f, 0.05f, 0.6f, 6, 0.002f}}},
    {"impactmur*", 0.25f, {{'n', 0, 0.2f, 0.9f, 0.3f, 1, 9, 0.002f}, {'t', 0, 0.05f, 1800, 900, 0.3f, 8, 0}}},  // wall
    {"storm*", 2.5f, {{'n', 0, 0.2f, 0.9f, 0.3f, 1, 5, 0.002f}, {'n', 0.1f, 2.3f, 0.05f, 0.01f, 1.2f, 2, 0.3f}}},  // thunder
};

const recipe_t* findRecipe(const std::string& name) {
    for (const recipe_t& r : recipes) {
        size_t n = std::strlen(r.name);
        // The '*' itself is not compared: "pl_dirt*" tests seven characters and so matches
        // "pl_dirt2.wav". Names without it must match in full.
        if (r.name[n - 1] == '*' ? name.compare(0, n - 1, r.name, n - 1) == 0 : name == r.name) return &r;
    }
    return nullptr;
}

// Files that share a prefix recipe differ a little in pitch and colour.
std::vector<int16_t> play(const recipe_t& r, uint32_t seed, float variation) {
    synth_t s(r.length, seed);
    for (const step_t& st : r.steps) {
        // Scaling both ends of a tone by variation shifts its pitch but keeps the interval of the
        // glide. For noise only the starting cut-off is scaled, and it is held to at most 1 for
        // the filter.
        if (st.kind == 't')
            s.tone(st.at, st.dur, st.p0 * variation, st.p1 * variation, st.gain, st.decay, st.extra != 0);
        else
            s.noise(st.at, st.dur, std::min(1.0f, st.p0 * variation), st.p1, st.gain, st.decay, st.extra);
    }
    return s.finish();
}

}  // namespace

// A recipe wins over the prefix rules, and the closing blip catches the remaining names, so an
// unknown name still gives a sound and no error.
std::vector<int16_t> makeSound(const std::string& name) {
    const uint32_t seed = nameHash(name);
    if (const recipe_t* r = findRecipe(name)) {
        bool family = r->name[std::strlen(r->name) - 1] == '*';
        // For a prefix recipe the factor runs from 0.8 to 1.196; a seed ending in 50 gives 1.0.
        // Exact names play as written.
        return play(*r, seed, family ? 0.8f + (seed % 100) / 250.0f : 1.0f);
    }
    if (startsWith(name, "dk_")) {  // kill jingles, one tune per file
        synth_t s(0.8f, seed);
        toolRandom_t r(seed);
        for (int k = 0; k < 4; ++k) {
            // Picks one of twelve semitones from 330 Hz up, with the second and fourth notes
            // raised by a fifth. A draw of 3 for the second note gives about 589 Hz.
            float f = 330 * std::pow(2.0f, (r.next() % 12) / 12.0f) * (k % 2 ? 1.5f : 1.0f);
            s.tone(k * 0.15f, 0.18f, f, f, 0.5f, 2, k % 2);
        }
        return s.finish();
    }
    if (startsWith(name, "radio/")) {  // squelch, a beep pattern of its own, squelch
        synth_t s(1.0f, seed);
        s.noise(0, 0.08f, 0.9f, 0.7f, 0.4f, 1);
        // A generator of its own keeps the beep pattern independent of how many random numbers the
        // squelch uses.
        toolRandom_t r(seed);
        float t = 0.12f;
        for (int k = 0; k < 5; ++k) {
            float d = r.next() % 2 ? 0.15f : 0.06f;
            s.tone(t, d, 1000, 1000, 0.5f, 0.3f);
            t += d + 0.05f;
        }
        s.noise(t + 0.02f, 0.08f, 0.9f, 0.7f, 0.4f, 1);
        return s.finish();
    }
    // any other name: a neutral blip
    synth_t s(0.3f, seed);
    // The seed sets the starting pitch between 600 and 999 Hz, so unknown names can still differ.
    s.tone(0, 0.25f, 600 + (seed % 400), 500, 0.6f, 3);
    return s.finish();
}
