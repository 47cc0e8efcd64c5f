// data_protection.h - sealing short secrets for the current user.
//
// A secret is sealed with a random key of this user's, kept in "brennavolt/protect.key" under
// $XDG_CONFIG_HOME (or ~/.config), made with mode 0600 on first use. The sealed text is
// base64 (URL alphabet, no padding) of nonce + MAC + cipher text: letters, digits, '-' and '_'
// only, and at least SEALED_TEXT_MIN_LENGTH characters long.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t SEALED_TEXT_MIN_LENGTH = 54;  // an empty secret: 40 bytes in base64

// The sealed printable text; empty when no key could be read or made.
std::string protectText(const std::string& clear);
// Opens a sealed text with this user's key; false when it is not one or does not open.
bool unprotectText(const std::string& sealed, std::string& clear);
