// The show-as commands "@": extended display, characters, binary,
// hexadecimal, degree and time texts, and the state queries.
#include "engine/Formats.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "memory/Codec.h"

namespace miqor {

std::u16string Machine::extDisplayText() const {
    // extText is given the two IntReg digit settings and the IntReg exponent setting.
    return extText(IntReg[qor::kIntDigitsHi], IntReg[qor::kIntDigitsLo], IntReg[qor::kIntDecExp]);
}

void Machine::printAtColumn(const std::u16string& s) {
    // PrntC is called with the column set to 2, and the column is then put back to 4, the value a
    // run starts with.
    PrntPtX = 2;
    PrntC();
    cv.print(s);
    PrntPtX = 4;
}

// The "@" commands: the three show characters display the extended text at once; S, W and T push a
// value; A, U, b, h, d and t need a second character, where "'" prints the result and '"' appends
// it to the data text.
void Machine::VBTr1() {
    if (DLLSt == 1) StsReg[qor::kStsMode] = 1;
    const char16_t C = next();
    auto pushValue = [&](double v) {
        // In native mode, the value only replaces X and the status mode becomes 2. Otherwise X is
        // pushed into Y first.
        if (DLLSt == 1) {
            StsReg[qor::kStsMode] = 2;
        } else {
            Y() = X();
        }
        X() = v;
    };
    switch (C) {
        case u'`':
            ui.setCaption(LblId::L2, extDisplayText());
            yield();
            return;
        case u'\'': printAtColumn(extDisplayText()); return;
        case u'"': appendDataLine(extDisplayText()); return;
        case u'A':
        case u'U':
        case u'b':
        case u'h':
        case u'd':
        case u't': break;
        case u'D':
            if (DLLSt == 1) {
                std::u16string text;
                if (subs.engineVersion(*this, text)) printAtColumn(text);
            }
            return;
        case u'S': pushValue(DLLSt == 1 ? 1 : 0); return;
        case u'W': pushValue(ui.layout.WndLayout); return;  // the window layout number
        case u'T': pushValue(DfTmHlt); return;
        default: Err(ek::ErMsg, u"@_", u"VBTr1"); return;
    }
    const char16_t O = next();
    if (O != u'\'' && O != u'"') {
        Err(ek::ErMsg, std::u16string(u"@") + C + u"_", u"VBTr1");
        return;
    }
    const double x = NmbrReg;
    std::u16string text;
    switch (C) {
        case u'A': {
            // Codes from 32 to 255 are accepted. Codes below 128 are themselves; the others are
            // decoded as one CP932 byte, giving "?" when that fails.
            if (inLongRange(x) && toLong(x) >= 32 && toLong(x) <= 255) {
                Long code = toLong(x);
                if (code < 128) {
                    text = std::u16string(1, static_cast<char16_t>(code));
                } else {
                    auto d = decodeCp932(std::string(1, static_cast<char>(code)));
                    text = d && !d->empty() ? *d : u"?";
                }
            } else {
                text = u"範囲外  20≦X≦FF [H]";
            }
            break;
        }
        case u'U':
            if (inLongRange(x) && toLong(x) >= 32 && toLong(x) <= 65535)
                text = std::u16string(1, static_cast<char16_t>(toLong(x)));
            else text = u"範囲外  0020≦X≦FFFF [H]";
            break;
        case u'b':
            if (!inLongRange(x)) {
                Err(ek::TmpMEr, u"X @b", u"ABinTr");
                return;
            }
            // Truncates, so 5.9 shows as 5.
            text = binText(truncLong(x)) + u"[b]";
            break;
        case u'h':
            if (!inLongRange(x)) {
                Err(ek::TmpMEr, u"X @h", u"VBTr1");
                return;
            }
            text = hexText(truncLong(x)) + u"[H]";
            break;
        default: {  // d, t
            bool out = false;
            // out is set when the value's magnitude is outside the range shown in the caption; the
            // text is still shown.
            text = degreeText(x, C == u't', out);
            if (out) ui.setCaption(LblId::L2, u"範囲外  |x| ≦ 10^50");
            break;
        }
    }
    if (O == u'\'') {
        printAtColumn(text);
    } else {
        tb.appendDataText(text);
    }
}

}  // namespace miqor
