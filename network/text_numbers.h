// text_numbers.h - numbers read from the start of a text, as the C library's atoi and atof read
// them, without their undefined behaviour on overflow.
#pragma once

#include <string>

// Leading blanks, a sign and decimal digits; 0 when the text does not begin with a number.
// Values past the int range are clamped to it.
int leadingInt(const std::string& text);
// A decimal number as atof reads it; 0 when there is none. May be infinite or NaN.
double leadingDouble(const std::string& text);
