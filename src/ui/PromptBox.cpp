/*
 * A one-line input prompt. open() records the mode word in the machine's TInputSw before showing
 * the box, enter() hands the text to the handler registered for that mode, and dismiss() hides the
 * box and clears the mode.
 */
#include "ui/PromptBox.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/FMain.h"
#include "platform/QtText.h"

namespace miqor {

PromptBox::PromptBox(FMain& w) : QLineEdit(w.centralWidget()), w_(w) {
    setObjectName(QStringLiteral("TInput"));
    setFixedWidth(140);
    hide();
}

void PromptBox::open(const std::u16string& mode, const QString& text, const std::u16string& lbl2, QPoint at) {
    w_.machine().tb.TInputSw = mode;
    setText(text);
    move(at);
    show();
    raise();
    setFocus();
    selectAll();
    w_.setCaption(LblId::L2, lbl2);
}

void PromptBox::dismiss() {
    hide();
    if (w_.TFX->isVisible()) w_.TFX->setFocus();
    w_.machine().tb.TInputSw.clear();
    w_.setCaption(LblId::L2, u"");
}

void PromptBox::enter() {
    Machine& m = w_.machine();
    m.promptEntered();
    // Empty text dispatches nothing but still counts as an entry, and the box stays open.
    if (text().isEmpty()) return;
    modes.apply(m.tb.TInputSw, us(text()));
}

void PromptBox::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::ControlModifier)) {
        enter();
        return;
    }
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        dismiss();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void PromptBox::mousePressEvent(QMouseEvent* e) {
    QLineEdit::mousePressEvent(e);
    // Selecting after the base handler makes a left click select the whole text.
    if (e->button() == Qt::LeftButton) selectAll();
}

}  // namespace miqor
