/*
 * Holds one table of driver paper-size codes with names and millimetre sizes, looked up both ways:
 * by code for a name and size, and by size for a code. Some sizes appear under two codes, and in
 * either direction the first matching row wins. Two fixed code lists give the order in which the
 * print window cycles through sizes.
 */
#include "print/PaperSize.h"

#include <cmath>
#include <iterator>

namespace miqor {

namespace {
struct Row {
    int code;
    const char16_t* name;
    double w, h;
};
// Sizes without dimensions are 0 x 0; 256 and 291..293 take the settings.
constexpr Row kRows[] = {
    {1, u"ＵＳレター", 216, 279},
    {2, u" スモールレター", 216, 279},
    {3, u"タブロイド", 279, 432},
    {4, u"レジャー", 432, 279},
    {5, u"リーガル", 216, 356},
    {6, u"ステートメント", 140, 216},
    {7, u"エグゼクティブ", 191, 267},
    {257, u"Ａ２", 420, 594},
    {8, u"Ａ３", 297, 420},
    {9, u"Ａ４", 210, 297},
    {10, u"Ａ４", 210, 297},
    {11, u"Ａ５", 148, 210},
    {61, u"Ａ５", 148, 210},
    {70, u"Ａ６", 105, 148},
    {260, u"Ａ６", 105, 148},
    {259, u"Ｂ３", 364, 514},
    {12, u"Ｂ４ (JIS)", 250, 354},
    {42, u"Ｂ４ (ISO)", 250, 353},
    {13, u"Ｂ５ (JIS)", 182, 257},
    {34, u"Ｂ５ (ISO)", 176, 250},
    {14, u"フォリオ", 216, 330},
    {15, u"クォート", 215, 275},
    {16, u"10 x 14 インチ", 254, 356},
    {17, u"11 x 17 インチ", 279, 432},
    {18, u"ノート", 216, 279},
    {19, u"封筒 #9", 98, 225},
    {20, u"封筒 #10", 105, 241},
    {21, u"封筒 #11", 114, 264},
    {22, u"封筒 #12", 114, 279},
    {23, u"封筒 #14", 127, 292},
    {24, u"C サイズ シート", 0, 0},
    {25, u"D サイズ シート", 0, 0},
    {26, u"E サイズ シート", 0, 0},
    {27, u"封筒 DL", 110, 220},
    {28, u"封筒 C5", 162, 229},
    {29, u"封筒 C3", 324, 458},
    {30, u"封筒 C4", 229, 324},
    {31, u"封筒 C6", 114, 162},
    {32, u"封筒 C65", 114, 229},
    {33, u"封筒 B4", 250, 353},
    {35, u"封筒 B6", 176, 125},
    {36, u"封筒", 110, 230},
    {38, u"封筒", 92, 165},
    {37, u"封筒 Monarch", 98, 191},
    {39, u"US Standard Fanfold", 378, 279},
    {40, u"ドイツ Standard Fanfold", 216, 305},
    {41, u"ドイツ Legal Fanfold", 216, 330},
    {43, u"はがき", 100, 148},
    {263, u"はがき", 100, 148},
    {69, u"往復はがき", 200, 148},
    {264, u"往復はがき", 200, 148},
    {269, u"フォトカード", 102, 152},
    {73, u"長形３号封筒", 120, 235},
    {272, u"長形３号封筒", 120, 235},
    {74, u"長形４号封筒", 90, 205},
    {273, u"長形４号封筒", 90, 205},
    {274, u"洋長形１号封筒", 120, 176},
    {275, u"洋長形２号封筒", 114, 162},
    {276, u"洋長形３号封筒", 98, 148},
    {277, u"洋長形４号封筒", 0, 0},
    {281, u"Ｌ判", 89, 127},
    {284, u"２Ｌ判", 127, 178},
};

// Cycle orders; each list wraps around at both ends.
constexpr int kStandard[] = {9, 34, 13, 42, 12, 260, 70, 61, 11};
constexpr int kOther[] = {256, 291, 273, 74, 272, 73, 264, 69, 263, 43};

// Returns the neighbour modulo N: forward from 11, the last code of kStandard, gives 9, and
// backward from 9 gives 11. A code not in the list gives the first entry.
template <size_t N> int step(const int (&list)[N], int code, bool forward) {
    for (size_t i = 0; i < N; ++i)
        if (list[i] == code) return list[forward ? (i + 1) % N : (i + N - 1) % N];
    return list[0];
}
}  // namespace

PaperSize paperSize(int code, const UserPaper& u) {
    // The table is searched first, so a code listed there never reaches the user or custom
    // branches below.
    for (const Row& r : kRows)
        if (r.code == code) return PaperSize{r.name, r.w, r.h};
    if (code == 256) return PaperSize{u"ユーザー定義サイズ", u.PrSUW, u.PrSUH};
    if (code >= 291 && code <= 293) return PaperSize{u"カスタムサイズ", u.PrSCW, u.PrSCH};
    return PaperSize{u"不明", u.PrSUW, u.PrSUH};
}

int paperCode(double width, double height) {
    for (const Row& r : kRows)
        if (r.w > 0 && std::fabs(r.w - width) <= 0.5 && std::fabs(r.h - height) <= 0.5) return r.code;
    return 0;
}

int stepStandardSize(int code, bool forward) { return step(kStandard, code, forward); }
int stepOtherSize(int code, bool forward) { return step(kOther, code, forward); }

}  // namespace miqor
