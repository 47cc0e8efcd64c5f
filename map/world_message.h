// world_message.h - the map's messages to the player (the centre text box once it exists).
#pragma once

// Colour codes of the text boxes.
constexpr int WORLD_MESSAGE_WHITE = 2;

// Prints a line for the player; until the text boxes exist it goes to the standard error stream.
void worldMessage(const char* text, int colour = WORLD_MESSAGE_WHITE);
