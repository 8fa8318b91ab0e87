// The keys of QOR.INI: name, group, kind, default and the rule that
// brings a read value into its range. The order is the order in which the
// settings are written and shown.
#pragma once
#include <string>
#include <vector>

namespace miqor {

enum class IniGroup { Main, Window, Printer };

enum class KeyKind {
    Number,  // leading numeric part of the value
    Text,    // the value as written
    Path,    // text; a leading "%n" is replaced by macro n
    Color,   // hexadecimal, read by the colour reader of the settings
};

struct KeyDef {
    const char16_t* name;
    IniGroup group;
    KeyKind kind;
    double defNum;            // numbers and colours
    const char16_t* defText;  // texts and paths
    double (*clamp)(double);  // numbers: the range rule; nullptr none
    bool emptyAllowed;        // an empty value is a value (SndKy), not "keep the default"
};

// Every key of the [Main], [Window] and [Printer] tables, in saving order.
const std::vector<KeyDef>& iniKeys();
// The definition of a key, nullptr when it is not in the tables.
const KeyDef* findKey(const std::u16string& name);
// Index of a key in iniKeys(), -1 when unknown.
int keyIndex(const std::u16string& name);

// Text rules applied after reading: CrsMv other than "G", "R" becomes "J";
// PrEPg empty or "0" becomes "E".
std::u16string normalizeText(const KeyDef& k, const std::u16string& v);

// Range rules shared with the temporary settings and the layout prompts.
double clampScrMd(double v);  // |v|, whole part at most 5, fraction 0.2..0.99
double clampShare(double v);  // |v|, 0.05..0.95

// The built-in cipher key: every digit once.
inline constexpr const char16_t* kDefaultCipherKey = u"2749061538";

}  // namespace miqor
