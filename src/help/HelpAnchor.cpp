/*
 * Maps a word at the caret to a manual anchor by trying rules in a fixed order. The order is: the
 * first character, the TitlOW groups, one special word, the TitlI groups, a leading capital, then
 * the Japanese topic words. allHelpAnchors rebuilds every possible result from the same tables and
 * literals, so an anchor added to a rule must be added there too.
 */
#include "help/HelpAnchor.h"

#include <algorithm>
#include <initializer_list>

namespace miqor {

namespace {

// words are the spellings that lead to one anchor. name is appended to the prefix of the table
// holding the group.
struct Group {
    std::initializer_list<const char16_t*> words;
    const char16_t* name;  // nullptr: the word itself
};

// Whole words, "TitlOW" + name.
const Group kOW[] = {
    {{u"ASC", u"ASC2", u"ASCⅡ"}, u"ASC2"},
    {{u"Assembler", u"アセンブラー", u"アセンブラ", u"アセンブリ"}, u"Assembler"},
    {{u"Caret", u"Cursor", u"カーソル", u"キャレット"}, u"Cursor"},
    {{u"Compiler", u"コンパイラー", u"コンパイラ"}, u"Compiler"},
    {{u"Default", u"Dflt"}, u"Dflt"},
    {{u"OLE", u"ActiveX"}, u"OLE"},
    {{u"Interpreter", u"インタープリター", u"インタープリタ"}, u"Interpreter"},
    {{u"PrFSE", u"PrFnt"}, u"PrFnt"},
    {{u"Pointer", u"Mouse", u"MousePointer", u"ポインタ", u"マウス", u"マウスポインタ", u"マウスカーソル"}, u"Pointer"},
    {{u"フルパス", u"ドライブ", u"ディレクトリー", u"フォルダ", u"ファイル"}, u"FP"},
    {{u"スイッチ"}, u"Sw"},
    {{u"AddPctrBx", u"ANSI",      u"MIQOR",    u"BASIC",  u"BnryM",   u"BnryM0", u"CD",     u"Ch",        u"ClcDr",
      u"ClpBrd",    u"COM",       u"CTS",      u"DBCS",   u"DBTxtBx", u"DLL",    u"DSR",    u"DTR",       u"DtTxtBx",
      u"EOF",       u"FldTxtBx",  u"HLT",      u"InptBx", u"MsgClm",  u"OCX",    u"PctrBx", u"RplcTxtBx", u"RTS",
      u"SQL",       u"SrchTxtBx", u"TblTxtBx", u"Tmp",    u"TxtBx",   u"TxtM",   u"TxtM0",  u"Unicode",   u"VB"},
     nullptr},
};

// Whole words (mostly settings keys), "TitlI" + name.
const Group kI[] = {
    {{u"ATMCM", u"ATMDM", u"CmCnt", u"CmHOf", u"CmTxE", u"CmSet", u"RS232C", u"RS"}, u"MRS232C"},
    {{u"DBSet"}, u"MDBSet"},
    {{u"MDtRc"}, u"MMDtRc"},
    {{u"SndKy"}, u"MSndKy"},
    {{u"TxtEx", u"TbStp", u"INIEd"}, u"MTxtEx"},
    {{u"TxFDr", u"PrgDr", u"DtFDr", u"DtBDr", u"TmpDr"}, u"Main"},
    {{u"EdtrP", u"HlpBP", u"INIEP", u"MdPyP"}, u"MP"},
    {{u"OtCnt", u"PgStP", u"HltCr", u"EndCr", u"CrsMv", u"ClcRc"}, u"MQOR"},
    {{u"TdDfT", u"TmDfT", u"TwDfT"}, u"MTm"},
    {{u"PctrR", u"ScrGX", u"ScrGY", u"XYPtM", u"XYPtC"}, u"MGrf"},
    {{u"WndSt", u"WndXY"}, u"Window"},
    {{u"ScrMd", u"SmlSz", u"TPSzS", u"TPSz0", u"TPSz", u"TPSzL", u"TPSzT", u"TPSzP", u"TPVSA", u"TPMSA"}, u"WScrMd"},
    {{u"TBClr", u"TFClr", u"TFnNm", u"TFnOt", u"TFnSz"}, u"WTF"},
    {{u"PBClr", u"PFClr", u"PFnNm", u"PFnOt", u"PFnSz", u"PLClr", u"PXYSz", u"PGrSz"}, u"WPF"},
    {{u"PrUSp", u"PrDSp", u"PrRSp", u"PrLSp", u"PrPUL", u"PrPUC", u"PrPUR", u"PrPDL", u"PrPDC",
      u"PrPDR", u"PrLNo", u"PrPDf", u"PrEPg", u"PrnDv", u"PrPcP", u"PrUDf", u"PrLDf", u"PrSDf",
      u"PrEDf", u"PrBth", u"PrDrc", u"PrClM", u"PrSUH", u"PrSUW", u"PrSCH", u"PrSCW"},
     u"Printer"},
    {{u"ExctF", u"CrsJ", u"CrsG", u"CrsR", u"File"}, nullptr},
    {{u"Comment", u"コメント"}, u"Comment"},
};

// Topic words and their anchors.
const Group kTopic[] = {
    {{u"初期化"}, u"TitlINI"},
    {{u"動作環境"}, u"TitlPCEnv"},
    {{u"使用許諾"}, u"TitlUsePrm"},
    {{u"インストール"}, u"TitlIns"},
    {{u"略語"}, u"TitlOmitWord"},
    {{u"その他"}, u"TitlOth"},
    {{u"ショートカットキー"}, u"TitlSCK"},
    {{u"整数", u"整数処理"}, u"CodeIntN"},
    {{u"表示"}, u"CodeShw"},
    {{u"変換", u"変換表示"}, u"CodeChangeShw"},
    {{u"制御"}, u"CodeCntrl"},
    {{u"日時", u"現在日時"}, u"CodeTime"},
    {{u"一時", u"一時変更"}, u"CodeTmpChange"},
    {{u"テキスト", u"テキストボックス"}, u"PrtclrTxtBx"},
    {{u"ピクチャー", u"ピクチャーボックス"}, u"PrtclrPctrBx"},
    {{u"検索", u"置換", u"置換え"}, u"PrtclrFind"},
    {{u"印刷"}, u"PrtclrPrint"},
    {{u"サイズ", u"計算ウィンドウ", u"計算ウィンドウのサイズ"}, u"PrtclrScrMd"},
    {{u"キーコード"}, u"PrtclrSndKy"},
    {{u"記録", u"データ", u"記録方式", u"データの記録方式"}, u"PrtclrMDtRc"},
    {{u"バイナリ", u"バイナリメモリ"}, u"PrtclrBnryM"},
    {{u"実行ファイル", u"起動", u"実行ファイルの起動", u"コマンドライン"}, u"PrtclrExctF"},
    {{u"通信", u"通信設定", u"モデム", u"送信", u"受信", u"暗号", u"電話", u"電話回線", u"クロスケーブル"},
     u"PrtclrRS232C"},
    {{u"データベース", u"データベースの設定"}, u"PrtclrDBSet"},
    {{u"データベースの表示"}, u"PrtclrDBShw"},
    {{u"データベースの編集"}, u"PrtclrDBEdit"},
    {{u"データベースファイル"}, u"PrtclrDBF"},
};

// Groups are searched in order and the first group holding the word wins, so a word listed twice
// gets the earlier group. Matching is exact and case-sensitive.
template <size_t N> const Group* findGroup(const Group (&groups)[N], const std::u16string& word) {
    for (const Group& g : groups)
        for (const char16_t* w : g.words)
            if (word == w) return &g;
    return nullptr;
}

// The anchor of the first character, or "" when the rule does not apply.
std::u16string firstCharAnchor(const std::u16string& word) {
    // word is never empty here, since helpAnchor handles the empty word before calling.
    const char16_t c = word[0];
    if ((c >= u'0' && c <= u'9') || c == u'.') return u"CodeNmbr";
    if (std::u16string_view(u"+-*/=").find(c) != std::u16string_view::npos) return u"CodePMXD";
    if (c == u'>') return u"CodeIntN";
    if (std::u16string_view(u"[]()~|!^").find(c) != std::u16string_view::npos) return u"CodeBracket";
    if (std::u16string_view(u":,;").find(c) != std::u16string_view::npos) return u"CodeLabel";
    if (std::u16string_view(u"'\"`").find(c) != std::u16string_view::npos) return u"CodeShw";
    if (c == u'%') return u"CodeCntrl";
    if (c == u'@') return u"CodeChangeShw";
    if (c == u'$') return u"CodeTime";
    if (c == u'#') return u"CodeTmpChange";
    // These four letters give TitlOWUnuse. Every other lowercase letter maps to its capital, so
    // "abc" gives CodeA.
    if (c == u'k' || c == u'o' || c == u'w' || c == u'y') return u"TitlOWUnuse";
    // "t" is the timer; "tmp" has its own topic.
    if (c == u't') return word == u"tmp" ? u"TitlOWtmp" : u"CodeT";
    if (c >= u'a' && c <= u'z') return std::u16string(u"Code") + static_cast<char16_t>(c - u'a' + u'A');
    if (std::u16string_view(u"?&\\<{}").find(c) != std::u16string_view::npos) return u"TitlOWUnuse";
    if (c == u'_') return u"CodeZ";
    // Capital letters, other signs and non-ASCII words such as Japanese fall through to the group
    // tables.
    return {};
}

}  // namespace

std::u16string helpAnchor(const std::u16string& word) {
    if (word.empty()) return u"TitlSt";
    // This runs first, so a table entry starting with a digit, a lowercase letter or one of the
    // signs above would never be reached.
    if (std::u16string a = firstCharAnchor(word); !a.empty()) return a;
    // "PrFSE" is in the PrFnt group and gives TitlOWPrFnt. A word in the nameless group keeps
    // itself, so "SQL" gives TitlOWSQL.
    if (const Group* g = findGroup(kOW, word)) return u"TitlOW" + std::u16string(g->name ? g->name : word.c_str());
    if (word == u"CmcBT") return u"PrtclrQ";
    // This is checked before the capital-letter rule. That way keys such as "HlpBP" (TitlIMP) and
    // "File" (TitlIFile) are not taken as code letters.
    if (const Group* g = findGroup(kI, word)) return u"TitlI" + std::u16string(g->name ? g->name : word.c_str());
    // Any other capitalised word goes to its letter: "Zeta" gives CodeZ, and "Kx" gives
    // TitlOWUnuse.
    if (const char16_t c = word[0]; c >= u'A' && c <= u'Z') {
        if (c == u'K' || c == u'O' || c == u'W' || c == u'Y') return u"TitlOWUnuse";
        return std::u16string(u"Code") + c;
    }
    // Only words starting with a character that no rule above handles reach this table, which is
    // why it holds the Japanese topic words.
    if (const Group* g = findGroup(kTopic, word)) return g->name;
    // An unknown word leads to the start of the manual, as the empty word does.
    return u"TitlSt";
}

std::vector<std::u16string> allHelpAnchors() {
    // These literals must match those that firstCharAnchor and helpAnchor return. Lowercase
    // letters need no entries, because they give the same Code letters as the capitals.
    std::vector<std::u16string> a = {u"TitlSt",        u"CodeNmbr",    u"CodePMXD",  u"CodeIntN",      u"CodeBracket",
                                     u"CodeLabel",     u"CodeShw",     u"CodeCntrl", u"CodeChangeShw", u"CodeTime",
                                     u"CodeTmpChange", u"TitlOWUnuse", u"TitlOWtmp", u"CodeZ",         u"PrtclrQ"};
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        if (c != u'K' && c != u'O' && c != u'W' && c != u'Y') a.push_back(std::u16string(u"Code") + c);
    for (const Group& g : kOW)
        for (const char16_t* w : g.words) a.push_back(u"TitlOW" + std::u16string(g.name ? g.name : w));
    for (const Group& g : kI)
        for (const char16_t* w : g.words) a.push_back(u"TitlI" + std::u16string(g.name ? g.name : w));
    for (const Group& g : kTopic) a.push_back(g.name);
    // Many words share one anchor, so the list is sorted and duplicates are dropped.
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

}  // namespace miqor
