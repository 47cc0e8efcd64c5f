// weapons_document.h - the weapons document the program carries, and its reader.
#pragma once

#include "core/weapons_table.h"

#include <iosfwd>
#include <string_view>

// The XML text of the built-in weapons document (document type "Armes", root armes_bv).
std::string_view weaponsDocumentText();

// Overwrites records from a weapons document. The root's element children fill
// records 0, 1, ... in order (their lvl and cat attributes are not read); records the
// document does not reach keep their values. A value the game could not use (see
// weapon_value_limits.h) keeps the compiled-in value, with a line on log (may be null).
// Throws basic_exception, leaving every record untouched, when the text is not
// well-formed XML or has no root element.
void parseWeaponsDocument(arme_t records[WEAPON_COUNT], std::string_view text, std::ostream* log);

// parseWeaponsDocument over the built-in document, diagnostics to the standard error
// stream; ends the program with exit status 1 when that document cannot be read.
void parseWeaponsXml(arme_t records[WEAPON_COUNT]);
