/*
 * Reads a word from the machine's program text for the three readers, which share one scan and
 * differ only in the kind of stop they pass. The text is 1-based: PgPt walks from 1 to PgLen, and
 * the word is cut from PgTxt at start-1. The scan moves PgPt, reports failures through Err under
 * the reader's name, and fills a Word with the text or the failure flags.
 */
#include "engine/Words.h"

#include "engine/Machine.h"

namespace miqor {

std::u16string terminatorName(char16_t t) {
    switch (t) {
        case u' ': return u"空白";
        case u'\u3000': return u"空白(日本字)";
        case u'\t': return u"タブ";
        case u'&': return u"＆";
        default: return std::u16string(1, t);
    }
}

namespace {

bool same(const char16_t* a, const char16_t* b) { return std::u16string_view(a) == b; }

// The common scan. kind: 1 one terminator, 2 two, 0 the line reader.
Word scan(Machine& m, int kind, int skip, int blanks, char16_t t1, char16_t t2, const char16_t* lineEnd,
          const char16_t* endMode, const char16_t* proc) {
    Word w;
    m.PgPt += skip;
    if (blanks == 1)
        while (m.PgPt <= m.PgLen && m.at(m.PgPt) == u' ') ++m.PgPt;
    // start is where the word begins, after the skip and, with blanks == 1, after any leading
    // spaces.
    const Long start = m.PgPt;
    std::u16string names;
    if (kind == 0) names.clear();
    else if (kind == 1) names = terminatorName(t1);
    else names = terminatorName(t1) + u" or " + terminatorName(t2);
    // "E" is in both sets, so with "E" running off the end is an error but an empty word only
    // shows its message in L4.
    const bool endIsError = same(endMode, u"ED") || same(endMode, u"E");
    const bool emptyIsQuiet = same(endMode, u"N") || same(endMode, u"E");
    Long p = start;
    for (;; ++p) {
        // Running past PgLen fails under "ED"/"E" with PgPt left on PgLen. Otherwise the word
        // takes everything up to the end, and atEnd tells the caller no terminator was found.
        if (p > m.PgLen) {
            w.atEnd = true;
            if (endIsError) {
                m.PgPt = m.PgLen;
                w.ok = false;
                m.Err(ek::ErMsg, names + (kind == 0 ? u"改行がない" : u"がない"), proc);
                return w;
            }
            break;
        }
        const char16_t c = m.at(p);
        if (kind == 0) {
            // The line reader stops only at a CR LF pair, so a lone CR stays in the word.
            if (c == u'\r' && m.at(p + 1) == u'\n') break;
            continue;
        }
        if (c == t1 || (kind == 2 && c == t2)) break;
        // Under "Sr" a CR ends the word like a terminator. Under "Er" it fails with PgPt on the
        // CR. Under any other mode it joins the word.
        if (c == u'\r') {
            if (same(lineEnd, u"Sr")) break;
            if (same(lineEnd, u"Er")) {
                m.PgPt = p;
                w.ok = false;
                m.Err(ek::ErMsg, names + u"がない", proc);
                return w;
            }
        }
    }
    m.PgPt = p;
    // PgPt ends on the terminator, or at PgLen+1 when the text ran out.
    if (m.PgPt > m.PgLen + 1) m.PgPt = m.PgLen + 1;
    if (p == start) {
        std::u16string msg = names + (kind == 0 ? u"改行の前に文字がない" : u"の前に文字がない");
        if (emptyIsQuiet) {
            m.ui.setCaption(LblId::L4, msg);
            return w;
        }
        w.ok = false;
        m.Err(ek::ErMsg, msg, proc);
        return w;
    }
    // With PgTxt "ab,c", start 1 and terminator ',', p stops at 3, so substr(0, 2) gives "ab".
    w.text = m.PgTxt.substr(static_cast<size_t>(start - 1), static_cast<size_t>(p - start));
    return w;
}

}  // namespace

Word ChrTr1(Machine& m, int skip, int blanks, char16_t t, const char16_t* lineEnd, const char16_t* endMode) {
    return scan(m, 1, skip, blanks, t, t, lineEnd, endMode, u"ChrTr1");
}

Word ChrTr2(Machine& m, int skip, int blanks, char16_t t1, char16_t t2, const char16_t* lineEnd,
            const char16_t* endMode) {
    return scan(m, 2, skip, blanks, t1, t2, lineEnd, endMode, u"ChrTr2");
}

Word ChrTrL(Machine& m, int skip, int blanks, const char16_t* endMode) {
    return scan(m, 0, skip, blanks, 0, 0, u"N", endMode, u"ChrTrL");
}

}  // namespace miqor
