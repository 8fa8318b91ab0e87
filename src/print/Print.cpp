#include "print/Print.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "settings/Settings.h"

namespace miqor {

namespace {
const char16_t* kFieldKeys[6] = {u"PrPUL", u"PrPUC", u"PrPUR", u"PrPDL", u"PrPDC", u"PrPDR"};
std::u16string today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[16];
    std::snprintf(b, sizeof b, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return u16(b);
}
}  // namespace

Print::Print(Machine& m) : m_(m) { m_.subs.add(this); }
Print::~Print() { m_.subs.remove(this); }

const char16_t* Print::fieldWord(int f) {
    switch (f) {
        case 1: return u"ファイル名";
        case 2: return u"ページ数";
        case 3: return u"日付";
        default: return u"なし";
    }
}

void Print::load() {
    if (Settings* s = m_.subs.find<Settings>()) {
        in.PrUSp = s->num(u"PrUSp");
        in.PrDSp = s->num(u"PrDSp");
        in.PrLSp = s->num(u"PrLSp");
        in.PrRSp = s->num(u"PrRSp");
        in.PrUDf = s->num(u"PrUDf");
        in.PrLDf = s->num(u"PrLDf");
        in.PrSDf = s->num(u"PrSDf");
        in.PrEDf = s->num(u"PrEDf");
        in.PrnDv = static_cast<int>(s->num(u"PrnDv"));
        in.PrLNo = static_cast<int>(s->num(u"PrLNo"));
        in.PrDrc = static_cast<int>(s->num(u"PrDrc"));
        in.PrEPg = s->text(u"PrEPg");
        PrPDf = static_cast<int>(s->num(u"PrPDf"));
        PrClM = static_cast<int>(s->num(u"PrClM"));
        for (int i = 0; i < 6; ++i) fields[static_cast<size_t>(i)] = static_cast<int>(s->num(kFieldKeys[i]));
    }
    in.fontSize = m_.cfg.TFnSz > 0 ? m_.cfg.TFnSz : 10.5;
    in.TPagS = 1;
    in.TPSz1 = 297;
    in.TPSz2 = 210;
    TStPgNmbr = 1;
    TPctrY.clear();
    LMssgPr.clear();
    PrntPrvwSw = 0;
    loaded_ = true;
}

void Print::unload() {
    BCncl();
    loaded_ = false;
    visible = false;
}

bool Print::LblPgA() {
    printText_ = printText(source, in.PrnDv);
    layout = PprSzTr(in, printText_, sourceName);
    LMssgPr = layout.LMssgPr;
    return layout.ok;
}

double Print::width(const std::u16string& s) const {
    double w = 0;
    for (char16_t c : s) w += printColumns(c);
    return w * layout.FntWdth;
}

PrintPage& Print::page() {
    if (doc_.pages.empty()) doc_.pages.emplace_back();
    return doc_.pages.back();
}

void Print::put(double x, double y, const std::u16string& s) { page().runs.push_back(PrintRun{x, y, s}); }

void Print::newPage() { doc_.pages.emplace_back(); }

double Print::footerTop() const { return layout.PprSzY - std::fabs(in.PrDSp) - layout.FntHght; }

void Print::printFields(int first, double y) {
    const double right = std::fabs(in.PrRSp);
    for (int i = 0; i < 3; ++i) {
        std::u16string t;
        switch (fields[static_cast<size_t>(first + i)]) {
            case 1: t = sourceName; break;
            case 2: t = numText16(PrntPgNmbr); break;
            case 3: t = today(); break;
            default: continue;
        }
        double x = layout.PrStDX;
        if (i == 1) x = std::round((layout.PrStDX + (layout.PprSzX - layout.PrStDX - right - width(t)) / 2) * 10) / 10;
        if (i == 2) x = std::round((layout.PprSzX - right - width(t)) * 10) / 10;
        put(x, y, t);
    }
}

// The text region starts below the header's line on every sheet.
void Print::header() {
    if (fields[0] || fields[1] || fields[2]) printFields(0, layout.PrStDY);
    PctrPrntPt = layout.PrStDY + layout.FntHght + std::fabs(in.PrSDf);
}

void Print::footer() {
    if (fields[3] || fields[4] || fields[5]) printFields(3, footerTop());
}

void Print::BPrntSt() {
    if (PrntPrvwSw != 0) return;
    if (!LblPgA()) {
        LMssgPr = u"サイズ設定が正しくない";
        return;
    }
    if (!device) {
        LMssgPr = u"プリンタ未登録 or 設定エラー　484";
        m_.PlatErr(484, u"プリンタが見つからない", u"PrntrDrvrSend");
        return;
    }
    doc_ = PrintDoc{};
    doc_.width = layout.PprSzX;
    doc_.height = layout.PprSzY;
    doc_.fontName = m_.cfg.TFnNm;
    doc_.fontSize = in.fontSize;
    doc_.fontStyle = static_cast<int>(m_.cfg.TFnOt);
    doc_.color = PrClM == 2 ? m_.cfg.TFClr : 0;
    doc_.pagesPerSheet = PrPDf == 2 ? 2 : 1;
    textPos_ = 0;
    PrntPgNmbr = TStPgNmbr;
    PrntPrvwSw = 1;
    endEnabled = false;
    header();
    LMssgPr = u"スタート";
}

void Print::BPrntTxt() {
    if (PrntPrvwSw < 1 || PrntPrvwSw > 3) return;
    if (!TPctrY.empty()) {
        double y = layout.PrStDY + std::fabs(std::strtod(u8(TPctrY).c_str(), nullptr));
        if (layout.PprSzY < y + layout.FntHght + std::fabs(in.PrDSp)) {
            LMssgPr = u"印刷領域の残りがない";
            return;
        }
        PctrPrntPt = y;
    }
    PageBuilder pb(printText_, layout, in);
    const double regionTop = layout.PrStDY + layout.FntHght + std::fabs(in.PrSDf);
    for (int count = 1;; ++count) {
        // Pages before the first page to print are built (their line
        // numbers go on) and dropped.
        const bool keep = count >= layout.PrPgNm1;
        if (keep && PrntPrvwSw == 3) {
            newPage();
            header();
        }
        const double top = keep ? PctrPrntPt : regionTop;
        // No line below the footer's gap.
        const double last = footerTop() - in.PrEDf;
        const int rows = static_cast<int>(std::floor((last - top) / layout.FntHght + 1e-9));
        std::vector<std::u16string> lines = pb.next(rows);
        if (keep) {
            for (const std::u16string& l : lines) {
                put(layout.PrStDX, PctrPrntPt, l);
                PctrPrntPt += layout.FntHght;
            }
            footer();
            PrntPrvwSw = 3;
        }
        if (pb.done() || (layout.PrPgNm2 >= 0 && count >= layout.PrPgNm2)) break;
        if (keep) ++PrntPgNmbr;
    }
    endEnabled = true;
    LMssgPr = u"テキストデータを送信";
}

void Print::BLnPrnt() {
    if (PrntPrvwSw < 1 || PrntPrvwSw > 3) return;
    if (lineAtCaret.empty()) return;
    double y = PctrPrntPt;
    if (!TPctrY.empty()) y = layout.PrStDY + std::fabs(std::strtod(u8(TPctrY).c_str(), nullptr));
    if (layout.PprSzY < y + layout.FntHght + std::fabs(in.PrDSp)) {
        LMssgPr = u"印刷領域の残りがない";
        return;
    }
    put(layout.PrStDX, y, lineAtCaret);
    PctrPrntPt = y + layout.FntHght;
    if (PrntPrvwSw == 1) PrntPrvwSw = 2;
    endEnabled = true;
    LMssgPr = u"行データを送信";
}

void Print::BPrntEnd() {
    if (PrntPrvwSw < 1 || PrntPrvwSw > 3 || !endEnabled) return;
    if (PrntPrvwSw != 3) footer();  // Text printed its own footers
    std::u16string err;
    if (!device || !device->output(doc_, err)) {
        ++discarded;
        doc_ = PrintDoc{};
        PrntPrvwSw = 0;
        endEnabled = false;
        LMssgPr = u"印刷データを消去";
        if (!err.empty()) m_.PlatErr(482, err, u"BPrntEnd_Click");
        return;
    }
    documents.push_back(Handed{device->name(), doc_.sheets(), static_cast<int>(doc_.pages.size())});
    doc_ = PrintDoc{};
    PrntPrvwSw = 0;
    endEnabled = false;
    LMssgPr = u"送信終了";
}

void Print::BCncl() {
    if (PrntPrvwSw != 0) ++discarded;
    doc_ = PrintDoc{};
    PrntPrvwSw = 0;
    endEnabled = false;
    LMssgPr = u"印刷データを消去";
}

void Print::errorReported(Machine& m) {
    (void)m;
    if (PrntPrvwSw != 0) BCncl();
}

bool Print::op(const std::string& name) {
    if (name == "FlPrntTrSt") {
        if (!loaded_) load();
        visible = true;
    } else if (name == "BPrntSt") BPrntSt();
    else if (name == "BPrntTxt") BPrntTxt();
    else if (name == "BLnPrnt") BLnPrnt();
    else if (name == "BPrntEnd") BPrntEnd();
    else if (name == "BCncl") BCncl();
    else if (name == "LblPgA") LblPgA();
    else if (name == "BEnd") unload();
    else return false;
    return true;
}

void Print::json(std::string& o) const {
    o += ",\"print\":";
    if (!loaded_) {
        o += "null";
        return;
    }
    o += "{\"visible\":" + std::string(visible ? "true" : "false") + ",\"state\":" + std::to_string(PrntPrvwSw) +
         ",\"PprSzErSw\":" + std::string(layout.ok ? "0" : "1") + ",\"LMssgPr\":" + jsonStr(u8(LMssgPr)) +
         ",\"LblPgA\":" + jsonStr(u8(layout.LblPgA));
    if (layout.FntHght > 0) {
        o += ",\"layout\":{\"PprSzX\":" + jsonNum(layout.PprSzX) + ",\"PprSzY\":" + jsonNum(layout.PprSzY) +
             ",\"PrStDX\":" + jsonNum(layout.PrStDX) + ",\"PrStDY\":" + jsonNum(layout.PrStDY) +
             ",\"PrntXEx\":" + jsonNum(layout.PrntXEx) + ",\"PrntYEx\":" + jsonNum(layout.PrntYEx) +
             ",\"FntHght\":" + jsonNum(layout.FntHght) + ",\"FntWdth\":" + jsonNum(layout.FntWdth) +
             ",\"PageLineN\":" + std::to_string(layout.PageLineN) + ",\"LineChrN\":" + std::to_string(layout.LineChrN) +
             ",\"LineChrN2Dv\":" + std::to_string(layout.LineChrN2Dv) +
             ",\"PrLftSpChrNm\":" + std::to_string(layout.PrLftSpChrNm) +
             ",\"PrPgNmAl\":" + std::to_string(layout.PrPgNmAl) + ",\"pitch\":" + jsonNum(layout.FntHght) + "}";
    } else {
        o += ",\"layout\":null";
    }
    o += ",\"PctrPrntPt\":" + jsonNum(PctrPrntPt) + ",\"PrntPgNmbr\":" + std::to_string(PrntPgNmbr);
    o += ",\"printer\":{\"kind\":" + jsonStr(device ? device->kind() : "none") +
         ",\"name\":" + jsonStr(device ? device->name() : "") + "}";
    o += ",\"documents\":[";
    for (size_t i = 0; i < documents.size(); ++i)
        o += (i ? "," : "") + std::string("{\"file\":") + jsonStr(documents[i].file) +
             ",\"sheets\":" + std::to_string(documents[i].sheets) + ",\"pages\":" + std::to_string(documents[i].pages) + "}";
    o += "],\"discarded\":" + std::to_string(discarded) + "}";
}

}  // namespace miqor
