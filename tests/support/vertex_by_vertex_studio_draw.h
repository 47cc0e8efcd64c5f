// vertex_by_vertex_studio_draw.h - a posed player model drawn one glVertex at a time, each triangle
// command a strip or a fan between glBegin and glEnd: the plain reference that the model's own drawing
// is compared with.
#pragma once

class Model_MDL;

// As Model_MDL::drawPlayer(2): placed, posed, lit and drawn, the matrix given back.
void drawPlayerVertexByVertex(Model_MDL& model);
