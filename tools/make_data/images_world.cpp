// images_world.cpp - particle, projectile and decal textures, sky faces and the vehicle texture.
#include <algorithm>
#include <cmath>

#include "core/exceptions.h"
#include "tools/make_data/makers.h"

namespace {

// Draws the world textures from code: particle and projectile sprites, the faces of a sky box and
// the vehicle skin. makeParticleTexture picks a sprite painter by file name, and makeSkyFace asks
// skyLook for a set of colours, then paints one face according to its suffix. Random detail comes
// from generators seeded with constants or with hashes of names, so a name leads to the same seed
// on each run. Sprites start from a fully transparent canvas, while sky faces are forced opaque at
// the end.
constexpr float PI = 3.14159265f;

// A blob of soft spots scattered around the centre (blood, smoke, fire).
canvas_t cloud(uint32_t seed, int spots, float spread, float radius, colour_t inner, colour_t outer) {
    // The empty background carries the outer colour at alpha 0, so texture filtering at the edge
    // blends towards that tint rather than black.
    canvas_t c(64, 64, rgb(outer.r, outer.g, outer.b, 0));
    toolRandom_t rnd(seed);
    c.softSpot(32, 32, radius * 1.3f, inner, 1.2f);
    for (int i = 0; i < spots; ++i) {
        // The distance is drawn evenly along the radius, not over the area, so the spots crowd
        // towards the centre.
        float a = rnd.unit() * 2 * PI, d = rnd.unit() * spread;
        float r = radius * (0.4f + 0.6f * rnd.unit());
        // d / spread runs from the inner colour at the centre to the outer one at the rim: with
        // spread 16, a spot 4 pixels out is a quarter of the way. spread must not be zero.
        c.softSpot(32 + d * std::cos(a), 32 + d * std::sin(a), r, mix(inner, outer, d / spread), 1.5f);
    }
    return c;
}

canvas_t spark() {
    canvas_t c(64, 64, rgb(255, 220, 120, 0));
    c.softSpot(32, 32, 30, rgb(255, 200, 80, 160), 2.5f);
    for (int k = 0; k < 8; ++k) {
        // Even rays are 28 long and lie on the axes; odd ones are 14 long and lie on the
        // diagonals, as with k = 1 at 45 degrees.
        float a = k * PI / 4, len = k % 2 ? 14.0f : 28.0f;
        c.line(32, 32, 32 + len * std::cos(a), 32 + len * std::sin(a), 2, rgb(255, 240, 180, 220));
    }
    // The white core comes last to hide the point where the rays cross.
    c.softSpot(32, 32, 8, rgb(255, 255, 255, 255), 1);
    return c;
}

canvas_t bulletHole() {
    canvas_t c(64, 64, rgb(40, 35, 30, 0));
    toolRandom_t rnd(11);
    for (int k = 0; k < 7; ++k) {
        // Cracks are at least 14 long so that they show beyond the hole of radius 7 painted over
        // their inner ends.
        float a = rnd.unit() * 2 * PI, len = 14 + rnd.unit() * 14;
        c.line(32, 32, 32 + len * std::cos(a), 32 + len * std::sin(a), 1.5f, rgb(30, 25, 20, 200));
    }
    c.softSpot(32, 32, 18, rgb(60, 50, 40, 180), 1);
    c.fillCircle(32, 32, 7, rgb(10, 8, 6, 255));
    return c;
}

canvas_t grenadeSprite() {
    canvas_t c(32, 32, rgb(60, 90, 40, 0));
    c.fillCircle(16, 17, 11, rgb(70, 100, 45));
    // The bands stay within the body, which spans x 5 to 27 and y 6 to 28.
    c.line(6, 17, 26, 17, 2, rgb(35, 55, 25));
    c.line(16, 6, 16, 28, 2, rgb(35, 55, 25));
    c.fillRect(13, 2, 20, 7, rgb(160, 160, 160));
    c.softSpot(12, 12, 5, rgb(255, 255, 255, 90), 1);
    return c;
}

canvas_t missileSprite() {
    canvas_t c(64, 64, rgb(255, 150, 40, 0));
    // Glows go from wide to narrow; in the opposite order the orange would tint the bright core.
    c.softSpot(32, 32, 31, rgb(255, 120, 20, 200), 1.6f);
    c.softSpot(32, 32, 16, rgb(255, 230, 120, 255), 1.2f);
    c.fillCircle(32, 32, 5, rgb(255, 255, 230));
    return c;
}

// The alpha of col affects the ring alone; the two glows set their own.
canvas_t glowRing(colour_t col) {
    canvas_t c(64, 64, rgb(col.r, col.g, col.b, 0));
    c.softSpot(32, 32, 30, rgb(col.r, col.g, col.b, 120), 2);
    c.ring(32, 32, 20, 6, col);
    c.softSpot(32, 32, 10, rgb(255, 255, 255, 200), 1.5f);
    return c;
}

canvas_t laserMine() {
    canvas_t c(32, 32, rgb(255, 0, 0, 0));
    c.softSpot(16, 16, 15, rgb(255, 30, 30, 200), 1.5f);
    c.fillCircle(16, 16, 4, rgb(255, 200, 200));
    c.ring(16, 16, 9, 1.5f, rgb(255, 60, 60, 230));
    return c;
}

}  // namespace

