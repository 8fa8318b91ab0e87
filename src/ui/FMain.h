// The calculation window.
#pragma once
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <functional>
#include <map>
#include <memory>

#include "engine/Machine.h"
#include "engine/Surface.h"
#include "ui/GraphView.h"

class QAction;
class QHBoxLayout;

namespace miqor {

class NativeHost;
class GraphUi;
class TextUi;
class SettingsUi;
class EditUi;
class HelpMediaUi;
class FPrnt;
class CommUi;
class PictureUi;
class FilesUi;

class FMain : public QMainWindow, public Surface {
    Q_OBJECT
public:
    FMain();
    ~FMain() override;

    Machine& machine() { return *m_; }
    // The database window's repeat show sees the keys first while it exists.
    std::function<bool(QKeyEvent*)> repeatKeys;
    QPlainTextEdit* TFX = nullptr;
    QPlainTextEdit* BxTxD = nullptr;
    GraphView* BxPctrF = nullptr;
    QLabel* label(LblId id) const;

    // Surface
    void setCaption(LblId id, const std::u16string& text) override;
    std::u16string caption(LblId id) const override;
    void setLabelColor(LblId id, uint32_t color) override;
    std::u16string mainText() const override;
    void setMainText(const std::u16string& text) override;
    int32_t caret() const override;
    void setCaret(int32_t pos) override;
    int32_t selectionLength() const override;
    void setSelection(int32_t start, int32_t length) override;
    bool mainTextVisible() const override;
    std::u16string dataText() const override;
    void setDataText(const std::u16string& text) override;
    void appendDataText(const std::u16string& tail) override;
    void hideDataText() override;
    size_t dataTextSize() const override;
    void showDataText() override;
    bool dataTextVisible() const override;
    void focusMainText() override;
    void setClipboardText(const std::u16string& text) override;
    std::u16string clipboardText() const override;
    TextUi* textUi() const { return textUi_; }
    SettingsUi* settingsUi() const { return settingsUi_; }
    // Start-up with the command line (settings, file, layout, temporary folder).
    void startUp(const QStringList& args);
    EditUi* editUi() const { return editUi_; }
    // The menu bar's menu with this object name, made with the caption when
    // there is none yet.
    QMenu* topMenu(const char* name, const QString& caption);
    HelpMediaUi* helpMediaUi() const { return helpMediaUi_; }
    FPrnt* printWindow() const { return fprnt_; }
    PictureUi* pictureUi() const { return pictureUi_; }
    FilesUi* filesUi() const { return filesUi_; }
    void yield() override;
    void flush() override;
    void setBusyPointer(bool busy) override;
    void showMainWindow() override;
    double msClock() const override;
    void textLookChanged() override;
    void graphUiChanged() override;

    // Menu actions
    void ClcStVB();
    void PrgrmINI();
    void setStartAtCaret(bool on);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* e) override;

    // Parts of the window built in their own files.
    void buildGraphUi();   // FMainGraph.cpp: graph menu, position display, colours and fonts
    bool focusCoordBox();  // FMainGraph.cpp: TXYZ1 when shown
    void buildPrintUi();   // FMainPrint.cpp: the print window's menu items
    void buildTextUi();    // FMainText.cpp: text memories, paging, prompt box, halts
    void buildEditUi();    // EditUi.cpp: cursor display, moves, records, search window
    void buildDllUi();     // FMainDll.cpp: native engine start
    void buildDbUi();      // FMainDb.cpp: the database window
public:
    // FMainDb.cpp: opens the database window on a file, as its menu with
    // that file chosen (the command line).
    void openDatabaseFile(const std::u16string& path);

protected:
    void ClcStDll();         // F12
    void buildSettingsUi();  // FMainSettings.cpp: settings file, timers, start-up and end
    void allTimersOff();     // Alt+Shift+Z
    bool closingSettings();  // the end: false when the user keeps the window

private:
    void buildMenus();
    // to: the widget the key was sent to (null: the window's focus widget).
    bool keyPreview(QKeyEvent* k, QObject* to = nullptr);
    void syncChecks();

    std::unique_ptr<Machine> m_;
    std::shared_ptr<NativeHost> dll_;              // native engine (FMainDll.cpp); destroyed before m_
    std::unique_ptr<SettingsUi> settingsUiOwned_;  // destroyed before m_: it leaves the machine
    GraphUi* graphUi_ = nullptr;                   // graph area (FMainGraph.cpp, GraphUi.cpp)
    friend class TextUi;
    HelpMediaUi* helpMediaUi_ = nullptr;  // help and media menus (HelpMediaUi.cpp)
    SettingsUi* settingsUi_ = nullptr;    // settings, timers, start-up (FMainSettings.cpp, SettingsUi.cpp)
    CommUi* commUi_ = nullptr;
    PictureUi* pictureUi_ = nullptr;  // pictures and the additional picture box (PictureUi.cpp)
    FilesUi* filesUi_ = nullptr;  // File menu, binary memories, recent files (FilesUi.cpp)            // serial line
                                  // menu and keys (CommUi.cpp)
    FPrnt* fprnt_ = nullptr;      // the print window, made at the first Ctrl+P (FMainPrint.cpp)
    TextUi* textUi_ = nullptr;    // text boxes and memories (FMainText.cpp, TextUi.cpp)
    friend class EditUi;
    EditUi* editUi_ = nullptr;  // editor operations and search (EditUi.cpp, FSrch.cpp)
    QHBoxLayout* labelRow_ = nullptr;
    bool KeyShift = false, KeyCtrl = false, KeyAlt = false;  // modifier state of the last key
    bool settingMainText_ = false;                           // the program, not the user, changes TFX
    std::map<LblId, QLabel*> labels_;
    QElapsedTimer clock_;
    qint64 lastPump_ = 0;
    bool busyCursor_ = false;
    QAction *aStTop_ = nullptr, *aStCrs_ = nullptr, *aHlt0_ = nullptr, *aHlt1_ = nullptr, *aEnd0_ = nullptr,
            *aEnd1_ = nullptr, *aEnd2_ = nullptr, *aClp0_ = nullptr, *aClp1_ = nullptr;
};

}  // namespace miqor
