/*
 * Runs the print window. It holds the boxes and switches, turns them into a PrintInput and a
 * layout, and builds a PrintDoc display list that a PrintDevice prints or a PrintPictures preview
 * shows. A job moves through PrntPrvwSw: BPrntSt sets 1 and BPrntPrvw 10; BPrntTxt, BLnPrnt and
 * BPrntPctr add content at the running y position PctrPrntPt. BPrntEnd or BPrvwEnd hands the
 * document over, and PrntEndTr sets the state back to 0. op() and key() dispatch control names and
 * keys, reading the boxes first, and settings go to and from the Settings store.
 */
#include "print/Print.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "settings/Settings.h"

namespace miqor {

namespace {
// Index-aligned settings keys and control names of the six fields: 0 to 2 are the header's left,
// centre and right, 3 to 5 the footer's.
const char16_t* kFieldKeys[6] = {u"PrPUL", u"PrPUC", u"PrPUR", u"PrPDL", u"PrPDC", u"PrPDR"};
const char* kFieldLabels[6] = {"LUL", "LUC", "LUR", "LDL", "LDC", "LDR"};
// The constructor creates an entry for each, so showBoxes, takeBoxes and json() always find them.
const char* kBoxes[] = {"TUSp", "TDSp",  "TLSp",  "TRSp",      "TUDf",  "TLDf",  "TSDf",   "TEDf",
                        "TLNo", "TPagS", "TPagE", "TStPgNmbr", "TPSz1", "TPSz2", "TPctrX", "TPctrY"};
// kDialogCancel counts as success on the send paths, and fail() reports no error for it.
constexpr int kNoPrinter = 484, kBadValue = 380, kDialogCancel = 32755;

std::u16string today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[48];
    // Local date written as year/month/day with zero padding.
    std::snprintf(b, sizeof b, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return u16(b);
}
std::u16string n16(double v) { return numText16(v); }
// Text that does not parse gives 0.
double number(const std::u16string& s) { return std::strtod(u8(s).c_str(), nullptr); }
// Accepts only text that strtod reads to the end, trailing blanks and tabs allowed. Empty text,
// trailing letters, infinities and NaN are refused, so a box holding "12mm" keeps the previous
// value.
bool isNumber(const std::u16string& s, double& v) {
    const std::string t = u8(s);
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    return !t.empty() && end && *end == 0 && std::isfinite(v);
}
std::string hex6(uint32_t c) {
    char b[8];
    // Only the low 24 bits, as six uppercase hex digits.
    std::snprintf(b, sizeof b, "%06X", c & 0xFFFFFFu);
    return b;
}
}  // namespace

Print::Print(Machine& m) : m_(m) {
    // Joins the machine's subscriber list; the destructor leaves it.
    m_.subs.add(this);
    for (const char* b : kBoxes) box[b];
}
Print::~Print() { m_.subs.remove(this); }

// The field codes 1 to 3 that printFields also switches on; any other code gives the none word.
const char16_t* Print::fieldWord(int f) {
    switch (f) {
        case 1: return u"ファイル名";
        case 2: return u"ページ数";
        case 3: return u"日付";
        default: return u"なし";
    }
}

const char16_t* Print::sourceWord(int s) {
    switch (s) {
        case 1: return u"PctrBx";
        case 2: return u"AddPctrBx";
        default: return u"PctrBxファイル";
    }
}

std::u16string Print::qualityText() const {
    // Levels -1 to -4 show their number; any other value is shown as dpi.
    if (PrntrQlty >= -4 && PrntrQlty <= -1) return u"品質 " + n16(-PrntrQlty);
    return n16(PrntrQlty) + u"[dpi]";
}

std::u16string Print::fontLineText() const {
    if (!m_.ga.PrFntTbl.made()) return u"未設定";
    return fontLines ? u"設定ＯＮ" : u"設定ＯＦＦ";
}

std::u16string Print::pictureName() const {
    // What field code 1 prints. For source 0 without a picture file name, a bracketed default name
    // is shown.
    switch (PctrSrc) {
        case 1: return u"PctrBx.BMP";
        case 2: return m_.ga.AddPctrFlName;
        default: return m_.ga.PctrFlName.empty() ? std::u16string(u"[ PctrBx.BMP ]") : m_.ga.PctrFlName;
    }
}

// ---------------------------------------------------------------------------
// Window life and the boxes

void Print::load() {
    // Keeps v only when it is a whole number within lo to hi: 1.5, or 3 for a 1-to-2 switch, gives
    // other.
    auto clampI = [](double v, int lo, int hi, int other) {
        const int i = static_cast<int>(v);
        return (v == i && i >= lo && i <= hi) ? i : other;
    };
    // Without a Settings subscriber, the stored fields keep their current values.
    if (Settings* s = m_.subs.find<Settings>()) {
        in.PrUSp = s->num(u"PrUSp");
        in.PrDSp = s->num(u"PrDSp");
        in.PrLSp = s->num(u"PrLSp");
        in.PrRSp = s->num(u"PrRSp");
        // Offsets are held to ±25 mm, the header gap is made non-negative, and the footer gap is
        // kept at -10 or more.
        in.PrUDf = std::clamp(s->num(u"PrUDf"), -25.0, 25.0);
        in.PrLDf = std::clamp(s->num(u"PrLDf"), -25.0, 25.0);
        in.PrSDf = std::fabs(s->num(u"PrSDf"));
        in.PrEDf = std::max(-10.0, s->num(u"PrEDf"));
        in.PrnDv = clampI(s->num(u"PrnDv"), 1, 2, 1);
        in.PrLNo = static_cast<int>(s->num(u"PrLNo"));
        in.PrDrc = clampI(s->num(u"PrDrc"), 1, 2, 1);
        in.PrEPg = s->text(u"PrEPg");
        // An empty or "0" last page means to the end, stored as "E", which PprSzTr tests for.
        if (in.PrEPg.empty() || in.PrEPg == u"0") in.PrEPg = u"E";
        PrPDf = clampI(s->num(u"PrPDf"), 1, 2, 1);
        PrClM = clampI(s->num(u"PrClM"), 1, 2, 2);
        PrBth = clampI(s->num(u"PrBth"), 0, 2, 0);
        PrPcP = clampI(s->num(u"PrPcP"), 0, 2, 1);
        for (int i = 0; i < 6; ++i) fields[static_cast<size_t>(i)] = clampI(s->num(kFieldKeys[i]), 0, 3, 0);
        // A zero side falls back to 200 or 100 mm, so the user and custom sizes never come out 0 x
        // 0.
        auto side = [&](const char16_t* k, double zero) {
            const double v = std::fabs(s->num(k));
            return v == 0 ? zero : v;
        };
        user.PrSUH = side(u"PrSUH", 200);
        user.PrSUW = side(u"PrSUW", 100);
        user.PrSCH = side(u"PrSCH", 200);
        user.PrSCW = side(u"PrSCW", 100);
    }
    in.fontSize = m_.cfg.TFnSz > 0 ? m_.cfg.TFnSz : 10.5;
    // The page range start, paper sides, quality, paper code and picture settings are reset on
    // each load rather than read from settings.
    in.TPagS = 1;
    in.TPSz1 = 297;
    in.TPSz2 = 210;
    TStPgNmbr = 1;
    TPctrX.clear();
    TPctrY.clear();
    PrntrQlty = -3;
    PrvwBkClr = 0xFFFFFF;
    PrntrPprSz = 9;
    PrPpSzVSN = u"Ａ４ (9)";
    PctrSrc = 0;
    AdPcPrvwDt = 0;
    fontLines = false;
    LMssgPr.clear();
    LMvMssgInf.clear();
    LMvMssgKy.clear();
    PrntPrvwSw = 0;
    loaded_ = true;
    showBoxes();
}

void Print::unload() {
    // A running job is cancelled first, so it counts as discarded.
    if (!idle()) BCncl();
    PrntEndTr();
    TPctrX.clear();
    TPctrY.clear();
    printText_.clear();
    loaded_ = false;
    visible = false;
}

void Print::takeBoxes() {
    auto num = [&](const char* n, double fallback) {
        double v = 0;
        return isNumber(box[n], v) ? v : fallback;
    };
    // A box that is not a number keeps the previous value. Margins, gaps and paper sides are
    // stored as absolute values; the offsets and the footer gap keep their sign.
    in.PrUSp = std::fabs(num("TUSp", in.PrUSp));
    in.PrDSp = std::fabs(num("TDSp", in.PrDSp));
    in.PrLSp = std::fabs(num("TLSp", in.PrLSp));
    in.PrRSp = std::fabs(num("TRSp", in.PrRSp));
    in.PrUDf = num("TUDf", in.PrUDf);
    in.PrLDf = num("TLDf", in.PrLDf);
    in.PrSDf = std::fabs(num("TSDf", in.PrSDf));
    in.PrEDf = num("TEDf", in.PrEDf);
    in.PrLNo = static_cast<int>(num("TLNo", in.PrLNo));
    in.TPagS = static_cast<int>(num("TPagS", in.TPagS));
    std::u16string e = box["TPagE"];
    while (!e.empty() && e.back() == u' ') e.pop_back();
    while (!e.empty() && e.front() == u' ') e.erase(0, 1);
    // The box is trimmed of spaces; empty or "0" becomes "E".
    in.PrEPg = (e.empty() || e == u"0") ? std::u16string(u"E") : e;
    TStPgNmbr = static_cast<int>(num("TStPgNmbr", TStPgNmbr));
    in.TPSz1 = std::fabs(num("TPSz1", in.TPSz1));
    in.TPSz2 = std::fabs(num("TPSz2", in.TPSz2));
    double v = 0;
    // Picture positions stay as text, empty when not numeric, because an empty box means the
    // running position PctrPrntPt is used.
    TPctrX = isNumber(box["TPctrX"], v) ? box["TPctrX"] : std::u16string();
    TPctrY = isNumber(box["TPctrY"], v) ? box["TPctrY"] : std::u16string();
    in.fontSize = m_.cfg.TFnSz > 0 ? m_.cfg.TFnSz : 10.5;
}

void Print::showBoxes() {
    box["TUSp"] = n16(in.PrUSp);
    box["TDSp"] = n16(in.PrDSp);
    box["TLSp"] = n16(in.PrLSp);
    box["TRSp"] = n16(in.PrRSp);
    box["TUDf"] = n16(in.PrUDf);
    box["TLDf"] = n16(in.PrLDf);
    box["TSDf"] = n16(in.PrSDf);
    box["TEDf"] = n16(in.PrEDf);
    box["TLNo"] = n16(in.PrLNo);
    box["TPagS"] = n16(in.TPagS);
    box["TPagE"] = in.PrEPg;
    box["TStPgNmbr"] = n16(TStPgNmbr);
    box["TPSz1"] = n16(in.TPSz1);
    box["TPSz2"] = n16(in.TPSz2);
    box["TPctrX"] = TPctrX;
    box["TPctrY"] = TPctrY;
}

std::u16string Print::labelText(const std::string& n) const {
    for (int i = 0; i < 6; ++i)
        if (n == kFieldLabels[i]) return fieldWord(fields[static_cast<size_t>(i)]);
    if (n == "LPrDv") return in.PrnDv == 2 ? u"２段印刷" : u"１段印刷";
    if (n == "LPrPgDf") return PrPDf == 2 ? u"２ページ毎" : u"１ページ毎";
    if (n == "LPSz" || n == "LPSz1" || n == "LPSz2") return in.PrDrc == 2 ? u"横" : u"縦";
    if (n == "LClrMd") return PrClM == 1 ? u"白黒" : u"カラー";
    if (n == "LPrntDplx") return duplexText();
    if (n == "LPrntQuality") return qualityText();
    if (n == "LPctrPt") return PrPcP == 0 ? u"Pctr 左" : PrPcP == 2 ? u"Pctr 右" : u"Pctr 中";
    if (n == "LPctrDt") return sourceWord(PctrSrc);
    if (n == "LFntLn") return fontLineText();
    if (n == "LDrvrSzNm") return PrPpSzVSN;
    return {};
}

bool Print::enabled(const std::string& n) const {
    // Start and preview only while idle; the content buttons only during a job; end only after
    // some content was added.
    if (n == "BPrntSt" || n == "BPrntPrvw") return idle();
    if (n == "BPrntTxt" || n == "BLnPrnt" || n == "BPrntPctr") return printing() || previewing();
    if (n == "BPrntEnd") return (printing() || previewing()) && endEnabled;
    // Only once the preview was shown, state 13.
    if (n == "BPrvwEnd") return PrntPrvwSw == 13 && prvwEndEnabled;
    if (n == "BCncl" || n == "BEnd" || n == "BPrntrSlct" || n == "TPctrX" || n == "TPctrY") return true;
    return idle();  // settings: locked during a job
}

bool Print::LblPgA() {
    // Rebuilds the print text and layout from source each time; LMssgPr gets the layout's message
    // even when it is refused.
    printText_ = printText(source, in.PrnDv);
    layout = PprSzTr(in, printText_, sourceName);
    LMssgPr = layout.LMssgPr;
    return layout.ok;
}

// ---------------------------------------------------------------------------
// The display list

// A column is half an em of the text font.
double Print::width(const std::u16string& s) const {
    double w = 0;
    for (char16_t c : s) w += printColumns(c);
    // "AB" at 10.5 pt: 2 columns * 10.5*25.4/72/2 ≈ 3.70 mm.
    return w * in.fontSize * 25.4 / 72 / 2;
}

PrintPage& Print::page() {
    // The first page is created on demand, so put() and footer() never meet an empty document.
    if (doc_.pages.empty()) newPage();
    return doc_.pages.back();
}

void Print::put(double x, double y, const std::u16string& s, int font) {
    page().runs.push_back(PrintRun{x, y, s, font});
}

void Print::newPage() {
    doc_.pages.emplace_back();
    // Only preview pages get the preview background colour here.
    if (PrntPrvwSw >= 10) doc_.pages.back().background = PrvwBkClr;
}

// Top of the footer line: one font height above the bottom margin.
double Print::footerTop() const { return layout.PprSzY - std::fabs(in.PrDSp) - layout.FntHght; }

// Left fields start at PrStDX, right ones end at the right margin, and centred ones sit between
// the two; x is rounded to 0.1 mm. On 210 mm paper with 15 mm margins a 30 mm text centres at 15 +
// (210-15-15-30)/2 = 90, or right-aligns at 165.
void Print::printFields(int first, double y) {
    const double right = std::fabs(in.PrRSp);
    for (int i = 0; i < 3; ++i) {
        std::u16string t;
        switch (fields[static_cast<size_t>(first + i)]) {
            case 1: t = pictureName(); break;
            // The page number is taken when the header or footer is drawn, so it follows
            // PrntPgNmbr at that time.
            case 2: t = n16(PrntPgNmbr); break;
            case 3: t = today(); break;
            default: continue;
        }
        if (t.empty()) continue;
        double x = layout.PrStDX;
        if (i == 1) x = std::round((layout.PrStDX + (layout.PprSzX - layout.PrStDX - right - width(t)) / 2) * 10) / 10;
        if (i == 2) x = std::round((layout.PprSzX - right - width(t)) * 10) / 10;
        put(x, y, t);
    }
}

// The text region starts below the header's line on every sheet.
void Print::header() {
    // page() comes first so a header on an empty document lands on its first page.
    page();
    if (fields[0] || fields[1] || fields[2]) printFields(0, layout.PrStDY);
    // The y position is reset below the header line and gap whether or not any header field was
    // printed.
    PctrPrntPt = layout.PrStDY + layout.FntHght + std::fabs(in.PrSDf);
}

void Print::footer() {
    // The flag limits the footer to one per page; BPrntTxt and BPrntPctr start a new page when
    // they find it set.
    if (page().footer) return;
    page().footer = true;
    if (fields[3] || fields[4] || fields[5]) printFields(3, footerTop());
}

// ---------------------------------------------------------------------------
// Failures and the end of a job

void Print::fail(int code, const std::u16string& reason, const char16_t* proc) {
    // The caller's message is saved and restored, so it is what remains after the job ends and the
    // error is reported.
    const std::u16string msg = LMssgPr;
    // A job in progress counts as discarded.
    if (!idle()) ++discarded;
    PrntEndTr();
    if (code != kDialogCancel) m_.PlatErr(code, reason, proc);
    LMssgPr = msg;
}

void Print::PrntEndTr() {
    // The picture side's preview is ended only when a preview was running. Then the snapshot and
    // document are dropped, and the state returns to 0 with both end buttons off.
    if (PrntPrvwSw >= 10 && pictures) pictures->previewEnd();
    snapshot_.reset();
    prvwEndEnabled = false;
    if (PrntPrvwSw >= 10) AdPcPrvwDt = 0;
    doc_ = PrintDoc{};
    PrntPrvwSw = 0;
    endEnabled = false;
}

void Print::BCncl() {
    // A running job counts as discarded; the message is set even when idle.
    if (!idle()) ++discarded;
    PrntEndTr();
    LMssgPr = u"印刷データを消去";
}

void Print::errorReported(Machine& m) {
    (void)m;
    // A running job is cancelled while the current message is kept, since BCncl would replace it.
    if (!idle()) {
        const std::u16string msg = LMssgPr;
        BCncl();
        LMssgPr = msg;
    }
}

// ---------------------------------------------------------------------------
// Start, preview, text, lines and pictures

DriverSettings Print::driverSettings() const {
    // Duplex is held as 0 to 2 here and sent as 1 to 3. Paper width and height come from the
    // table, or from the user sizes for codes without table dimensions.
    DriverSettings s;
    s.colorMode = PrClM;
    s.orientation = in.PrDrc;
    s.paperSize = PrntrPprSz;
    const PaperSize p = paperSize(PrntrPprSz, user);
    s.paperWidth = p.width;
    s.paperHeight = p.height;
    s.duplex = PrBth + 1;
    s.quality = PrntrQlty;
    return s;
}

bool Print::PrntrDrvrSend() {
    std::u16string err;
    // Both halves are sent; kDialogCancel counts as success. A failure ends any job through fail()
    // and tells the caller to stop.
    const int code = device ? device->sendSettings(driverSettings(), true, true, err) : kNoPrinter;
    if (code == 0 || code == kDialogCancel) return true;
    if (!device) err = u"プリンタが登録されていない";
    // Only kBadValue gets the short message; other codes are shown with their number.
    LMssgPr = code == kBadValue ? u"設定エラー" : u"プリンタ未登録 or 設定エラー　" + n16(code);
    fail(code, err, u"PrntrDrvrSend");
    return false;
}

bool Print::beginJob(int state) {
    // The layout and the driver come first, so a refusal leaves the document and state as they
    // were, apart from the message and what fail() ends.
    if (!LblPgA()) {
        LMssgPr = u"サイズ設定が正しくない";
        return false;
    }
    if (!PrntrDrvrSend()) return false;
    doc_ = PrintDoc{};
    doc_.width = layout.PprSzX;
    doc_.height = layout.PprSzY;
    doc_.fontName = m_.cfg.TFnNm;
    doc_.fontSize = in.fontSize;
    doc_.fontStyle = static_cast<int>(m_.cfg.TFnOt);
    doc_.color = PrClM == 2 ? m_.cfg.TFClr : 0;
    // Two pages per sheet apply only to printing; a preview always has one page per sheet.
    doc_.pagesPerSheet = state < 10 && PrPDf == 2 ? 2 : 1;
    // Page numbering restarts at the start number for each job.
    PrntPgNmbr = TStPgNmbr;
    PctrPrntPt = 0;
    PrntPrvwSw = state;
    endEnabled = false;
    header();
    return true;
}

void Print::BPrntSt() {
    if (!idle()) return;
    if (beginJob(1)) LMssgPr = u"スタート";
}

void Print::BPrntPrvw() {
    if (!idle()) return;
    if (!LblPgA()) {
        LMssgPr = u"サイズ設定が正しくない";
        return;
    }
    // State 10 during previewBegin marks a job as running, so the check after it can tell whether
    // something cancelled the preview meanwhile.
    PrntPrvwSw = 10;
    std::u16string err;
    if (pictures && !pictures->previewBegin(err)) {
        if (idle()) return;  // a report on the way cancelled the preview
        LMssgPr = err;
        fail(1, err, u"BPrntPrvw_Click");
        return;
    }
    // Source 1's picture is copied at preview start; in preview BPrntPctr uses this snapshot
    // instead of the live picture.
    snapshot_ = pictures ? pictures->image(1) : nullptr;
    // With the state at 0, a driver failure inside beginJob skips previewEnd in PrntEndTr; the
    // branch below calls it once instead.
    PrntPrvwSw = 0;
    if (!beginJob(10)) {
        if (pictures) pictures->previewEnd();
        snapshot_.reset();
        return;
    }
    LMssgPr = AdPcPrvwDt == 1 ? u"AddPctrBx はプレビューデータ" : u"ピクチャーデータ変更は F2キー";
    PrntPrvwSw = 11;
}

void Print::BPrntTxt() {
    // Lays the whole text out in one call, page by page, from PctrPrntPt down to the footer gap.
    if (!printing() && !previewing()) return;
    const bool preview = previewing();
    // A typed Y restarts the text that far below the area's top, if one line and the bottom margin
    // still fit.
    if (!TPctrY.empty()) {
        double y = layout.PrStDY + std::fabs(number(TPctrY));
        if (layout.PprSzY < y + layout.FntHght + std::fabs(in.PrDSp)) {
            LMssgPr = u"印刷領域の残りがない";
            return;
        }
        PctrPrntPt = y;
    }
    // A fresh builder each time, so pressing Text twice puts the text in twice.
    PageBuilder pb(printText_, layout, in);
    const double regionTop = layout.PrStDY + layout.FntHght + std::fabs(in.PrSDf);
    const double last = footerTop() - in.PrEDf;  // no line below the footer's gap
    // count is the page number within this text, compared with PrPgNm1 and PrPgNm2.
    for (int count = 1;; ++count) {
        // Pages before the first page to print are built (their line
        // numbers go on) and dropped.
        const bool keep = count >= layout.PrPgNm1;
        int rows = 0;
        if (keep) {
            // State 3 means an earlier page of this text was already closed, and a footer means
            // other content closed the page, so either way a new sheet starts.
            if (PrntPrvwSw == 3 || page().footer) {
                newPage();
                header();
            }
            // Rows that fit between the current y and the last line; 1e-9 keeps an exact fit from
            // being lost to rounding. 240 mm at a 3.7 mm pitch gives floor(64.86) = 64 rows, then
            // next() clamps that to PageLineN.
            rows = static_cast<int>(std::floor((last - PctrPrntPt) / layout.pitch + 1e-9));
            if (rows < 1 && !preview) {  // nothing fits below a picture or a line: the next page
                footer();
                newPage();
                header();
                rows = static_cast<int>(std::floor((last - PctrPrntPt) / layout.pitch + 1e-9));
            }
        } else {
            // Skipped pages are measured from the text region's top, as a full page would be.
            rows = static_cast<int>(std::floor((last - regionTop) / layout.pitch + 1e-9));
        }
        // Ends the loop when even a fresh page has no room, or when in preview nothing fits below
        // the existing content.
        if (rows < 1) break;
        std::vector<std::u16string> lines = pb.next(rows);
        if (keep) {
            for (const std::u16string& l : lines) {
                put(layout.PrStDX, PctrPrntPt, l);
                PctrPrntPt += layout.pitch;
            }
            if (preview) break;  // the preview shows the first page only
            footer();
            PrntPrvwSw = 3;
        }
        // Stops when the text is used up or the last page is reached; PrPgNm2 of -1 means to the
        // end.
        if (pb.done() || (layout.PrPgNm2 >= 0 && count >= layout.PrPgNm2)) break;
        // Only printed pages advance the page number.
        if (keep) ++PrntPgNmbr;
        // progress gets the characters consumed and the total; a false return cancels the whole
        // job, not just the text.
        if (progress && !preview &&
            !progress(static_cast<int>(std::min<size_t>(pb.position(), INT32_MAX)),
                      static_cast<int>(std::min<size_t>(printText_.size(), INT32_MAX)))) {
            BCncl();  // stopped: the job goes
            return;
        }
    }
    if (preview) PrntPrvwSw = 11;
    endEnabled = true;
    LMssgPr = preview ? u"テキストデータ" : u"テキストデータを送信";
}

void Print::fontChangedLines() {
    const LineFontTable& t = m_.ga.PrFntTbl;
    std::u16string text;
    for (char16_t c : boxText)
        if (c != u'\n') text += c;
    // font carries over: once a table line switches font, later lines keep it until another table
    // line.
    int font = -1;
    long n = 0;
    size_t s = 0;
    const double bottom = layout.PprSzY - std::fabs(in.PrDSp);
    for (;;) {
        const size_t e = text.find(u'\r', s);
        if (e == std::u16string::npos) break;
        ++n;
        // Stops at the bottom margin without starting a new page; lines past that point are not
        // printed.
        if (PctrPrntPt + layout.FntHght > bottom) break;
        if (n >= t.firstLine && n <= t.lastLine) {
            if (const LineFont* f = t.fontOfLine(n)) {
                // Each switch appends a new PrintFont, using the main font size when the table's
                // size is not positive and colour only in colour mode.
                doc_.fonts.push_back(PrintFont{f->name, f->size > 0 ? f->size : in.fontSize, static_cast<int>(f->style),
                                               PrClM == 2 ? f->color : 0u});
                font = static_cast<int>(doc_.fonts.size()) - 1;
            }
        }
        const std::u16string line = text.substr(s, e - s);
        if (!line.empty()) put(layout.PrStDX, PctrPrntPt, line, font);
        // Advances by font height, not pitch, and empty lines still take their height.
        PctrPrntPt += layout.FntHght;
        s = e + 1;
    }
}

void Print::BLnPrnt() {
    if (!printing() && !previewing()) return;
    if (fontLines && m_.ga.PrFntTbl.made()) {
        if (!TPctrY.empty()) PctrPrntPt = layout.PrStDY + std::fabs(number(TPctrY));
        fontChangedLines();
        LMssgPr = u"フォント変更データを送信";
    } else {
        // Without a caret line there is nothing to print.
        if (lineAtCaret.empty()) return;
        double y = PctrPrntPt;
        if (!TPctrY.empty()) y = layout.PrStDY + std::fabs(number(TPctrY));
        LMssgPr = lineAtCaret.substr(0, 50);
        // Refused when the line plus the bottom margin would pass the paper's bottom; the preview
        // of the line's text is then replaced by the refusal.
        if (layout.PprSzY < y + layout.FntHght + std::fabs(in.PrDSp)) {
            LMssgPr = u"印刷領域の残りがない";
            return;
        }
        put(layout.PrStDX, y, lineAtCaret);
        PctrPrntPt = y + layout.FntHght;
        LMssgPr = u"行データを送信";
    }
    // States 2 and 12 mark that lines or pictures were added.
    PrntPrvwSw = printing() ? 2 : 12;
    endEnabled = true;
}

void Print::BPrntPctr() {
    if (!printing() && !previewing()) return;
    const bool preview = previewing();
    // Set before the checks, so even a refused picture lets the job be ended.
    endEnabled = true;
    auto refuse = [&](const char16_t* msg) { LMssgPr = msg; };
    if (PctrSrc == 0 && !(pictures && pictures->opened(0))) return refuse(u"PctrBxファイル データがない");
    if (PctrSrc == 2 && !(pictures && pictures->opened(2))) return refuse(u"AddPctrBx データがない");
    // In preview, source 1 uses the snapshot taken when the preview began.
    std::shared_ptr<const PrintImage> img =
        PctrSrc == 1 && preview ? snapshot_ : (pictures ? pictures->image(PctrSrc) : nullptr);
    if (!img || img->empty())
        return refuse(PctrSrc == 2   ? u"AddPctrBx データがない"
                      : PctrSrc == 1 ? u"PctrBx データがない"
                                     : u"PctrBxファイル データがない");
    const double dx = img->widthMm(), dy = img->heightMm();
    const double rsp = std::fabs(in.PrRSp), dsp = std::fabs(in.PrDSp);
    const PrintLayout& l = layout;
    // Fit is checked at the left edge first and again at the chosen x.
    if (l.PprSzX < l.PrStDX + dx + rsp) return refuse(u"右領域を超えている");
    if (l.PprSzY < l.PrStDY + dy + dsp) return refuse(u"下領域を超えている");
    double x = l.PrStDX;
    // A typed X is measured from the area's left edge. Centred on 210 mm paper with 15 mm margins,
    // a 60 mm picture goes to 15 + (210-15-15-60)/2 = 75; right-aligned it goes to 135.
    if (!TPctrX.empty()) x = l.PrStDX + std::fabs(number(TPctrX));
    else if (PrPcP == 1) x = l.PrStDX + (l.PprSzX - l.PrStDX - rsp - dx) / 2;
    else if (PrPcP == 2) x = l.PprSzX - rsp - dx;
    if (l.PprSzX < x + dx + rsp) return refuse(u"右領域を超えている");
    // The next content starts one font height below the picture.
    const double advance = l.FntHght + dy;  // PrWndDfSnY
    const double y = TPctrY.empty() ? PctrPrntPt : l.PrStDY + std::fabs(number(TPctrY));
    if (l.PprSzY < y + dy + dsp) return refuse(u"残り領域がない");
    if (page().footer && !preview) {  // Text ended its page: the picture goes below it
        newPage();
        header();
    }
    page().pictures.push_back(PrintPicture{x, y, dx, dy, img});
    PctrPrntPt = y + advance;
    PrntPrvwSw = preview ? 12 : 2;
    LMssgPr = u"ピクチャーデータを送信";
}

void Print::BPrntEnd() {
    // In preview this closes the page, shows the document and moves to state 13 instead of
    // printing.
    if (PrntPrvwSw >= 10 && PrntPrvwSw <= 12) {
        if (!endEnabled) return;
        footer();
        PrntPrvwSw = 13;
        std::u16string err;
        if (pictures && !pictures->previewShow(doc_, err)) {
            if (idle()) return;
            LMssgPr = err;
            fail(1, err, u"BPrntEnd_Click");
            return;
        }
        AdPcPrvwDt = 1;
        prvwEndEnabled = true;
        endEnabled = false;
        LMssgPr = u"ピクチャー移動は、F2 キー、 Alt＋ [ ← ↓ ↑ → ] 。　　移動量の設定 [ 1 ～ 100 Pixel ]";
        return;
    }
    // Printing needs a printing state and content added since the start.
    if (!printing() || !endEnabled) return;
    footer();  // where Text did not print one
    std::u16string err;
    // The callback is attached only while output runs, so the device keeps no callback between
    // jobs.
    if (device) device->progress = progress;
    const bool sent = device && device->output(doc_, err);
    if (device) device->progress = nullptr;
    // A failed or declined output discards the job; an empty err, as after a cancelled file choice
    // or a stop, reports nothing.
    if (!sent) {
        ++discarded;
        PrntEndTr();
        LMssgPr = u"印刷データを消去";
        if (!err.empty()) {
            m_.PlatErr(482, err, u"BPrntEnd_Click");
            // Set again after PlatErr, so the discard message is what remains shown.
            LMssgPr = u"印刷データを消去";
        }
        return;
    }
    // Records the printer or file name, sheet count and page count, which json() lists.
    documents.push_back(Handed{device->name(), doc_.sheets(), static_cast<int>(doc_.pages.size())});
    PrntEndTr();
    LMssgPr = u"送信終了";
}

void Print::BPrvwEnd(const std::function<bool(const std::u16string&)>& ask) {
    // Needs state 13, the preview already shown, and at least one page.
    if (PrntPrvwSw != 13 || !prvwEndEnabled || doc_.pages.empty()) return;
    const PrintLayout& l = layout;
    // The page cut to the printing area, its top left at the area's corner.
    PrintDoc cut = doc_;
    cut.pages.resize(1);
    PrintPage& pg = cut.pages[0];
    // A4 portrait with the default margins (15 top and left, 15 right, 20 bottom) clips to 15,15
    // with 180 x 262 mm.
    pg.clipX = l.PrStDX;
    pg.clipY = l.PrStDY;
    pg.clipW = l.PprSzX - l.PrStDX - std::fabs(in.PrRSp);
    pg.clipH = l.PprSzY - l.PrStDY - std::fabs(in.PrDSp);
    pg.toX = std::fabs(l.PrStDX);
    pg.toY = std::fabs(l.PrStDY);
    pg.background = PrvwBkClr;
    std::u16string err;
    if (pictures && !pictures->previewCrop(cut, err)) {
        if (idle()) return;
        LMssgPr = err;
        fail(1, err, u"BPrvwEnd_Click");
        return;
    }
    AdPcPrvwDt = 1;
    LMssgPr = u"AddPctrBx はプレビューデータ";
    // A missing ask callback counts as No.
    const bool yes = ask && ask(u"　印刷する(Yes), 　印刷しない(No)\r\n\r\n");
    if (!yes) {
        BCncl();
        return;
    }
    // Yes prints only the cut first page; a failure goes through fail() with kNoPrinter even when
    // the device gave its own reason.
    if (!device || !device->output(cut, err)) {
        LMssgPr = u"印刷データを消去";
        fail(kNoPrinter, err.empty() ? std::u16string(u"プリンタが登録されていない") : err, u"PrvwDtPrnt");
        return;
    }
    documents.push_back(Handed{device->name(), cut.sheets(), 1});
    PrntEndTr();
    LMssgPr = u"送信終了";
}

// ---------------------------------------------------------------------------
// Paper, quality, duplex, colour, pictures and fonts

void Print::PaperSz() {
    const PaperSize p = paperSize(PrntrPprSz, user);
    PrPpSzVSN = p.name + u" (" + n16(PrntrPprSz) + u")";
    // The table's width is the short side, so it goes to TPSz2 and its height to TPSz1.
    in.TPSz1 = p.height;
    in.TPSz2 = p.width;
    // The boxes are updated too, because op() reads the boxes before each action and would
    // otherwise restore the old size.
    box["TPSz1"] = n16(p.height);
    box["TPSz2"] = n16(p.width);
    LblPgA();
}

void Print::stepSize(bool other, bool forward) {
    if (!idle()) return;
    // The boxes are read first so other typed values survive the layout rebuild in PaperSz.
    takeBoxes();
    PrntrPprSz = other ? stepOtherSize(PrntrPprSz, forward) : stepStandardSize(PrntrPprSz, forward);
    PaperSz();
}

void Print::LPrntQuality() {
    // Cycles -3, -4, -1, -2 and back to -3.
    switch (PrntrQlty) {
        case -3: PrntrQlty = -4; break;
        case -4: PrntrQlty = -1; break;
        case -1: PrntrQlty = -2; break;
        case -2: PrntrQlty = -3; break;
        default: PrntrQlty = -1; break;  // a resolution
    }
}

void Print::LPrntDplx() {
    // Cycles 0, 1, 2, sent to the driver as 1, 2, 3.
    PrBth = (PrBth + 1) % 3;
    takeBoxes();
    LblPgA();
}

void Print::LClrMd() {
    PrClM = PrClM == 1 ? 2 : 1;
    takeBoxes();
    LblPgA();
}

void Print::LPctrPt() { PrPcP = (PrPcP + 1) % 3; }
void Print::LPctrDt() { PctrSrc = (PctrSrc + 1) % 3; }

void Print::LFntLn() {
    // Cannot be switched on without a font table.
    if (!m_.ga.PrFntTbl.made()) {
        fontLines = false;
        LMssgPr = u"フォント未設定";
        return;
    }
    fontLines = !fontLines;
    LMssgPr = fontLines ? u"設定ＯＮ [ 指定行のフォント変更印刷 ]" : u"設定ＯＦＦ [ 通常の１行印刷 ]";
}

void Print::setPreviewBack(uint32_t c) {
    // Only 24 bits are kept, and the message shows them as six hex digits.
    PrvwBkClr = c & 0xFFFFFFu;
    LMssgPr = u16(hex6(PrvwBkClr));
}

// ---------------------------------------------------------------------------
// The printer driver

void Print::FPrDrvrSet() {
    // Reads the driver's settings into the window, only while idle.
    if (!idle()) return;
    LMssgPr.clear();
    DriverSettings s;
    std::u16string err;
    const int code = device ? device->readSettings(s, err) : kNoPrinter;
    if (code != 0) {
        if (code == kDialogCancel) return;
        LMssgPr = u"プリンタ未登録 or 設定エラー　" + n16(code);
        fail(code, device ? err : std::u16string(u"プリンタが登録されていない"), u"FPrDrvrSet");
        return;
    }
    // Anything but 1 becomes colour and anything but 2 portrait; duplex is shifted to 0 to 2 and
    // clamped.
    PrClM = s.colorMode == 1 ? 1 : 2;
    in.PrDrc = s.orientation == 2 ? 2 : 1;
    PrntrQlty = s.quality;
    PrBth = std::clamp(s.duplex - 1, 0, 2);
    PrntrPprSz = s.paperSize;
    // A user-defined size read back with its dimensions replaces the user size, which PaperSz then
    // shows.
    if (PrntrPprSz == 256 && s.paperWidth > 0 && s.paperHeight > 0) {
        user.PrSUW = s.paperWidth;
        user.PrSUH = s.paperHeight;
    }
    PaperSz();
}

bool Print::FPrDrvrSendOthr() {
    std::u16string err;
    // Sends only the non-paper half. Unlike the size path it does not go through fail(): a running
    // job is cancelled and stopCode_ is set to 1, which BFPrDrvrSend and the F7 key put back to 0.
    const int code = device ? device->sendSettings(driverSettings(), false, true, err) : kNoPrinter;
    if (code == 0 || code == kDialogCancel) return true;
    // These three codes are worded as setting errors, others as printer errors.
    const bool setting = code == kBadValue || code == 482 || code == kNoPrinter;
    const std::u16string msg = (setting ? u"設定エラー　" : u"プリンタエラー　") + n16(code);
    if (!idle()) BCncl();
    LMssgPr = msg;
    stopCode_ = 1;
    return false;
}

void Print::FPrDrvrSendSz() {
    std::u16string err;
    // Sends only the paper half; a failure ends any job through fail().
    const int code = device ? device->sendSettings(driverSettings(), true, false, err) : kNoPrinter;
    if (code == 0 || code == kDialogCancel) return;
    LMssgPr = code == kBadValue ? u"設定エラー" : u"プリンタ未登録 or 設定エラー　" + n16(code);
    fail(code, device ? err : std::u16string(u"プリンタが登録されていない"), u"FPrDrvrSendSz");
}

void Print::BFPrDrvrSend() {
    // Other settings go first and the paper only when they succeed.
    if (!FPrDrvrSendOthr()) {
        stopCode_ = 0;
        return;
    }
    FPrDrvrSendSz();
    // The success text replaces any message that does not contain the error word, so it shows
    // unless the paper step left an error.
    if (LMssgPr.empty() || LMssgPr.find(u"エラー") == std::u16string::npos) LMssgPr = u"ドライバに送信　" + PrPpSzVSN;
}

// ---------------------------------------------------------------------------
// Hints

void Print::hint(const std::string& c) {
    // One hint row per control with key and information texts; a null text leaves that line as it
    // was.
    struct Row {
        const char* control;
        const char16_t* key;
        const char16_t* inf;
    };
    static const Row rows[] = {
        {"LUL", u"Shift + F1", nullptr},
        {"LUC", u"Shift + F2", nullptr},
        {"LUR", u"Shift + F3", nullptr},
        {"LDL", u"Shift + F4", nullptr},
        {"LDC", u"Shift + F5", nullptr},
        {"LDR", u"Shift + F6", nullptr},
        {"LPrPgDf", u"Shift + F7", nullptr},
        {"LPrDv", u"Shift + F8", u"２段印刷 ＝ 1/2で改行し、２段で印刷。"},
        {"LPSz1", u"Ctrl + X", nullptr},
        {"LPSz2", u"Ctrl + X", nullptr},
        {"LPSzName", u"F4 , Ctrl+F4", u"用紙設定 [A4～B5]　　左クリック, 右クリック"},
        {"LPSzNameOthr", u"F3 , Ctrl+F3", u"用紙設定 [定義～封筒]　　左クリック, 右クリック"},
        {"LPrntDplx", u"Ctrl + F5", u"０ 片面 (1)　 １ 横方向に回転 (2)　 ２ 縦方向に回転 (3)"},
        {"LPrntQuality", u"Ctrl + F6", nullptr},
        {"LClrMd", u"F9", nullptr},
        {"LPctrPt", u"F11", nullptr},
        {"LPctrDt", u"F12", nullptr},
        {"BCncl", u"Ctrl＋Shift", nullptr},
        {"BFPrDrvrSet", u"F5",
         u"[ ドライバに送信 ]後に、ドライバソフトの設定を使用するには、一旦、印刷ウインドウ終了後、再び起動する。"},
        {"LSDf", nullptr, u"行頭との間隔調整　[ 0～Ｎ mm ]　Ｎ＜(用紙サイズ－余白)"},
        {"LEDf", nullptr, u"行末との間隔調整　[ -10～Ｎ mm ]　Ｎ＜(用紙サイズ－余白)"},
        {"LUDf", nullptr, u"プリンター固有の上余白の誤差　[mm]"},
        {"LLDf", nullptr, u"プリンター固有の左余白の誤差　[mm]"},
        {"LPctrX", nullptr, u" ピクチャーのＸ位置"},
        {"LPctrY", nullptr, u" ピクチャー，テキスト行のＹ位置 ( 無入力で印刷順 )"},
        {"LPrvwBkClrSet", nullptr, u"プレビューから印刷のときの用紙の背景色"},
        {"LINISet", nullptr, u"現在の設定値"},
        {"LDrvrSzNm", nullptr, u"設定値"},
        {"LblPgA", nullptr, u"数値入力後と、１頁より多いテキストに変更後の、全ページ数の確認は､クリックが必要｡ "},
        {"LLnNmbr", nullptr, u"0 のとき行番号を印刷しない。　全ページ数に行番号による増ページ分は反映されない。"},
        {"LFntLn", nullptr,
         u"PrFSE, PrFnt の実行後、１頁内の指定行を変更フォントで処理したデータを印刷。 未設定＝[ フォント未設定  "
         u"通常の１行印刷 ]"},
        {"BPrntSt", nullptr, u"スタートをクリックしてから、テキスト、ピクチャー,各行、送信終了｡"},
        {"BPrntPrvw", nullptr,
         u"プレビューをクリックしてから、各ボタン。　 [ AddPctrBxで最初のページを確認、BnryM0にデータを記録。]"},
        {"BPrntPctr", nullptr, u"ピクチャーデータ"},
    };
    // The first matching row wins; the controls after the table depend on the job state.
    for (const Row& r : rows)
        if (c == r.control) {
            if (r.key) LMvMssgKy = r.key;
            if (r.inf) LMvMssgInf = r.inf;
            return;
        }
    if (c == "BPrntTxt") {
        if (printing()) LMvMssgInf = u"テキストボタンをクリック後、送信終了で印刷開始｡ ";
        else if (previewing()) LMvMssgInf = u"テキストデータ";
    } else if (c == "BLnPrnt") {
        LMvMssgInf = fontLines ? u"指定行のフォント変更印刷データ" : u"カーソルで１行を選択";
    } else if (c == "BPrntEnd") {
        if (printing()) LMvMssgInf = u"プリンターへのデータ送信終了｡";
        else if (previewing())
            LMvMssgInf = u"プレビューデータ完了　プレビュー終了時に、Ｙes を選択したときに印刷開始。";
        else LMvMssgInf = u"プリンターへのデータ送信｡ 　( プレビューのときは、Ｙes を選択したとき。)";
    } else if (c == "BFPrDrvrSend") {
        LMvMssgKy = u"F6　[ F7, F8 ]";
        std::u16string dev, drv, port, err;
        // Hovering the send button queries the device; a failure cancels any running job.
        const int code = device ? device->describe(dev, drv, port, err) : kNoPrinter;
        if (code != 0) {
            if (!idle()) BCncl();
            LMssgPr = u"プリンタ未登録 or 設定エラー　" + n16(code);
            return;
        }
        LMvMssgInf = dev + u"  [ " + drv + u" ] [ " + port + u"]" + u"　　　用紙サイズは F8 、その他は F7 。";
    }
}

// ---------------------------------------------------------------------------
// Operations by name and keys

const std::vector<PrintAction>& Print::actions() {
    // Every control and menu entry with a caption, a kind letter and a group number; isAction
    // accepts exactly these names.
    static const std::vector<PrintAction> list = {
        {"FlPrntTrSt", "印刷 (&P)", 'M', 0},
        {"FlPrntWndwShw", "印刷ウインドウ再表示 (&V)", 'M', 0},
        {"TUSp", "上余白", 'T', 0},
        {"TDSp", "下余白", 'T', 0},
        {"TLSp", "左余白", 'T', 0},
        {"TRSp", "右余白", 'T', 0},
        {"TUDf", "上誤差", 'T', 0},
        {"TLDf", "左誤差", 'T', 0},
        {"TSDf", "前間隔", 'T', 0},
        {"TEDf", "後間隔", 'T', 0},
        {"TLNo", " 行番号間隔 ", 'T', 0},
        {"TPagS", "最前ページ", 'T', 0},
        {"TPagE", "最後ページ", 'T', 0},
        {"TStPgNmbr", "開始ページ番号", 'T', 0},
        {"TPSz1", "用紙 長辺", 'T', 0},
        {"TPSz2", "用紙 短辺", 'T', 0},
        {"TPctrX", "ピクチャー X", 'T', 0},
        {"TPctrY", "ピクチャー Y", 'T', 0},
        {"LUL", nullptr, 'L', 1},
        {"LUC", nullptr, 'L', 1},
        {"LUR", nullptr, 'L', 1},
        {"LDL", nullptr, 'L', 1},
        {"LDC", nullptr, 'L', 1},
        {"LDR", nullptr, 'L', 1},
        {"LPrDv", nullptr, 'L', 2},
        {"LPrPgDf", nullptr, 'L', 2},
        {"LPSz1", nullptr, 'L', 2},
        {"LClrMd", nullptr, 'L', 2},
        {"LPrntDplx", nullptr, 'L', 2},
        {"LPrntQuality", nullptr, 'L', 2},
        {"LPctrPt", nullptr, 'L', 2},
        {"LPctrDt", nullptr, 'L', 2},
        {"LFntLn", nullptr, 'L', 2},
        {"LPSzName", "A4,　A5,　A6,　B4,　B5", 'L', 3},
        {"LPSzNameOthr", "定義,　葉書,　封筒", 'L', 3},
        {"LDrvrSzNm", nullptr, 'L', 3},
        {"LPrvwBkClrSet", "背景色", 'L', 3},
        {"LINISet", "設定をINIファイルに記録", 'L', 3},
        {"LblPgA", "全ページ数", 'L', 4},
        {"LMssgPr", nullptr, 'L', 5},
        {"LMvMssgInf", nullptr, 'L', 5},
        {"LMvMssgKy", nullptr, 'L', 5},
        {"BPrntSt", "スタート (&S)", 'B', 1},
        {"BPrntTxt", "テキスト (&T)", 'B', 1},
        {"BLnPrnt", "１行選択 (&L)", 'B', 1},
        {"BPrntPctr", "ピクチャー(&P)", 'B', 1},
        {"BPrntEnd", "送信終了 (&Z)", 'B', 1},
        {"BCncl", "キャンセル", 'B', 1},
        {"BPrntPrvw", "プレビュー (&V)", 'B', 2},
        {"BPrvwEnd", "プレビュー終了(&X)", 'B', 2},
        {"BPrntJobPrvw", "印刷確認 (&K)", 'B', 2},
        {"BPrntrSlct", "プリンタ選択 (&R)", 'B', 2},
        {"BFPrDrvrSet", "ドライバ設定値", 'B', 2},
        {"BFPrDrvrSend", "ドライバに送信", 'B', 2},
        {"BEnd", "終了 (&E)", 'B', 2},
    };
    return list;
}

bool Print::isAction(const std::string& name) {
    for (const PrintAction& a : actions())
        if (name == a.name) return true;
    return false;
}

// Returns whether the name was handled. Both menu entries show the window, but only FlPrntTrSt
// loads it first.
bool Print::op(const std::string& name, const std::string& arg) {
    if (name == "FlPrntTrSt" || name == "FlPrntWndwShw") {
        if (name == "FlPrntTrSt" && !loaded_) load();
        if (!loaded_) return true;  // the window is not loaded: nothing to show
        visible = true;
        if (idle()) {
            takeBoxes();
            LblPgA();
        }
        return true;
    }
    // Before loading, names starting with B, L or T count as handled but do nothing.
    if (!loaded_) return name.size() > 1 && (name[0] == 'B' || name[0] == 'L' || name[0] == 'T');
    // Every control reads the boxes first, so typed values count even when a button is pressed.
    takeBoxes();
    // Settings change only while idle, and the boxes are rewritten after the change.
    auto idleOnly = [&](const std::function<void()>& f) {
        if (idle()) {
            f();
            showBoxes();
        }
    };
    for (int i = 0; i < 6; ++i)
        if (name == kFieldLabels[i]) {
            idleOnly([&] {
                int& f = fields[static_cast<size_t>(i)];
                // A field cycles through codes 0 to 3.
                f = (f + 1) % 4;
            });
            return true;
        }
    if (name == "BPrntSt") BPrntSt();
    else if (name == "BPrntPrvw") BPrntPrvw();
    else if (name == "BPrntTxt") BPrntTxt();
    else if (name == "BLnPrnt") BLnPrnt();
    else if (name == "BPrntPctr") BPrntPctr();
    else if (name == "BPrntEnd") BPrntEnd();
    else if (name == "BPrvwEnd") BPrvwEnd([&](const std::u16string&) { return arg == "Yes" || arg == "yes"; });
    else if (name == "BCncl") BCncl();
    else if (name == "BEnd") unload();
    else if (name == "LblPgA") LblPgA();
    else if (name == "BFPrDrvrSet") FPrDrvrSet();
    else if (name == "BFPrDrvrSend") BFPrDrvrSend();
    else if (name == "LPrDv")
        idleOnly([&] {
            in.PrnDv = in.PrnDv == 2 ? 1 : 2;
            LblPgA();
        });
    else if (name == "LPrPgDf") idleOnly([&] { PrPDf = PrPDf == 2 ? 1 : 2; });
    else if (name == "LPSz1" || name == "LPSz2" || name == "LPSz")
        idleOnly([&] {
            in.PrDrc = in.PrDrc == 2 ? 1 : 2;
            LblPgA();
        });
    else if (name == "LClrMd") idleOnly([&] { LClrMd(); });
    else if (name == "LPrntDplx") idleOnly([&] { LPrntDplx(); });
    else if (name == "LPrntQuality") idleOnly([&] { LPrntQuality(); });
    else if (name == "LPctrPt") idleOnly([&] { LPctrPt(); });
    else if (name == "LPctrDt") idleOnly([&] { LPctrDt(); });
    else if (name == "LFntLn") idleOnly([&] { LFntLn(); });
    else if (name == "LPSzName") stepSize(false, true);
    else if (name == "LPSzNameOthr") stepSize(true, true);
    else if (name == "LPrvwBkClrSet") {
        // The colour is read as hex; an empty arg changes nothing.
        if (!arg.empty())
            idleOnly([&] { setPreviewBack(static_cast<uint32_t>(std::strtoul(arg.c_str(), nullptr, 16))); });
    } else if (name == "BPrntJobPrvw" || name == "BPrntrSlct" || name == "LMvMssgInf" || name == "LDrvrSzNm") {
        // dialogs and texts of the window alone: nothing for the job
    } else if (name == "LMvMssgKy") LMvMssgKy.clear();
    else if (name == "LMssgPr") {
    } else if (name == "LINISet") idleOnly([&] { LINISet(); });
    else if (box.count(name)) focus = name;
    else return false;
    return true;
}

bool Print::key(const std::string& k) {
    std::string mods, base = k;
    // Splits at the last '+': "Ctrl+Shift+F3" gives the modifiers "Ctrl+Shift+" and the base "F3".
    const size_t plus = k.rfind('+');
    if (plus != std::string::npos && plus + 1 < k.size()) {
        mods = k.substr(0, plus + 1);
        base = k.substr(plus + 1);
    }
    const bool shift = mods.find("Shift+") != std::string::npos, ctrl = mods.find("Ctrl+") != std::string::npos,
               alt = mods.find("Alt+") != std::string::npos;
    // Shift with Ctrl cancels before any other binding is checked.
    if (shift && ctrl) {
        BCncl();
        return true;
    }
    if (ctrl && alt && base == "End") {
        m_.stopKey();
        BCncl();
        return true;
    }
    if (alt && base == "F4") return op("BEnd");
    if (k == "F1") {  // the manual's contents, as the calculation window's menu opens it
        if (mainAction) mainAction("HlpHtml");
        return true;
    }
    static const std::pair<const char*, const char*> plain[] = {
        {"F5", "BFPrDrvrSet"}, {"F6", "BFPrDrvrSend"}, {"F9", "LClrMd"}, {"F11", "LPctrPt"}, {"F12", "LPctrDt"}};
    static const std::pair<const char*, const char*> withCtrl[] = {
        {"X", "LPSz1"}, {"F5", "LPrntDplx"}, {"F6", "LPrntQuality"}};
    static const char* withShift[] = {"LUL", "LUC", "LUR", "LDL", "LDC", "LDR", "LPrPgDf", "LPrDv"};
    // Shift+F1 to F8 map to withShift in order; other Shift+F keys are not handled.
    if (shift && base.size() >= 2 && base[0] == 'F') {
        const int f = std::atoi(base.c_str() + 1);
        if (f >= 1 && f <= 8) return op(withShift[f - 1]);
        return false;
    }
    if (ctrl) {
        for (auto& [b, o] : withCtrl)
            if (base == b) return op(o);
        // Ctrl+F3 and F4 step forward and the plain keys below step backward; F3 steps the other
        // sizes, F4 the standard ones.
        if (base == "F3" || base == "F4") {
            stepSize(base == "F3", true);
            return true;
        }
        if (base == "F9") {
            visible = false;
            return true;
        }
        return false;
    }
    if (base == "F3" || base == "F4") {
        stepSize(base == "F3", false);
        return true;
    }
    // F7 sends only the other settings and F8 only the paper size.
    if (base == "F7") {
        takeBoxes();
        FPrDrvrSendOthr();
        stopCode_ = 0;
        return true;
    }
    if (base == "F8") {
        takeBoxes();
        FPrDrvrSendSz();
        return true;
    }
    if (base == "F2") {
        visible = false;
        return true;
    }
    for (auto& [b, o] : plain)
        if (base == b) return op(o);
    return false;
}

void Print::LINISet() {
    Settings* s = m_.subs.find<Settings>();
    if (!s) return;
    // The margins, switches, user sizes, fields and last page are stored; the first page, paper
    // code and quality are not.
    const std::pair<const char16_t*, double> nums[] = {{u"PrUSp", in.PrUSp},
                                                       {u"PrDSp", in.PrDSp},
                                                       {u"PrLSp", in.PrLSp},
                                                       {u"PrRSp", in.PrRSp},
                                                       {u"PrUDf", in.PrUDf},
                                                       {u"PrLDf", in.PrLDf},
                                                       {u"PrSDf", in.PrSDf},
                                                       {u"PrEDf", in.PrEDf},
                                                       {u"PrnDv", static_cast<double>(in.PrnDv)},
                                                       {u"PrLNo", static_cast<double>(in.PrLNo)},
                                                       {u"PrPDf", static_cast<double>(PrPDf)},
                                                       {u"PrBth", static_cast<double>(PrBth)},
                                                       {u"PrDrc", static_cast<double>(in.PrDrc)},
                                                       {u"PrClM", static_cast<double>(PrClM)},
                                                       {u"PrPcP", static_cast<double>(PrPcP)},
                                                       {u"PrSUH", user.PrSUH},
                                                       {u"PrSUW", user.PrSUW},
                                                       {u"PrSCH", user.PrSCH},
                                                       {u"PrSCW", user.PrSCW}};
    for (auto& [k, v] : nums) s->setNum(k, v);
    for (int i = 0; i < 6; ++i) s->setNum(kFieldKeys[i], fields[static_cast<size_t>(i)]);
    s->setText(u"PrEPg", in.PrEPg);
    // The message appears only when SetRc reports success.
    if (s->SetRc(false)) LMssgPr = u"設定をINIファイルに記録";
}

// ---------------------------------------------------------------------------

void Print::json(std::string& o) const {
    // Starts with a comma, to follow other members of the object the caller is writing; an
    // unloaded window is null.
    o += ",\"print\":";
    if (!loaded_) {
        o += "null";
        return;
    }
    auto str = [](const std::u16string& s) { return jsonStr(u8(s)); };
    o += "{\"visible\":" + std::string(visible ? "true" : "false") + ",\"state\":" + std::to_string(PrntPrvwSw) +
         ",\"PprSzErSw\":" + std::string(layout.ok ? "0" : "1") + ",\"LMssgPr\":" + str(LMssgPr) +
         ",\"LblPgA\":" + str(layout.LblPgA) + ",\"LDrvrSzNm\":" + str(PrPpSzVSN) +
         ",\"LMvMssgInf\":" + str(LMvMssgInf) + ",\"LMvMssgKy\":" + str(LMvMssgKy);
    o += ",\"labels\":{";
    const char* labels[] = {"LUL",  "LUC",    "LUR",       "LDL",          "LDC",     "LDR",     "LPrDv", "LPrPgDf",
                            "LPSz", "LClrMd", "LPrntDplx", "LPrntQuality", "LPctrPt", "LPctrDt", "LFntLn"};
    bool first = true;
    for (const char* l : labels) {
        o += std::string(first ? "" : ",") + "\"" + l + "\":" + str(labelText(l));
        first = false;
    }
    o += "},\"boxes\":{";
    first = true;
    for (const char* b : kBoxes) {
        auto it = box.find(b);
        o += std::string(first ? "" : ",") + "\"" + b + "\":" + str(it == box.end() ? std::u16string() : it->second);
        first = false;
    }
    o += "},\"values\":{";
    const std::pair<const char*, double> vals[] = {{"PrUSp", in.PrUSp},
                                                   {"PrDSp", in.PrDSp},
                                                   {"PrLSp", in.PrLSp},
                                                   {"PrRSp", in.PrRSp},
                                                   {"PrUDf", in.PrUDf},
                                                   {"PrLDf", in.PrLDf},
                                                   {"PrSDf", in.PrSDf},
                                                   {"PrEDf", in.PrEDf},
                                                   {"PrnDv", static_cast<double>(in.PrnDv)},
                                                   {"PrLNo", static_cast<double>(in.PrLNo)},
                                                   {"PrPDf", static_cast<double>(PrPDf)},
                                                   {"PrBth", static_cast<double>(PrBth)},
                                                   {"PrDrc", static_cast<double>(in.PrDrc)},
                                                   {"PrClM", static_cast<double>(PrClM)},
                                                   {"PrPcP", static_cast<double>(PrPcP)},
                                                   {"PrPUL", static_cast<double>(fields[0])},
                                                   {"PrPUC", static_cast<double>(fields[1])},
                                                   {"PrPUR", static_cast<double>(fields[2])},
                                                   {"PrPDL", static_cast<double>(fields[3])},
                                                   {"PrPDC", static_cast<double>(fields[4])},
                                                   {"PrPDR", static_cast<double>(fields[5])},
                                                   {"PrSUH", user.PrSUH},
                                                   {"PrSUW", user.PrSUW},
                                                   {"PrSCH", user.PrSCH},
                                                   {"PrSCW", user.PrSCW},
                                                   {"PrntrPprSz", static_cast<double>(PrntrPprSz)},
                                                   {"PrntrQlty", static_cast<double>(PrntrQlty)}};
    for (auto& [k, v] : vals) o += std::string("\"") + k + "\":" + jsonNum(v) + ",";
    o += "\"PrEPg\":" + str(in.PrEPg) + ",\"PrvwBkClr\":" + jsonStr(hex6(PrvwBkClr)) + "}";
    // A layout refused before the font was sized has FntHght 0 and is written as null.
    if (layout.FntHght > 0) {
        o += ",\"layout\":{\"PprSzX\":" + jsonNum(layout.PprSzX) + ",\"PprSzY\":" + jsonNum(layout.PprSzY) +
             ",\"PrStDX\":" + jsonNum(layout.PrStDX) + ",\"PrStDY\":" + jsonNum(layout.PrStDY) +
             ",\"PrntXEx\":" + jsonNum(layout.PrntXEx) + ",\"PrntYEx\":" + jsonNum(layout.PrntYEx) +
             ",\"FntHght\":" + jsonNum(layout.FntHght) + ",\"FntWdth\":" + jsonNum(layout.FntWdth) +
             ",\"PageLineN\":" + std::to_string(layout.PageLineN) + ",\"LineChrN\":" + std::to_string(layout.LineChrN) +
             ",\"LineChrN2Dv\":" + std::to_string(layout.LineChrN2Dv) +
             ",\"PrLftSpChrNm\":" + std::to_string(layout.PrLftSpChrNm) +
             ",\"PrPgNmAl\":" + std::to_string(layout.PrPgNmAl) + ",\"pitch\":" + jsonNum(layout.pitch) + "}";
    } else {
        o += ",\"layout\":null";
    }
    o += ",\"PctrPrntPt\":" + jsonNum(PctrPrntPt) + ",\"PrntPgNmbr\":" + std::to_string(PrntPgNmbr);
    o += ",\"enabled\":{";
    first = true;
    // The enabled state of each job button, as enabled() gives it.
    for (const char* b : {"BPrntSt", "BPrntTxt", "BLnPrnt", "BPrntPctr", "BPrntEnd", "BPrntPrvw", "BPrvwEnd"}) {
        o += std::string(first ? "" : ",") + "\"" + b + "\":" + (enabled(b) ? "true" : "false");
        first = false;
    }
    o += "},\"printer\":{\"kind\":" + jsonStr(device ? device->kind() : "none") +
         ",\"name\":" + jsonStr(device ? device->name() : "") + "}";
    o += ",\"documents\":[";
    for (size_t i = 0; i < documents.size(); ++i)
        o += (i ? "," : "") + std::string("{\"file\":") + jsonStr(documents[i].file) +
             ",\"sheets\":" + std::to_string(documents[i].sheets) + ",\"pages\":" + std::to_string(documents[i].pages) +
             "}";
    // Handed-over documents and the count of discarded jobs, both kept for the window's life.
    o += "],\"discarded\":" + std::to_string(discarded) + "}";
}

}  // namespace miqor
