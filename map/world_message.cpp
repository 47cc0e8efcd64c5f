// world_message.cpp - worldMessage: the standard error stream until the centre text box is wired in.
#include "map/world_message.h"

#include <cstdio>

void worldMessage(const char* text, int) { std::fprintf(stderr, "%s\n", text ? text : ""); }
