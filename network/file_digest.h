// file_digest.h - MD5 digests of whole files as text, and the network card's address.
#pragma once

// Writes the 32 lower-case hexadecimal digits of the file's MD5 digest and a NUL into dest (at
// least 33 characters). Returns false, leaving dest as it was, when the file cannot be opened or
// read to its end.
bool md5File(char* dest, const char* path);

// Writes the first non-loopback adapter's address with a non-zero address as 12 lower-case
// hexadecimal digits and a NUL into dest (at least 13 characters); returns 1. Returns 0, leaving
// dest as it was, when there is none.
int readMacAddress(char* dest);
