// The print menu items of the calculation window.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "print/Print.h"
#include "ui/FMain.h"
#include "ui/FPrnt.h"

namespace miqor {

void FMain::buildPrintUi() {
    QMenu* file = topMenu("MenuFile", QStringLiteral("ファイル(&F)"));
    file->addSeparator();
    // Looks the caption up by name in the print subsystem's action list; an unknown name gives an
    // empty caption.
    auto caption = [](const char* name) {
        for (const PrintAction& a : Print::actions())
            if (std::string(a.name) == name) return QString::fromUtf8(a.caption);
        return QString();
    };
    QAction* st = file->addAction(caption("FlPrntTrSt"));
    st->setObjectName(QStringLiteral("FlPrntTrSt"));
    st->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(st, &QAction::triggered, this, [this] {
        // A second Ctrl+P while the print window is showing does nothing; the window is created on
        // first use and kept for later calls.
        if (fprnt_ && fprnt_->isVisible()) return;
        if (!m_->menuOpBegin()) return;
        if (!fprnt_) fprnt_ = new FPrnt(*this);
        // menuOpEnd is reached only after an accepted menuOpBegin, so each begin has exactly one
        // end.
        fprnt_->PrntTrSt();
        m_->menuOpEnd();
    });
    QAction* sh = file->addAction(caption("FlPrntWndwShw"));
    sh->setObjectName(QStringLiteral("FlPrntWndwShw"));
    sh->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F2));
    connect(sh, &QAction::triggered, this, [this] {
        // Showing again needs a window whose subsystem has already loaded, so the item is ignored
        // before the first FlPrntTrSt.
        if (!fprnt_ || !fprnt_->print().loaded()) return;
        if (!m_->menuOpBegin()) return;  // a running program: the guard's refusal
        fprnt_->FlPrntWndwShw();
        m_->menuOpEnd();
    });
}

}  // namespace miqor
