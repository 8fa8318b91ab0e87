// Text conversions of the recording commands: CP932 codes in hexadecimal
// and back, UTF-16 codes, half and full width, kana, letter case.
#pragma once
#include <string>

namespace miqor {

// CP932 code of one character (below 0x100: one byte); 0 when it has none.
unsigned cp932Code(char16_t c);
// The character of a CP932 code (one or two bytes); 0 when none.
char16_t cp932Char(unsigned code);

std::u16string hexOfCp932(const std::u16string& s);   // jA
std::u16string cp932OfHex(const std::u16string& s);   // ja
std::u16string hexOfUtf16(const std::u16string& s);   // jU
std::u16string utf16OfHex(const std::u16string& s);   // ju
std::u16string toHalfWidth(const std::u16string& s);  // jB
std::u16string toFullWidth(const std::u16string& s);  // jW
std::u16string toKatakana(const std::u16string& s);   // jK
std::u16string toHiragana(const std::u16string& s);   // jH
std::u16string toUpper(const std::u16string& s);      // jJ
std::u16string toLower(const std::u16string& s);      // jj
std::u16string toProper(const std::u16string& s);     // jO
size_t cp932Length(const std::u16string& s);          // JB

}  // namespace miqor
