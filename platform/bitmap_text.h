// bitmap_text.h - texts in GLUT's bitmap fonts, each glyph compiled once into a display list of the
// current context, a whole text drawn with one glCallLists.
#pragma once

// Draws text at the current raster position in a GLUT bitmap font (GLUT_BITMAP_8_BY_13...): the pixels
// and the raster advance of glutBitmapCharacter for each byte. Nothing when GLUT cannot start (no display).
// Main thread only, with a current context.
void drawBitmapText(void* font, const char* text);

// Forgets the glyph lists built in context (an SDL_GLContext), before that context is deleted.
void forgetBitmapTextLists(void* context);
