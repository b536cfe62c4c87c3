// Code page 437, the PC's character set: every byte of the screen model is one of its
// characters; typed characters are turned back into it.
#pragma once

// The character a byte shows: 0x00 as a blank, 0x01-0x1F and 0x7F as the PC's glyphs.
char32_t cp437_vers_unicode(unsigned char octet);

// The byte showing `point`, or -1 when code page 437 lacks it.
int unicode_vers_cp437(char32_t point);
