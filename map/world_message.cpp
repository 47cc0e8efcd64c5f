// world_message.cpp - worldMessage: the centre text box of the World, or the standard error stream.
#include "map/world_message.h"

#include <cstdio>

#include "core/diagnostics.h"
#include "map/world.h"

void worldMessage(const char* text, int colour) {
    if (!text) text = "";
    if (world.messageBox)
        world.messageBox->addLine(text, colour);
    else
        diagnostic("%s\n", text);
}
