// font_files.h - the game's three fonts: data/polices when the data tool made it, else the
// system fonts it copies them from; a 2D projection for GL probes.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <filesystem>
#include <string>

inline std::string fontFile(const std::string& name) {
    const std::string local = "data/polices/" + name;
    if (std::filesystem::exists(local)) return local;
    if (name == "arialbd.ttf") return "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
    if (name == "rexlia free.ttf") return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
}

inline const char* const gameFonts[] = {"arialbd.ttf", "rexlia free.ttf", "DejaVuSansMono-Bold.ttf"};

// Window pixels, (0, 0) at the bottom-left, as the 2D overlay draws.
inline void pixelProjection(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, width, 0, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
