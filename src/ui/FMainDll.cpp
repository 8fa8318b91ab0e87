// The native engine's start command (F12) in the program menu.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "native/host/NativeHost.h"
#include "ui/FMain.h"

namespace miqor {

// Makes a native host over the machine and adds its start command to the program menu; F12 is an
// application-wide shortcut, so it fires from any window of the program.
void FMain::buildDllUi() {
    dll_ = std::make_shared<NativeHost>(*m_);
    QMenu* pg = topMenu("MenuProgram", QStringLiteral("プログラム(&P)"));
    auto* start = new QAction(QStringLiteral("計算スタート  [DLL] (&D)"), pg);
    start->setObjectName(QStringLiteral("ClcStDll"));
    start->setShortcut(QKeySequence(Qt::Key_F12));
    start->setShortcutContext(Qt::ApplicationShortcut);
    connect(start, &QAction::triggered, this, &FMain::ClcStDll);
    // Right after the built-in engine's start.
    QAction* before = nullptr;
    // Places the command right after ClcStVB; when that item is missing or is the last one, before
    // stays null and insertAction appends it at the end.
    const QList<QAction*> items = pg->actions();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i]->objectName() == QStringLiteral("ClcStVB") && i + 1 < items.size()) before = items[i + 1];
    pg->insertAction(before, start);
}

void FMain::ClcStDll() {
    dll_->StartDll();
    BxPctrF->flushIfDirty();
    // Focus returns to the program text box only when the machine is not busy and idle, the box is
    // shown, the window is not minimised, and EndCr or HltCr is set.
    if (m_->Busy == 0 && m_->PgON == Pg::Idle && TFX->isVisible() && !isMinimized() && (m_->cfg.EndCr || m_->cfg.HltCr))
        TFX->setFocus();
}

}  // namespace miqor
