// The editor part of the calculation window: the cursor display and its
// markers, the status labels of the editor and the search, the editor's
// menu items, keys and prompts, overwrite mode, the sideways drag, and the
// search window. The operations themselves live in the editor and search
// subsystems; this class only wires the window to them.
#pragma once
#include <QObject>

#include "search/Editor.h"
#include "search/Keys.h"
#include "search/Search.h"

class QKeyEvent;
class QLabel;

namespace miqor {

class FMain;
class Machine;
class FSrch;

// The key of a key event in the form of KeyChord; false for keys that
// have no name there (modifiers alone, most punctuation).
bool chordOf(const QKeyEvent* k, KeyChord& out);

class EditUi : public QObject {
    Q_OBJECT
public:
    explicit EditUi(FMain& w);
    ~EditUi() override;
    Editor editor;
    Search search;
    FSrch* srch = nullptr;
    QLabel* LSrY = nullptr;  // "＞" at the caret's line
    QLabel* LSrX = nullptr;  // "∨" above the caret's column

    bool wantsKey(const QKeyEvent* k) const;  // taken before menus and select-all
    bool keys(QKeyEvent* k);                  // keys in TFX; true when used
    void clickLabel(LblId id, Qt::KeyboardModifiers mods, Qt::MouseButton button);
    void placeMarkers();
    void openSearch(bool replaceMode);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void guarded(const std::function<void()>& op, bool idleOnly = false);
    FMain& w_;
    Machine& m_;
    int dragX_ = -1;
    bool hiddenByMinimise_ = false;  // the search window, while the main window is minimised
};

}  // namespace miqor
