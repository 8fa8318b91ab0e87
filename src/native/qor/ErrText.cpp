/*
 * Turns the error cells an engine call leaves in ChrReg into UTF-8 text. errDllChar renders one
 * program byte. errDllMessage picks a message by the code in cell 0 and splices in the characters
 * of cells 3 to 7. errDllPos picks the reported position, and errDllReport joins the message, the
 * platform detail and that position. The host's ErrDLL calls them in that order and keeps the
 * report.
 */
#include "ErrText.h"

#include <cstdio>

namespace qor {

namespace {

// Writes at most three bytes, so only code points below 0x10000 come out right; the callers here
// pass at most 0xFFFD. Example: 0xFF61 gives EF BD A1.
void appendUtf8(std::string& s, uint32_t cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Only the low byte of v is printed, zero-padded to width. Examples: v = 0x1F5 with width 1 gives
// "F5"; v = 7 with width 2 gives "07".
std::string hex(int32_t v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", width, static_cast<unsigned>(v) & 0xFFu);
  return buf;
}

}  // namespace

// Code 0 gives an empty string. Codes below 0x80 pass through unchanged. Codes 0xA1 to 0xDF map in
// order onto U+FF61 upward, so 0xA1 gives U+FF61 and 0xB1 gives U+FF71. Anything else (negative,
// 0x80 to 0xA0, 0xE0 and above) gives U+FFFD.
std::string errDllChar(int32_t code) {
  std::string s;
  if (code <= 0 || code > 0xFF) {
    if (code != 0) appendUtf8(s, 0xFFFD);
  } else if (code < 0x80) {
    s += static_cast<char>(code);
  } else if (code >= 0xA1 && code <= 0xDF) {
    appendUtf8(s, 0xFF61 + static_cast<uint32_t>(code - 0xA1));
  } else {
    appendUtf8(s, 0xFFFD);
  }
  return s;
}

std::string errDllMessage(const int32_t* c, const std::string& svcMsg) {
  // Cells 5 and up read 0 as 95, so unread command characters print as "_". Cells 3 and 4 keep 0,
  // which prints as nothing.
  auto ch = [&](int cell) {
    int32_t v = c[cell];
    if (cell >= 5 && v == 0) v = 95;
    return errDllChar(v);
  };
  const std::string c3 = ch(3);
  // The tail shared by codes 1 to 4 is "_", the offending character from cell 4, and its low byte
  // in hex. Example: cells 0, 3, 4, 5 holding 2, 'M', 'q', 'i' give "Mi_   q [71]".
  const std::string t =
      std::string("_   ").append(ch(4)).append(" [").append(hex(c[4], 1)).append("]");
  switch (c[0]) {
    case 0: return "÷0";
    case 1: return c3 + t;
    case 2: return c3 + ch(5) + t;
    case 3: return c3 + ch(5) + ch(6) + t;
    case 4: return c3 + ch(5) + ch(6) + ch(7) + t;
    case 6: return std::string("X").append(c3).append("   X<0");
    case 7:
      if (c[3] == 'G') return "ジャンプ先( :L_ )がない";
      if (c[3] == 'C') return "コール先( :L_ )がない";
      return "( :L_ )がない";
    case 8: return "Return先がない";
    case 9: return "Callは 100重 まで";
    case 10: return "log[0]";
    case 11: return "log[-]";
    case 12: return " √[-]";
    case 13: return "u  Lbl";
    case 14: return "u  テキストの最後を超えている";
    case 16: return "U  Lbl";
    case 17: return "U  [M,m,N,n]";
    case 18: return "U  テキストの最後を超えている";
    case 19: return c3 + ch(5) + ch(6) + ch(7) + "  文字列の最後を示す _ がない";
    case 21: return "カッコは 50重 まで";
    case 22: return "[ or (  がない";
    case 50: return "範囲外   x [hs, hc, ht]   x ≦ 11355";
    case 51: return "範囲外   x hac  1 ≦ x";
    case 52: return "範囲外   x hat  x^2 < 1";
    case 53: return "範囲外   X!  X ≦ 1754";
    case 54: return "範囲外   X B  -16380 ≦ X ≦ +16380";
    case 55: return "範囲外   x Bf  |x| ≦ 0.5";
    case 70: return "範囲外  :LX  0 ≦ X ≦ 10000";
    case 71: return "範囲外   MX  0 ≦ X ≦ 20050";
    case 72: return "範囲外   NX  0 ≦ X ≦ 2050";
    case 73: return "範囲外   XN  0 ≦ N ≦ 1050";
    case 74: return "範囲外   GX  0 ≦ X ≦ 10000";
    case 75: return "範囲外   CX  0 ≦ X ≦ 10000";
    case 76: return "U  範囲外   -2147483648 ≦ X ≦ 2147483647";
    case 78: return "範囲外   JX  0 ≦ X ≦ 22000";
    case 79: return "MmryNo < 0";
    case 80: return std::string("V").append(ch(4)).append("  0 < M50 ≦ 1500");
    case 81: return std::string("V").append(ch(4)).append("  100 ≦ (X-M50)");
    case 82: return std::string("V").append(ch(4)).append("  (M52-M50) ≦ M54 ≦ M52");
    case 100: return "範囲外   10^X  -4931 ≦ X ≦ +4932";
    case 101: return "範囲外   a^b = 10^X  -4931 ≦ X ≦ +4932";
    case 200: return svcMsg;
    case 1000: return c3 + " [" + hex(c[3], 2) + "]" + "   コードでない";
    // Any code without its own text shows the command character followed by "_".
    default: return c3 + "_";
  }
}

int32_t errDllPos(const int32_t* c, bool grfTr, int32_t grfStDll) {
  // Example: code 13 with cell 1 = 5, inside a segment whose grfStDll is 40, reports 45.
  int32_t p = (c[0] == 7 || c[0] == 8) ? c[2] : c[1];
  return grfTr ? p + grfStDll : p;
}

// dtl is appended as it is, so it has to carry its own line end. ErrDLL passes either an empty
// string or one ending in CR LF.
std::string errDllReport(const std::string& msg, const std::string& dtl, int32_t pos) {
  return std::string("エラー    ")
      .append(msg)
      .append("\r\n")
      .append(dtl)
      .append("ErPt=")
      .append(std::to_string(pos))
      .append("  [DLL]");
}

}  // namespace qor
