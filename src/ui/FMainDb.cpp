// The calculation window's part of the database window: the menu item
// "データ ベース (&D)", F2 and Ctrl+F2, and the objects behind the window.
#include <QAction>
#include <QMenuBar>

#include "database/Database.h"
#include "platform/SqlDataSource.h"
#include "ui/FDtBs.h"
#include "ui/FMain.h"

namespace miqor {

namespace {

// Owns the database logic and its window for the calculation window's
// life. The machine dies before this child object: nothing here touches it
// on destruction.
class DbHolder : public QObject {
public:
    explicit DbHolder(FMain* w) : QObject(w), db(w->machine(), factory) {
        setObjectName(QStringLiteral("DbHolder"));
        w->machine().subs.add(&db);
    }
    QtDataSourceFactory factory;
    db::Database db;
    FDtBs* win = nullptr;
};

}  // namespace

void FMain::buildDbUi() {
    auto* h = new DbHolder(this);
    QAction* open = menuBar()->addAction(QStringLiteral("データ ベース (&D)"));
    open->setObjectName(QStringLiteral("DBOpen"));
    connect(open, &QAction::triggered, this, [this, h] {
        if (!h->win) h->win = new FDtBs(h->db, this);
        h->db.openWindow(nullptr);
        h->win->refresh();
    });
    auto* back = new QAction(this);
    back->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_F2)});
    back->setShortcutContext(Qt::WindowShortcut);
    addAction(back);
    connect(back, &QAction::triggered, this, [this, h] {
        if (!h->db.FDtBsEnbl || !h->win) return;
        h->db.FDtBsVsbl = true;
        h->win->showWindow(true);
        setCaption(LblId::L2, u"");
    });
}

}  // namespace miqor
