/*
 * Joins the paged main text into one absolute view and maps absolute positions onto the shown
 * page. whole() caches front + shown page + rear in the machine's text buffer, moveTo and showPage
 * change the shown page through the buffer and then refresh the editor's cursor display, and the
 * replace functions send whole-text changes through the editor's one-step undo. Positions here are
 * 0-based; the Editor subsystem is looked up on each call and every use of it is skipped when it
 * is not registered.
 */
#include "search/MainText.h"

#include "engine/Machine.h"
#include "memory/EditText.h"
#include "memory/TextPages.h"
#include "search/Editor.h"

namespace miqor::maintext {

namespace {
Editor* editor(Machine& m) { return m.subs.find<Editor>(); }
}  // namespace

const std::u16string& whole(Machine& m) {
    std::u16string page = m.ui.mainText();
    const size_t f = m.tb.TFXFront.size(), r = m.tb.TFXRear.size();
    // The cache counts as fresh when its length and its middle slice match the shown page; the
    // front and rear parts are not compared.
    bool fresh = m.tb.TFXAll.size() == f + page.size() + r && m.tb.TFXAll.compare(f, page.size(), page) == 0;
    if (!fresh) m.tb.TFXAll = m.tb.TFXFront + page + m.tb.TFXRear;
    m.tb.TFXAllLen = static_cast<Long>(m.tb.TFXAll.size());
    return m.tb.TFXAll;
}

int64_t length(Machine& m) {
    return static_cast<int64_t>(m.tb.TFXFront.size() + m.ui.mainText().size() + m.tb.TFXRear.size());
}

int64_t caret(Machine& m) { return m.tb.absCaret(); }
int64_t selectionLength(Machine& m) { return m.ui.selectionLength(); }

std::u16string selectedText(Machine& m) {
    int32_t n = m.ui.selectionLength();
    if (n <= 0) return {};
    std::u16string page = m.ui.mainText();
    size_t c = static_cast<size_t>(m.ui.caret());
    return c < page.size() ? page.substr(c, static_cast<size_t>(n)) : std::u16string();
}

void moveTo(Machine& m, int64_t p0, int64_t len) {
    const std::u16string& all = whole(m);
    if (p0 < 0) p0 = 0;
    if (p0 > static_cast<int64_t>(all.size())) p0 = static_cast<int64_t>(all.size());
    // Clamped to [0, length] first, then notInPair keeps the caret off the middle of a surrogate
    // pair.
    p0 = static_cast<int64_t>(notInPair(all, static_cast<size_t>(p0)));
    // The whole text was just checked: a page change cuts it without joining again.
    const int64_t front = static_cast<int64_t>(m.tb.TFXFront.size());
    const int64_t shown = static_cast<int64_t>(all.size() - m.tb.TFXFront.size() - m.tb.TFXRear.size());
    // Only paged text changes page, and only for a position outside the shown span; the page end
    // itself counts as shown. Example: front 1000 and shown 500 keep p0 = 1500 on the page, while
    // 1501 loads the page holding it.
    if (m.tb.TFXPage >= 1 && (p0 < front || p0 - front > shown)) {
        // pageOfPos takes a 1-based position, hence the + 1.
        Long c = pageOfPos(all, m.cfg.TxtEx, static_cast<size_t>(p0) + 1);
        m.tb.TFXPage = c < 1 ? 1 : c;
        m.tb.Txt32KRc(1);
    }
    m.tb.setAbsCaret(static_cast<Long>(p0));
    // The selection starts at the box caret, which is page-relative after any page change above.
    if (len > 0) m.ui.setSelection(m.ui.caret(), static_cast<int32_t>(len));
    if (Editor* e = editor(m)) e->CrsrPtShw(m);
}

void showPage(Machine& m, int64_t n) {
    // Unpaged text (TFXPage below 1) only gets its caret reset.
    if (m.tb.TFXPage >= 1) {
        if (n < 1) n = 1;
        if (n > m.tb.TFXPageN) n = m.tb.TFXPageN;
        if (n != m.tb.TFXPage) {
            m.tb.TFXPage = static_cast<Long>(n);
            m.tb.Txt32KRc(0);
        }
    }
    m.ui.setCaret(0);
    if (Editor* e = editor(m)) e->CrsrPtShw(m);
}

void replaceWhole(Machine& m, std::u16string text, int64_t p0) {
    Editor* e = editor(m);
    // The undo snapshot is taken from the text as it is before TFXAll is overwritten.
    if (e) e->keepUndo(m, whole(m));
    m.tb.TFXAll = std::move(text);
    // The flag lets the subsystems' mainTextShown tell this rebuild from new text; Search keeps
    // its counters when it is set.
    if (e) e->replacing = true;
    m.tb.Txt32K01Rc();
    if (e) e->replacing = false;
    // An empty result is not marked as changed.
    m.tb.TFXChng = !m.tb.TFXAll.empty();
    moveTo(m, p0);
}

void replaceAt(Machine& m, int64_t p0, int64_t len, const std::u16string& text) {
    const int64_t front = static_cast<int64_t>(m.tb.TFXFront.size());
    const int64_t shown = static_cast<int64_t>(m.ui.mainText().size());
    // A range that lies wholly on the shown page is edited in the box itself and keeps no undo
    // step; anything else rebuilds the whole text.
    if (p0 >= front && p0 + len <= front + shown) {
        m.ui.replaceRange(static_cast<int32_t>(p0 - front), static_cast<int32_t>(len), text);
        m.tb.TFXChng = true;
        m.ui.setCaret(static_cast<int32_t>(p0 - front));
        if (Editor* e = editor(m)) e->CrsrPtShw(m);
        return;
    }
    std::u16string all = whole(m);
    all.replace(static_cast<size_t>(p0), static_cast<size_t>(len), text);
    replaceWhole(m, std::move(all), p0);
}

int64_t pageFirstLine(Machine& m) {
    if (Editor* e = editor(m)) {
        // Counted once and cached in the editor until it is set back to -1. Example: a front part
        // holding 2 line ends puts the page's first line at 3.
        if (e->CrsrTxtStLnN < 0) e->CrsrTxtStLnN = static_cast<int64_t>(countLineEnds(m.tb.TFXFront)) + 1;
        return e->CrsrTxtStLnN;
    }
    return static_cast<int64_t>(countLineEnds(m.tb.TFXFront)) + 1;
}

}  // namespace miqor::maintext
