#pragma once
// The single-byte Windows code pages that rich-text files name for their 8-bit characters.

// The Unicode character of a byte in a code page; bytes below 0x80 are ASCII in all of them.
// A code page not known here reads as Windows-1252, the usual one.
char32_t DecodeCodePageByte(int codePage, unsigned char byte);

// The code page of a font's character set number (as in a font table), or the document's own
// when the character set names none of ours.
int CodePageOfCharset(int charset, int documentCodePage);

// The Unicode character of a byte in the Symbol font (the font's own encoding, not a code page).
char32_t DecodeSymbolFontByte(unsigned char byte);