// Names must match exactly, and an unknown one throws. Depth 32 keeps the alpha that the sprites
// depend on.
picture_t makeParticleTexture(const std::string& name) {
    if (name == "blood.tga") return {cloud(1, 10, 16, 12, rgb(200, 10, 10, 255), rgb(120, 0, 0, 200)), 32};
    if (name == "blood2.tga") return {cloud(2, 14, 20, 10, rgb(130, 0, 0, 255), rgb(70, 0, 0, 220)), 32};
    if (name == "blood_impact.tga") return {cloud(3, 6, 10, 16, rgb(230, 30, 30, 230), rgb(160, 0, 0, 150)), 32};
    if (name == "fire.tga") return {cloud(4, 12, 14, 14, rgb(255, 230, 120, 255), rgb(255, 80, 0, 200)), 32};
    // The three smoke textures share their spot count, spread and radius, so the seed is what
    // gives each its own shape.
    if (name == "smoke.tga") return {cloud(5, 12, 16, 14, rgb(150, 150, 150, 170), rgb(110, 110, 110, 120)), 32};
    if (name == "smoke2.tga") return {cloud(6, 12, 16, 14, rgb(80, 80, 80, 190), rgb(50, 50, 50, 140)), 32};
    if (name == "smokehe.tga") return {cloud(7, 12, 16, 14, rgb(225, 225, 220, 180), rgb(190, 190, 185, 120)), 32};
    if (name == "tire.tga") return {spark(), 32};
    if (name == "torch2.tga") return {bulletHole(), 32};
    if (name == "grenade.tga") return {grenadeSprite(), 32};
    if (name == "missile.tga") return {missileSprite(), 32};
    if (name == "hegrenade.tga") return {glowRing(rgb(255, 140, 30)), 32};
    if (name == "lazer1.tga") return {laserMine(), 32};
    throw basic_exception(("no maker for particle texture " + name).c_str());
}

namespace {

// The stars flag also makes the sun disc smaller, 12 instead of 20, so it serves as the night
// setting as a whole.
struct skyLook_t {
    colour_t zenith, horizon, ground;
    bool stars;
    colour_t sun;  // alpha 0: none
};

skyLook_t skyLook(const std::string& name) {
    if (name == "night") return {rgb(5, 8, 25), rgb(30, 40, 80), rgb(10, 10, 15), true, rgb(230, 230, 255, 255)};
    if (name == "dusk") return {rgb(40, 30, 90), rgb(250, 140, 60), rgb(40, 25, 20), false, rgb(255, 200, 90, 255)};
    // any other sky: a day sky whose tint follows the name
    uint32_t h = nameHash(name);
    // Red and green take different bits of the hash so that they vary separately, within 40 to 99
    // and 90 to 149. A hash of 1000 gives red 80 and green 93.
    return {rgb(40 + h % 60, 90 + (h >> 8) % 60, 200), rgb(190, 210, 235), rgb(70, 65, 55), false,
            rgb(255, 250, 220, 255)};
}

}  // namespace

