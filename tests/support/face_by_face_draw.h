// face_by_face_draw.h - the collected faces drawn one glDrawArrays per face, base textures then each face's
// lightmap multiplied over them: the plain reference that the map's own drawing is compared with.
#pragma once

class World;

// Draws the chains of the last collection pass; leaves the state as World::drawFaces does without light.
void drawFacesOneByOne(World& world);
