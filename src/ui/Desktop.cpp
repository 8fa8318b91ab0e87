/*
 * Three independent helpers: installJapanese makes Japanese the default locale and installs the
 * toolkit's own Japanese texts, tidyShortcutCaptions walks a menu bar or menu recursively and
 * removes shortcut text that captions repeat, and altTypesText tells a key handler whether an Alt
 * combination would type a printable character. They keep no shared state.
 */
#include "ui/Desktop.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTranslator>

namespace miqor {

bool installJapanese(QCoreApplication& app) {
    // The default locale changes even when the translation then fails to load.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* tr = new QTranslator(&app);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Looks in Qt's translations folder for a qtbase_ file for the Japanese locale; on failure the
    // translator is deleted and the application is left without it.
    if (!tr->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
        delete tr;
        return false;
    }
    app.installTranslator(tr);
    return true;
}

namespace {
// Submenus are walked recursively; only items whose caption ends with their shortcut's portable
// text change, e.g. "交換 (X)  Alt+X" with shortcut Alt+X becomes "交換 (X)".
void tidyMenu(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            tidyMenu(sub);
            continue;
        }
        if (a->shortcut().isEmpty()) continue;
        const QString key = a->shortcut().toString(QKeySequence::PortableText);
        QString t = a->text();
        if (!t.endsWith(key)) continue;
        t.chop(key.size());
        // The caption's own spacing before the key text goes too; full-width
        // blanks that pad the caption are part of it and stay.
        while (t.endsWith(QLatin1Char(' '))) t.chop(1);
        a->setText(t);
    }
}
}  // namespace

void tidyShortcutCaptions(QWidget* w) {
    // Widgets that are neither a menu bar nor a menu are left alone.
    if (auto* bar = qobject_cast<QMenuBar*>(w)) {
        for (QAction* a : bar->actions())
            if (QMenu* m = a->menu()) tidyMenu(m);
    } else if (auto* m = qobject_cast<QMenu*>(w)) {
        tidyMenu(m);
    }
}

bool altTypesText(const QKeyEvent* k) {
    const Qt::KeyboardModifiers mods = k->modifiers();
    if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier)) return false;
    const QString t = k->text();
    // Empty text (a modifier alone) and control characters give false.
    return !t.isEmpty() && t.at(0).isPrint();
}

}  // namespace miqor
