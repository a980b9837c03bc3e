// SPDX-License-Identifier: MIT
// The dmfont barcode font, embedded as WOFF2 bytes for pages that carry their own font and as
// TrueType bytes for drawing it with FreeType.
#ifndef DMFONT_EMBEDDED_FONT_H
#define DMFONT_EMBEDDED_FONT_H

// The WOFF2 file, kDmfontWoff2Size bytes long.
extern "C" const unsigned char kDmfontWoff2[];
extern "C" const unsigned int kDmfontWoff2Size;
// The TrueType file, kDmfontTtfSize bytes long (for drawing with FreeType).
extern "C" const unsigned char kDmfontTtf[];
extern "C" const unsigned int kDmfontTtfSize;
// The font's family name, as in its name table (a NUL-terminated string).
extern "C" const char kDmfontFamily[];

#endif  // DMFONT_EMBEDDED_FONT_H
