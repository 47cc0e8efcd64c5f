// gl_state.h - the fixed OpenGL state that the map drawing and the frame expect.
#pragma once

// No smoothing, stipple, dithering, normalisation or logic operation; 2D texturing with
// GL_MODULATE; depth test GL_LEQUAL with depth writes; blend (GL_SRC_ALPHA,
// GL_ONE_MINUS_SRC_COLOR); perspective hint GL_NICEST; front faces culled.
void applyFixedGlState();
