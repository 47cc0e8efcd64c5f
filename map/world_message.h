// world_message.h - the map's messages to the player, in the centre text box.
#pragma once

#include "graphics/chat_box.h"

// Prints a line in the World's centre text box; before the box is set, on the standard error stream.
void worldMessage(const char* text, int colour = CCHAT_WHITE);
