// QOR.INI as text: decoding, the kept preamble and tail, reading the key
// lines into values and writing the settings text back. No file access
// here (Settings does that), so every rule can be tested on strings.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Keys.h"

namespace miqor {

enum class IniEncoding { Cp932, Utf8, Utf8Bom };

// Decodes the file's bytes: UTF-8 when valid (a BOM is remembered and
// dropped from the text), else strict CP932. False when neither.
bool decodeIni(const std::string& bytes, std::u16string& text, IniEncoding& enc);
// Encodes in the file's encoding. CP932 that cannot hold every character
// becomes UTF-8 (enc is changed) so that nothing typed is lost.
std::string encodeIni(const std::u16string& text, IniEncoding& enc);

// The same for a whole file whose tail ("[Comment]" to the end) is only
// kept: the tail stays bytes and is never decoded (it only decides UTF-8
// for a head of plain ASCII), so a long comment block costs nothing and
// comes back as it was. `head` is the text before it.
bool decodeIniHead(const std::string& bytes, std::u16string& head, std::string& tail, IniEncoding& enc);
// Offset of the line beginning with "[Comment]" (any case) in the file's
// bytes, its size when there is none. A line break byte is never part of a
// two-byte CP932 character, so the search works on both encodings.
size_t iniTailAt(std::string_view bytes, size_t from = 0);
// The bytes of a file: head in `enc`, then the kept tail. When the head
// needs UTF-8 although the file was CP932, the tail is carried over too.
std::string encodeIniFile(const std::u16string& head, const std::string& tail, IniEncoding& enc);

// The lines that saving keeps: everything before the "[Main]" line, and
// everything from the first line beginning with "[Comment]" (any case).
struct IniParts {
    std::u16string preamble;  // up to and with the line break before "[Main]"
    std::u16string body;      // from "[Main]" to the tail
    std::u16string tail;      // from "[Comment]" to the end of the file
    size_t readEnd = 0;       // length of preamble + body: what reading looks at
};
IniParts splitIni(const std::u16string& text);

// Value of one key.
struct IniValue {
    double num = 0;
    std::u16string text;
    bool operator==(const IniValue&) const = default;
};

// One copy of every setting.
struct IniValues {
    std::vector<IniValue> key;                    // by index of iniKeys()
    std::array<std::array<double, 10>, 3> crs{};  // CrsJ, CrsG, CrsR presets
};

// The defaults of the table, folders being `home`.
IniValues defaultValues(const std::u16string& home);

// A line that is not one of the tables' keys but is kept for saving.
struct KeptLine {
    std::u16string section;  // the last "[...]" line before it ("" none)
    std::u16string line;     // as read, without its line break
};

struct IniRead {
    IniValues v;
    std::vector<std::pair<int, std::u16string>> exctF;  // A memory number, text
    std::vector<std::u16string> files;                  // File0, File1, ... values in order
    std::vector<KeptLine> kept;                         // unknown keys and macro lines after "[Main]"
    std::u16string unknownKey;                          // the last key that is not defined ("" none)
    std::u16string colorError;                          // message of a colour that stopped reading
};

// Reads the key lines of text[0, parts.readEnd) over `r` (which holds the
// defaults when called).
void readIni(const std::u16string& text, const IniParts& parts, IniRead& r);

// Leading numeric part of a value, as numbers are read from the file
// ("12abc" 12, "-1.5e2x" -150, "abc" 0).
double leadingValue(std::u16string_view s);

// A number in its ordinary decimal form.
std::u16string iniNumText(double v);
// The value text of key i as written and shown.
std::u16string iniValueText(int i, const IniValue& v);

// What is written between the preamble and the tail (and shown by the
// settings display): the groups in order. withKey: the cipher key's value
// (only for the file; displays show "CmcBT=").
struct IniOut {
    const IniValues* v = nullptr;
    const std::vector<std::u16string>* memA = nullptr;   // A memories for [ExctF]
    const std::vector<std::u16string>* files = nullptr;  // recent files for [File]
    const std::vector<KeptLine>* kept = nullptr;
    bool withKey = false;
};
std::u16string settingsText(const IniOut& o);

}  // namespace miqor
