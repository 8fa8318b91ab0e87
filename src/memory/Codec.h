// Text file encodings: CP932 (strict both ways) and UTF-8.
#pragma once
#include <optional>
#include <string>

namespace miqor {

// One CP932 code (a byte 00..FF, or lead << 8 | trail) to its UTF-16 unit;
// -1 when the code is no CP932 character.
int cp932UnitOf(unsigned code);
// Whether a byte starts a two-byte CP932 code.
inline bool isCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// The lowest CP932 code that reads as the unit; 0 when none (and for U+0000).
unsigned cp932LowestCode(char16_t c);
// The code encodeCp932 writes for the unit (the NEC and IBM rows that
// repeat a character are saved in one form); -1 when the unit has none.
long cp932SavedCode(char16_t c);

// Decodes CP932 bytes. Returns nothing when a byte sequence is not CP932.
std::optional<std::u16string> decodeCp932(const std::string& bytes);
// Encodes to CP932. Returns nothing when a character has no CP932 form.
std::optional<std::string> encodeCp932(const std::u16string& text);
// The one decoding rule for program and text files: a UTF-8 byte-order
// mark is dropped; bytes that are valid UTF-8 and hold non-ASCII bytes are
// UTF-8; everything else is strict CP932. Nothing when the bytes are
// neither.
std::optional<std::u16string> decodeTextFile(const std::string& bytes);
// The same with LF line ends (not preceded by CR) made CR LF, as texts
// hold them. Takes the bytes (they are empty afterwards) and copies no
// whole text on the way.
std::optional<std::u16string> decodeTextBytes(std::string& bytes);
// UTF-8 to UTF-16 (the input must be valid UTF-8).
std::u16string utf8To16(const std::string& bytes);
// Strict UTF-8 check (no overlongs, no surrogates).
bool isValidUtf8(const std::string& bytes);
// CP932 code of one character in hexadecimal ("59", "82A0"); "3F" when none.
std::u16string cp932Hex(char16_t c);
// LF line ends (not preceded by CR) become CR LF.
std::u16string lfToCrLf(const std::u16string& t);

}  // namespace miqor
