// Show commands and the column print position of the graph area.
#include "engine/Machine.h"
#include "engine/NumText.h"

namespace miqor {

void Machine::PrntC() {
    if (cv.currentY > 2000 - 1.2 * cv.textHeight(u"A")) {
        cv.currentY = 0;
        PrntPt = static_cast<int16_t>(PrntPt + PrntPtX * 1000);
        if (PrntPt >= 4000) {
            PrntPt = 0;
            cv.clear();
            cv.currentY = 0;
        }
    }
    cv.currentX = PrntPt;
}

std::u16string Machine::graphNumText(double v) const {
    std::u16string t = numText16(v);
    return (v < 0 ? u"" : u" ") + t + u" ";
}

namespace {
std::u16string graphText(const std::u16string& t) { return (t[0] == u'-' ? u"" : u" ") + t + u" "; }
}  // namespace

void Machine::printX(const std::u16string* xText) {
    PrntC();
    cv.print(xText ? graphText(*xText) : graphNumText(X()));
}

// A new line of the data text goes into the box while the box has room;
// once a tail is hidden, every later line goes to the end of the tail, so
// the lines stay in order. Neither path copies the whole text.
void Machine::appendDataLine(const std::u16string& s) {
    size_t box = ui.dataTextSize();
    if (!tb.DtTxtRear.empty() || box + 2 + s.size() > static_cast<size_t>(cfg.TxtEx < 0 ? 0 : cfg.TxtEx)) {
        tb.DtTxtRear += u"\r\n";
        tb.DtTxtRear += s;
    } else {
        ui.appendDataText(u"\r\n" + s);
    }
}

void Machine::cmdShowLbl(const std::u16string* xText) {
    ui.setCaption(LblId::L2, longText16(IntX()) + u"  " + (xText ? *xText : numText16(X())));
    yield();
}

void Machine::cmdShowGraph(const std::u16string* xText) {
    PrntPtX = 2;
    PrntC();
    cv.print(xText ? graphText(*xText) : graphNumText(X()));
    PrntPtX = 4;
    ui.setCaption(LblId::L2, longText16(IntX()));
    yield();
}

void Machine::cmdShowData(const std::u16string* xText) {
    appendDataLine(xText ? *xText : numText16(X()));
    ui.setCaption(LblId::L2, longText16(IntX()));
    yield();
}

}  // namespace miqor
