// The record format of the memory dump "P*" (setting MDtRc) and the
// building of the dump record text ClcDt from its elements.
#pragma once
#include <optional>
#include <string>

namespace miqor {

struct DumpFormat {
    std::u16string label = u"MN";    // 1: "0", "N", "MN", "MN="
    std::u16string notation = u"0";  // 2: "0", "D", "T", "C", "CC", "DC", "DCC", "TC", "TCC"
    int lineLen = 80;                // 3: 10..1000
    int width = 0;                   // 4: 0 = "D" (chosen by the memory kind)
    std::u16string pad = u"RS";      // 5: "LZ", "LS", "RS"
    std::u16string join = u"L";      // 6: "L", "+", "*", "#", "+L", "*L", "#L"
    int headLen = 0;                 // 7: length used by "#", "#L"
    std::u16string dest = u"Z";      // 8: "0", "Z", "P", "M", "M+", "T", "T+", "F", "MF", "TF"

    bool comma() const;      // C, CC, DC, DCC, TC, TCC
    bool leadComma() const;  // CC, DCC, TCC
    bool degrees() const;    // D, DC, DCC
    bool times() const;      // T, TC, TCC
};

struct DumpFormatError {
    bool missingComma = false;  // else: a value outside the table
    int field = 0;              // 1-based
    std::u16string message() const;
};

// Parses and checks a format text. On error `err` says which field.
std::optional<DumpFormat> parseDumpFormat(const std::u16string& text, DumpFormatError& err);

// Builds ClcDt for one dump: begin(), add() per element, finish().
class DumpBuilder {
public:
    DumpBuilder(const DumpFormat& f, int width, std::u16string& clcDt) : f_(f), width_(width), out_(clcDt) {}
    void begin();
    // letter: the memory letter as labelled; value: its text; signedNumber:
    // the value is a number whose "-" may move into the label ("LZ").
    void add(const std::u16string& letter, long index, std::u16string value, bool signedNumber);
    void finish();

private:
    const DumpFormat& f_;
    int width_;
    std::u16string& out_;
    std::u16string line_;
    size_t start_ = 0;  // where this dump's part of ClcDt begins
};

// Adds a line to a record text, starting a new line first when needed.
void addLine(std::u16string& text, const std::u16string& line);

}  // namespace miqor
