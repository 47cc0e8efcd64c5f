// com_error.cpp - the "erreur COM" box text: code in 8 hex digits, meaning, source, description.
#include "platform/com_error.h"

#include <cstdio>

#include "platform/message_box.h"

std::string comError_t::boxText() const {
    // "Code = %08lx , Code meaning = %s tSource = %s tDescription = %s" and the closing
    // line, in Latin-1 ("enregistr\xe9") like every text of the game.
    char code[16];
    std::snprintf(code, sizeof code, "%08lx", (unsigned long)(uint32_t)errorCode);
    return std::string("Code = ") + code + " , Code meaning = " + errorMeaning + " tSource = " + errorSource +
           " tDescription = " + errorDescription + "\n\nMSXML4.dll non enregistr\xe9";
}

void showComError(const comError_t& error) { messageBox(COM_ERROR_CAPTION, error.boxText().c_str(), MB_OK); }
