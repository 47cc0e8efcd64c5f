// entity_values.h - reading numbers out of entity values the way the map format writes them.
#pragma once

// Reads up to count integers separated by blanks; stops at the first text that is not an
// integer. Returns how many were read; out-of-range values are clamped to int.
int scanInts(const char* text, int* out, int count);
// The number of a brush-model reference "*N"; false when the text does not have that form.
bool scanModelNumber(const char* text, int& out);