// Side faces run from the horizon colour at the bottom (t = 0) to the zenith at the top, so they
// meet the "up" face (zenith) and the "dn" face (ground) without a seam.
picture_t makeSkyFace(const std::string& skyName, const std::string& suffix) {
    const skyLook_t look = skyLook(skyName);
    const int n = 256;
    picture_t p{canvas_t(n, n), 24};
    canvas_t& c = p.canvas;
    if (suffix == "up") {  // zenith at the edges, deeper towards the middle
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // The larger of the two axis distances makes square contours, so all four borders
                // get nearly the plain zenith colour, as the top row of the side faces has. At x =
                // 0, d is about 0.996.
                float d = std::max(std::fabs(x + 0.5f - n / 2.0f), std::fabs(y + 0.5f - n / 2.0f)) / (n / 2.0f);
                c.set(x, y, mix(mix(look.zenith, rgb(0, 0, 0), 0.35f), look.zenith, d));
            }
        if (look.stars) {
            // The suffix is part of the seed, so faces of one sky do not repeat the same stars.
            toolRandom_t rnd(nameHash(skyName + suffix));
            for (int i = 0; i < 200; ++i)
                c.fillCircle(rnd.unit() * n, rnd.unit() * n, 0.6f + rnd.unit() * 0.8f, rgb(255, 255, 255, 120 + rnd.next() % 136));
        }
    } else if (suffix == "dn") {
        // c is a reference, so this assignment replaces the canvas inside p.
        c = canvas_t(n, n, look.ground);
        toolRandom_t rnd(nameHash(skyName + suffix));
        for (int i = 0; i < 400; ++i)
            c.fillCircle(rnd.unit() * n, rnd.unit() * n, 1 + rnd.unit() * 3, mix(look.ground, rgb(0, 0, 0), 0.3f));
    } else {
        for (int y = 0; y < n; ++y) {
            float t = y / float(n - 1);  // 0 at the top row
            // The upper half blends zenith into horizon and the lower half horizon into ground.
            // The powers shape the blend: at t = 0.25 it is only about 0.33 of the way to the
            // horizon, while at t = 0.6 it is already about 0.52 of the way to the ground.
            colour_t col = t < 0.5f ? mix(look.zenith, look.horizon, std::pow(t * 2, 1.6f))
                                    : mix(look.horizon, look.ground, std::pow((t - 0.5f) * 2, 0.4f));
            for (int x = 0; x < n; ++x) c.set(x, y, col);
        }
        if (look.stars) {
            toolRandom_t rnd(nameHash(skyName + suffix));
            for (int i = 0; i < 120; ++i) {
                // Stars keep to the top 45 percent, above y 115.2, clear of the horizon at 128.
                float x = rnd.unit() * n, y = rnd.unit() * n * 0.45f;
                c.fillCircle(x, y, 0.6f + rnd.unit() * 0.8f, rgb(255, 255, 255, 120 + rnd.next() % 136));
            }
        }
        // One face alone carries the sun. It is painted before the hills so that they can overlap
        // its glow.
        if (suffix == "ft") {
            c.softSpot(n * 0.6f, n * 0.42f, 50, rgb(look.sun.r, look.sun.g, look.sun.b, 110), 2);
            c.fillCircle(n * 0.6f, n * 0.42f, look.stars ? 12 : 20, look.sun);
        }
        // hills along the horizon
        toolRandom_t rnd(nameHash(skyName) + 3);
        // The generator's seed leaves out the suffix, so the two letters are what shift the hills
        // from face to face. The suffix needs at least two characters here.
        float phase = rnd.unit() * 6 + suffix[0] + suffix[1];
        for (int x = 0; x < n; ++x) {
            // The height stays between -3 and 23, and filling runs down to row 131, so even the
            // lowest point paints a row and the hill band has no break.
            float hgt = 10 + 8 * std::sin(x * 0.03f + phase) + 5 * std::sin(x * 0.11f + phase * 2);
            for (int y = int(n / 2 - hgt); y < n / 2 + 4; ++y) c.set(x, y, mix(look.ground, look.horizon, 0.25f));
        }
    }
    // sky faces are opaque 24-bit pictures
    for (size_t i = 3; i < c.px.size(); i += 4) c.px[i] = 255;
    return p;
}

picture_t makeVehicleTexture() {
    picture_t p{canvas_t(256, 256, rgb(85, 95, 55)), 32};
    canvas_t& c = p.canvas;
    toolRandom_t rnd(17);
    for (int i = 0; i < 40; ++i) {  // camouflage patches
        // Dark and light patches alternate, so neither colour ends up buried under the other.
        colour_t col = i % 2 ? rgb(60, 70, 40) : rgb(110, 105, 70);
        c.fillCircle(rnd.unit() * 256, rnd.unit() * 256, 10 + rnd.unit() * 22, col);
    }
    for (int x = 0; x < 256; x += 64) c.line(x, 0, x, 256, 2, rgb(40, 45, 25));
    c.line(0, 128, 256, 128, 2, rgb(40, 45, 25));
    // Rivets sit 8 pixels right of each panel line, at y 8, 128 and 248.
    for (int x = 8; x < 256; x += 64)
        for (int y = 8; y < 256; y += 120) c.fillCircle(x, y, 2, rgb(30, 30, 30));
    // Markings come last, over the patches and seams.
    c.text("GIGN", FONT_SANS_BOLD, 36, 128, 40, rgb(230, 230, 230, 220), ALIGN_CENTRE);
    c.text("BV-01", FONT_MONO_BOLD, 24, 128, 170, rgb(20, 20, 20, 230), ALIGN_CENTRE);
    return p;
}
