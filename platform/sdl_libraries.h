// sdl_libraries.h - process-wide start and stop of SDL, SDL_ttf and the GLUT bitmap fonts.
#pragma once

// SDL with no subsystem (SDL keeps its hands off SIGINT and SIGTERM), then SDL_ttf.
// Their results are not examined.
void startSdlLibraries();
void stopSdlLibraries();

// glutInit, once per process, so that the GLUT bitmap fonts can be drawn later; skipped
// (false) when there is no display, where GLUT would end the process.
bool startBitmapFonts();

// Keeps Mesa's driver loaded until the process ends, so that the leak checker of the
// sanitizer builds can still name it (a driver unloaded with its window leaves leaks of
// an unknown module that no suppression matches). No effect on anything else.
void keepGlDriverLoaded();
