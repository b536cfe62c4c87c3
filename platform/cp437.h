// Code page 437, the PC's character set: every byte of the screen model is one of its
// characters; typed characters are turned back into it.
#pragma once

#include <cstddef>
#include <string>

// The character a byte shows: 0x00 as a blank, 0x01-0x1F and 0x7F as the PC's glyphs.
char32_t cp437_vers_unicode(unsigned char octet);

// The byte showing `point`, or -1 when code page 437 lacks it.
int unicode_vers_cp437(char32_t point);

// The code page 437 text nearest to a character it lacks that keyboards and pasted text give:
// "'" for a typographic apostrophe, "-" for a dash, "OE" for the ligature, "EUR" for the euro
// sign; null when there is none.
const char* texte_cp437_proche(char32_t point);

// Code page 437 text as UTF-8, each byte as the character it shows; stops at a 0 byte or
// after `taille` bytes.
std::string cp437_vers_utf8(const char* octets, std::size_t taille);
