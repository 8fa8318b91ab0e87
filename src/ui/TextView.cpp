/*
 * Converts text and caret positions between a QPlainTextEdit, which ends each line with one block
 * separator, and the model, which holds CR LF as two UTF-16 units. modelText and setModelText
 * translate whole texts. toModelPos adds one unit per earlier line end, and toQtPos reverses it
 * with a binary search over blocks.
 */
#include "ui/TextView.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace miqor {

std::u16string modelText(const QPlainTextEdit* e) {
    QString s = e->toPlainText();
    std::u16string out;
    // Each line end grows from one unit to two, so the block count covers the extra room.
    out.reserve(static_cast<size_t>(s.size()) + static_cast<size_t>(e->document()->blockCount()));
    for (QChar c : s) {
        if (c == QChar('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            out += u"\r\n";
        } else {
            out += static_cast<char16_t>(c.unicode());
        }
    }
    return out;
}

void setModelText(QPlainTextEdit* e, const std::u16string& t) {
    QString s;
    s.reserve(static_cast<qsizetype>(t.size()));
    for (size_t i = 0; i < t.size(); ++i) {
        char16_t c = t[i];
        if (c == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') {
            s += QChar('\n');
            ++i;
        } else if (c == u'\r') {
            s += QChar('\n');  // a lone CR shows as a line end
        } else {
            s += QChar(c);
        }
    }
    e->setPlainText(s);
}

int32_t toModelPos(const QPlainTextEdit* e, int qtPos) {
    QTextBlock b = e->document()->findBlock(qtPos);
    // Block n follows n separators, and each is one unit longer in the model: in "ab\ncd", Qt
    // position 4 becomes model 5. A position past the end falls in the last block.
    int n = b.isValid() ? b.blockNumber() : e->document()->blockCount() - 1;
    return qtPos + n;
}

int toQtPos(const QPlainTextEdit* e, int32_t modelPos) {
    if (modelPos <= 0) return 0;
    const QTextDocument* d = e->document();
    // Largest block number b with position(b) + b <= modelPos.
    int lo = 0, hi = d->blockCount() - 1;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        QTextBlock b = d->findBlockByNumber(mid);
        if (b.position() + mid <= modelPos) lo = mid;
        else hi = mid - 1;
    }
    QTextBlock b = d->findBlockByNumber(lo);
    int off = modelPos - (b.position() + lo);
    // In "ab\r\ncd", model 3 (the LF) gives off 3, which is clamped to 2, the end of the first
    // line.
    if (off > b.length() - 1) off = b.length() - 1;  // between CR and LF: end of line
    if (off < 0) off = 0;
    return b.position() + off;
}

int32_t modelCaret(const QPlainTextEdit* e) { return toModelPos(e, e->textCursor().position()); }

void setModelCaret(QPlainTextEdit* e, int32_t modelPos) {
    QTextCursor c = e->textCursor();
    c.setPosition(toQtPos(e, modelPos));
    e->setTextCursor(c);
}

}  // namespace miqor
