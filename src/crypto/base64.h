// Base64 of RFC 4648: the standard alphabet with '=' padding.
//
// The decoder is tolerant: it accepts text broken into lines or separated by blanks (CR, LF, TAB,
// space) as long as every break falls between groups of four characters, and it never fails on
// bad characters, which only yield fewer or odd bytes. Callers that must detect damage check what
// the decoded bytes are supposed to look like.
#ifndef VELMORA_CRYPTO_BASE64_H
#define VELMORA_CRYPTO_BASE64_H

#include <cstddef>
#include <string>

// Encodes *length bytes into a NUL-terminated text allocated with malloc (release it with free)
// and sets *length to its number of characters. Null, with *length untouched, when data or
// length is null, *length is 0, or the buffer cannot be obtained.
char* Base64Encode(const unsigned char* data, unsigned* length);

// Decodes the NUL-terminated text into bytes allocated with malloc (release with free), NUL
// terminated, and sets *length to their number. Null when text is null or empty, or the buffer
// cannot be obtained. The text is split in place: separators are overwritten with NUL bytes, so
// pass a copy you own.
char* Base64Decode(char* text, int* length);

// The Base64 text of all bytes of the string; empty for an empty string.
std::string Base64EncodeText(std::string bytes);

// The bytes of a Base64 text up to its first NUL, zero bytes included; empty for an empty text.
std::string Base64DecodeText(std::string text);
// The same for the first length characters of text, up to a NUL among them; the text is only
// read, so it may be a part of a larger buffer.
std::string Base64DecodeText(const char* text, std::size_t length);

// Decodes as Base64DecodeText decodes into out and returns the number of bytes written. out
// needs room for length / 4 * 3 + 1 bytes, or is text itself: the bytes never overtake the
// characters still to be read, so a text decodes in place of its own characters.
std::size_t Base64DecodeInto(const char* text, std::size_t length, unsigned char* out);

#endif  // VELMORA_CRYPTO_BASE64_H
