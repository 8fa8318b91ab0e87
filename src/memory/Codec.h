// Text file encodings: CP932 (strict both ways) and UTF-8.
#pragma once
#include <optional>
#include <string>

namespace miqor {

// Decodes CP932 bytes. Returns nothing when a byte sequence is not CP932.
std::optional<std::u16string> decodeCp932(const std::string& bytes);
// Encodes to CP932. Returns nothing when a character has no CP932 form.
std::optional<std::string> encodeCp932(const std::u16string& text);
// The one decoding rule for program and text files: a UTF-8 byte-order
// mark is dropped; bytes that are valid UTF-8 and hold non-ASCII bytes are
// UTF-8; everything else is strict CP932. Nothing when the bytes are
// neither.
std::optional<std::u16string> decodeTextFile(const std::string& bytes);
// UTF-8 to UTF-16 (the input must be valid UTF-8).
std::u16string utf8To16(const std::string& bytes);
// Strict UTF-8 check (no overlongs, no surrogates).
bool isValidUtf8(const std::string& bytes);
// CP932 code of one character in hexadecimal ("59", "82A0"); "3F" when none.
std::u16string cp932Hex(char16_t c);
// LF line ends (not preceded by CR) become CR LF.
std::u16string lfToCrLf(const std::u16string& t);

}  // namespace miqor
