// The slow and failing paths of the operand readers.
#include "engine/Operand.h"

namespace miqor::op {

bool readNumberSlow(Machine& m, int mode, int digits) {
    if (digits == 0) {
        // NmbrTr would take a leading "E" as the end command and give no
        // value; here a number is required.
        Long q = m.PgPt;
        while (m.at(q) == u' ') ++q;
        if (m.at(q) == u'E') {
            m.PgPt = q;
            m.Err(ek::ErMsg, u"数字でない", u"NmbrTr");
            return false;
        }
    }
    m.NmbrTr(0, mode);
    if (m.AbortCd) return false;
    if (m.EEnd == 1) {
        // NmbrTr left PgPt after the "E": step back onto the number's last
        // character so that the "E" runs as the end command.
        m.EEnd = 0;
        m.PgPt -= 2;
    }
    return true;
}

void fail(Machine& m, const char16_t* kind, const char16_t* msg, const char16_t* proc) { m.Err(kind, msg, proc); }

void failText(Machine& m, const char16_t* kind, Long from, Long to, const char16_t* tail, const char16_t* proc) {
    std::u16string t;
    for (Long p = from; p <= to; ++p) {
        char16_t c = m.at(p);
        if (c) t += c;
    }
    m.Err(kind, t + tail, proc);
}

void indexErr(Machine& m, const char16_t* proc) { m.PlatErr(9, u"インデックスが有効範囲にありません。", proc); }

void overflowErr(Machine& m, const char16_t* proc) { m.PlatErr(kErrOverflow, u"オーバーフローしました。", proc); }

}  // namespace miqor::op
