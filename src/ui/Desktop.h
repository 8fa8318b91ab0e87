// What makes the window behave like the other programs of the desktop:
// one language in every dialog, shortcuts shown once in the menus, and no
// letters typed by Alt combinations that the window does not use.
#pragma once

class QCoreApplication;
class QKeyEvent;
class QWidget;

namespace miqor {

// Loads the toolkit's own Japanese texts (standard dialogs, context menus)
// whatever the user's locale. False when the translation is not installed.
bool installJapanese(QCoreApplication& app);

// Menu captions that carry their key text ("交換 (X)  Alt+X") lose that
// text when the item has the same shortcut, since the menu shows it anyway.
// Works through every menu under w (a menu bar or a menu).
void tidyShortcutCaptions(QWidget* w);

// True for a key press with Alt held (without Ctrl) that would type a
// character into a text box: such keys never insert text.
bool altTypesText(const QKeyEvent* k);

}  // namespace miqor
