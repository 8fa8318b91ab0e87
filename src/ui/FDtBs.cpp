/*
 * Shows the database logic's state in a main window and turns every menu choice, box entry, grid
 * click and button press into a named action for that logic. Input flows through act, which first
 * copies the boxes' texts into the logic, then runs db::Database::menu with the action's name,
 * then calls refresh. refresh copies the logic's lists, messages, visibility flags and selection
 * back into the widgets. DbGridModel reads cells straight from the logic with 1-based row and
 * column numbers, while Qt uses 0-based ones. The refreshing_ flag keeps widget signals fired
 * during refresh from going back to the logic, and modelStale_ decides whether refresh rebuilds
 * the grid or only repaints it.
 */
#include "ui/FDtBs.h"
#include "ui/Keyring.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QMouseEvent>
#include <QScrollBar>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/QtText.h"

namespace miqor {

// Table model with no storage of its own: row count, column count, cells and headers are read from
// the logic on each request, so changes in the logic appear only after reset or a dataChanged
// signal.
class DbGridModel : public QAbstractTableModel {
public:
    explicit DbGridModel(db::Database& d, QObject* p) : QAbstractTableModel(p), db_(d) {}
    int rowCount(const QModelIndex& = {}) const override { return db_.gridRows(); }
    int columnCount(const QModelIndex& = {}) const override { return db_.gridCols(); }
    // Only the display role is served, so cells carry no colors, fonts or edit data. Qt's row 0,
    // column 0 is the logic's cell (1, 1).
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return qs(db_.cell(i.row() + 1, i.column() + 1));
    }
    // Row headers are 1-based numbers. Column headers take the field name of the logic's 1-based
    // column, or an empty value when gridField gives null.
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Vertical) return s + 1;
        const db::FieldInfo* f = db_.gridField(s + 1);
        return f ? qs(f->name) : QVariant();
    }
    // An empty reset: it only tells the view to drop everything and ask again for counts and
    // cells, which is needed when the table's shape may have changed.
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    db::Database& db_;
};

// Builds the widgets, connects every input to act or to the logic, installs the filters and
// registers with the logic. It then fills everything with a first refresh; the model starts stale,
// so that refresh also applies the column widths.
FDtBs::FDtBs(db::Database& d, QWidget* parent) : QMainWindow(parent, Qt::Window), db_(d) {
    setWindowTitle(QStringLiteral(" データベース"));
    setObjectName(QStringLiteral("FDtBs"));
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    auto* top = new QHBoxLayout;
    // Adds a label and an editable combo box that never inserts typed text into its own list,
    // because the list only comes from the logic through refresh. The label's buddy makes its
    // mnemonic focus the box.
    auto box = [&](const QString& label, const char* name) {
        auto* l = new QLabel(label, central);
        auto* c = new QComboBox(central);
        c->setEditable(true);
        c->setObjectName(QString::fromLatin1(name));
        c->setInsertPolicy(QComboBox::NoInsert);
        l->setBuddy(c);
        top->addWidget(l);
        top->addWidget(c, 1);
        return c;
    };
    CmbTblVw = box(QStringLiteral(" テーブル(&1)"), "CmbTblVw");
    CmbFldVw = box(QStringLiteral(" フィールド(&2)"), "CmbFldVw");
    LDBSrch = new QLabel(central);
    top->addWidget(LDBSrch);
    CmbSrch = new QComboBox(central);
    CmbSrch->setEditable(true);
    CmbSrch->setObjectName(QStringLiteral("CmbSrch"));
    CmbSrch->setInsertPolicy(QComboBox::NoInsert);
    top->addWidget(CmbSrch, 3);
    v->addLayout(top);
    auto* lines = new QHBoxLayout;
    LMssg1 = new QLabel(central);
    LMssg2 = new QLabel(central);
    lines->addWidget(LMssg1, 1);
    lines->addWidget(LMssg2, 2);
    v->addLayout(lines);
    LMssg3 = new QLabel(central);
    LMssg3->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(LMssg3);
    DBGrd = new QTableView(central);
    DBGrd->setObjectName(QStringLiteral("DBGrd"));
    model_ = new DbGridModel(db_, this);
    DBGrd->setModel(model_);
    DBGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrd->setSortingEnabled(false);
    v->addWidget(DBGrd, 1);
    auto* buttons = new QHBoxLayout;
    // Each button sends its action name to act; the lambda keeps its own copy of the name.
    auto button = [&](const QString& caption, const char* name, const char* action) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        std::string a = action;
        connect(b, &QPushButton::clicked, this, [this, a] { act(a.c_str()); });
        return b;
    };
    BFrst = button(QStringLiteral("最前(&F)"), "BFrst", "BFrst");
    BPrvs = button(QStringLiteral("戻る(&B)"), "BPrvs", "BPrvs");
    BNxt = button(QStringLiteral("次へ(&N)"), "BNxt", "BNxt");
    BLst = button(QStringLiteral("最後(&L)"), "BLst", "BLst");
    TInputDtBs = new QLineEdit(central);
    TInputDtBs->setObjectName(QStringLiteral("TInputDtBs"));
    buttons->addWidget(TInputDtBs, 1);
    BCncl = button(QStringLiteral("キャンセル"), "BCncl", "BCncl");
    BEnd = button(QStringLiteral("終了"), "BEnd", "BEnd");
    v->addLayout(buttons);
    setCentralWidget(central);

    // Enter in a box and picking an item from its list send the same action, so either way the
    // logic sees the box's text through takeTexts.
    connect(CmbTblVw->lineEdit(), &QLineEdit::returnPressed, this, [this] { act("TblEnter"); });
    connect(CmbFldVw->lineEdit(), &QLineEdit::returnPressed, this, [this] { act("FldEnter"); });
    connect(CmbSrch->lineEdit(), &QLineEdit::returnPressed, this, [this] { act("SrchEnter"); });
    connect(TInputDtBs, &QLineEdit::returnPressed, this, [this] { act("InputEnter"); });
    connect(CmbTblVw, &QComboBox::activated, this, [this] { act("TblEnter"); });
    connect(CmbFldVw, &QComboBox::activated, this, [this] { act("FldEnter"); });
    connect(DBGrd, &QTableView::doubleClicked, this, [this] { act("VrRcChng"); });
    // Tells the logic the new current cell in 1-based numbers. This is skipped while refresh moves
    // the current cell itself, which would otherwise report the logic's own position back to it.
    connect(DBGrd->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& c) {
        if (refreshing_ || !c.isValid()) return;
        db_.gridClick(c.row() + 1, c.column() + 1);
    });
    // Reduces any selection to its bounding rectangle in 1-based numbers, so a non-rectangular
    // Ctrl selection widens. Example: cells at Qt (1, 2) and (4, 0) give rows 2 to 5 and columns 1
    // to 3.
    connect(DBGrd->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (refreshing_) return;
        QModelIndexList sel = DBGrd->selectionModel()->selectedIndexes();
        if (sel.isEmpty()) return;
        int r1 = INT_MAX, c1 = INT_MAX, r2 = 0, c2 = 0;
        for (const auto& i : sel) {
            r1 = std::min(r1, i.row() + 1);
            c1 = std::min(c1, i.column() + 1);
            r2 = std::max(r2, i.row() + 1);
            c2 = std::max(c2, i.column() + 1);
        }
        db_.selR1 = r1;
        db_.selC1 = c1;
        db_.selR2 = r2;
        db_.selC2 = c2;
    });
    // Key presses arrive at the view itself and mouse presses at its viewport, so both need the
    // filter.
    DBGrd->installEventFilter(this);
    DBGrd->viewport()->installEventFilter(this);
    buildMenus();
    // Registered with the logic before the first refresh; the destructor undoes this.
    db_.setWindow(this);
    resize(1000, 600);
    refresh();
}

// Hands the logic a null window when this one is destroyed, undoing the constructor's setWindow.
FDtBs::~FDtBs() { db_.setWindow(nullptr); }

// Builds the menu bar from tables of items. Each item's name becomes its action's object name and
// the name passed to act, and ownKey and keyPressEvent search these same actions for shortcuts.
void FDtBs::buildMenus() {
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence key;
    };
    // An item with an empty name adds a separator instead of an action. A shortcut is set only
    // when one is given, and every triggered action goes through act, which copies the boxes'
    // texts first.
    auto menu = [&](QMenu* m, std::initializer_list<Item> items) {
        for (const auto& it : items) {
            if (!*it.name) {
                m->addSeparator();
                continue;
            }
            QAction* a = m->addAction(QString::fromUtf8(it.caption));
            a->setObjectName(QString::fromLatin1(it.name));
            if (!it.key.isEmpty()) a->setShortcut(it.key);
            std::string n = it.name;
            connect(a, &QAction::triggered, this, [this, n] { act(n.c_str()); });
        }
    };
    QMenu* f = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    menu(f, {{"DtFlOpnTr", "データファイルオープン  (&O)", QKeySequence(Qt::Key_F5)},
             {"DBSrvCnct", "サーバーに接続 (&C)", {}},
             {"DBFlCreateMDB", "データファイルを作成  ( *.sqlite )  (&F)", {}},
             {"DBSvSQLite", "SQLiteファイルに保存 (&L)", {}},
             {"", "", {}},
             {"DBEnd", "終了  (&X)", {}}});
    QMenu* e = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    menu(e, {{"VrRcChng", "レコードの変更 (&E)", QKeySequence(Qt::CTRL | Qt::Key_E)},
             {"VrLngTxt", "長テキストデータの変更 (&L) ", QKeySequence(Qt::CTRL | Qt::Key_L)},
             {"VrRowAdd", "行の追加 (&A)", QKeySequence(Qt::CTRL | Qt::Key_A)},
             {"VrRowDlt", "行の削除 (&D)", QKeySequence(Qt::CTRL | Qt::Key_D)},
             {"VrColAdd", "列の追加 (&P)", QKeySequence(Qt::CTRL | Qt::Key_P)},
             {"VrColDlt", "列の削除 (&M)", QKeySequence(Qt::CTRL | Qt::Key_M)},
             {"VrBnry", "バイナリデータの変更 (&B) ", QKeySequence(Qt::CTRL | Qt::Key_B)},
             {"NRowAdd", "N行を追加 (&N)", QKeySequence(Qt::CTRL | Qt::Key_N)}});
    QMenu* t = e->addMenu(QStringLiteral("テーブルの編集 (&T)"));
    menu(t, {{"VrTblAdd", "テーブルの追加 (&A)", {}},
             {"VrPKySet", "主キーの設定 (&P)", {}},
             {"VrFKySet", "外部キーの設定 (&F)", {}},
             {"VrPKyOff", "主キーの解除 (&Z)", {}},
             {"VrFKyOff", "外部キーの解除 (&X)", {}},
             {"VrChkOff", "CHECKの解除 (&K)", {}},
             {"VrVwDlt", "ビューの削除 (&V)", {}},
             {"VrTblDlt", "テーブルの削除 (&D)", {}}});
    e->addSeparator();
    menu(e, {{"CpyClp", "表のデータを ClpBrd にコピー (&C)", QKeySequence(Qt::CTRL | Qt::Key_C)},
             {"ClpGrd", "ClpBrd から表にコピー (&V)", QKeySequence(Qt::CTRL | Qt::Key_V)},
             {"GrdM1", "表のデータを TxtM1 にコピー (&C)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
             {"GrdM1Add", "表のデータを TxtM1 に追記 (&P)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
             {"M1ToGrd", "TxtM1 から表にコピー (&V)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
             {"M1CSV", "TxtM1 のデータを CSV型 に変更 (&S)", {}},
             {"M1Grd", "TxtM1 のデータを 表の型 に変更 (&G)", {}},
             {"CSVSv", "表の選択データをCSVファイルに保存 (&S)", QKeySequence(Qt::Key_F6)},
             {"", "", {}},
             {"CSVColAddF", "CSVファイルの最前に列を追加", QKeySequence(Qt::Key_F11)},
             {"CSVColAddL", "CSVファイルの最後に列を追加", QKeySequence(Qt::Key_F12)},
             {"CSVColDltF", "CSVファイルのデータのない最前列を削除", QKeySequence(Qt::SHIFT | Qt::Key_F11)},
             {"CSVColDltL", "CSVファイルのデータのない最後列を削除", QKeySequence(Qt::SHIFT | Qt::Key_F12)},
             {"ColCnt", "列内の同一データの数を別の列に記録 (&S)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
             {"ColJoin", "各行の列データを繋げて別の列に記録 (&J)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
             {"", "", {}},
             {"CpyMDB", "MDBファイルをテーブルにコピー     (&M)", {}},
             {"CpyTxt", "テキストファイルをテーブルにコピー  (&T)", {}},
             {"CpyXls", "EXCELファイルをテーブルにコピー   (&E)", {}}});
    QMenu* q = menuBar()->addMenu(QStringLiteral("検索(&Q)"));
    menu(q, {{"SrchChr", "文字検索 (&S)", QKeySequence(Qt::CTRL | Qt::Key_S)},
             {"SrchFld", "フィールド検索 (&F)", QKeySequence(Qt::CTRL | Qt::Key_F)},
             {"SrchSQL", "SQL (&Q)", QKeySequence(Qt::CTRL | Qt::Key_Q)},
             {"", "", {}},
             {"SrchLstClp", "ClpBrd からリストに記録 (&K)", QKeySequence(Qt::SHIFT | Qt::Key_F5)},
             {"SrchLstCpy", "リストを ClpBrd にコピー (&C)", QKeySequence(Qt::SHIFT | Qt::Key_F6)},
             {"SrchLstDel", "リストを 削除 (&D)", QKeySequence(Qt::SHIFT | Qt::Key_F9)}});
    QMenu* vw = menuBar()->addMenu(QStringLiteral("表示  (&V)"));
    menu(vw, {{"DtBsOpnTxt", "DtTxtBox (&T)", QKeySequence(Qt::Key_F7)},
              {"DtBsOpnGrd", "表 (&G)", QKeySequence(Qt::Key_F8)},
              {"", "", {}},
              {"DBSrt0", "並べ替え(記録順) (&0)", {}},
              {"DBSrt1", "並べ替え(昇順) (&1)", {}},
              {"DBSrt2", "並べ替え(降順) (&2)", {}},
              {"GrdSrt1", "表の並べ替え(昇順)  (&3)", {}},
              {"GrdSrt2", "表の並べ替え(降順)  (&4)", {}},
              {"", "", {}},
              {"TxtM0Shw", "TxtM0 を TxtBx に表示 (&V)", QKeySequence(Qt::CTRL | Qt::Key_T)},
              {"TxtM1Shw", "TxtM1 を TxtBx に表示 (&S)", {}}});
    menu(vw->addMenu(QStringLiteral("BnryM0  のデータを内部表示 (&B)")), {{"BnryM0InBMP", "BMP (&B)", {}},
                                                                          {"BnryM0InJPG", "JPG (&J)", {}},
                                                                          {"BnryM0InGIF", "GIF (&G)", {}},
                                                                          {"BnryM0InWAV", "WAV (&W)", {}},
                                                                          {"BnryM0InAVI", "AVI (&A)", {}},
                                                                          {"BnryM0InTXT", "TXT (&T)", {}}});
    menu(vw->addMenu(QStringLiteral("BnryM0  のデータを外部表示 (&O)")), {{"BnryM0ExMP3", "MP3 (&3)", {}},
                                                                          {"BnryM0ExMP4", "MP4 (&4)", {}},
                                                                          {"BnryM0ExMPG", "MPG (&G)", {}},
                                                                          {"BnryM0ExWAV", "WAV (&W)", {}},
                                                                          {"BnryM0ExAVI", "AVI (&A)", {}}});
    QMenu* s = menuBar()->addMenu(QStringLiteral("設定(&S)"));
    menu(s->addMenu(QStringLiteral("データ変更 (&C)")), {{"DtBsVrN", "しない (&0)", {}}, {"DtBsVr", "する (&1)", {}}});
    menu(s->addMenu(QStringLiteral("DSNファイル (&F)")),
         {{"DSNFl0", "使用しない (&0)", {}}, {"DSNFl1", "使用する (&1)", {}}});
    menu(s->addMenu(QStringLiteral("使用条件 (&U)")),
         {{"DBClnt", "クライアント (&C)", {}}, {"DBSrvr", "サーバー    (&S)", {}}});
    menu(s->addMenu(QStringLiteral("表からデータをコピー (&L)")), {{"GrdDtCpyNTr", "処理をしない (&0)", {}},
                                                                   {"GrdDtCpyLnFdTr", "改行処理 (&1)", {}},
                                                                   {"GrdDtCpyCSVTr", "CSV処理 (&2)", {}}});
    menu(s->addMenu(QStringLiteral("表にコピーのときの確認 (&M)")),
         {{"MsgBxCpyGrd0", "しない (&0)", {}}, {"MsgBxCpyGrd1", "する (&1)", {}}});
    menu(s->addMenu(QStringLiteral("AND の記号 (&A)")), {{"SrchDvA0", "初期設定 (&0)", {}},
                                                         {"SrchDvA1", "; (1バイト記号) (&1)", {}},
                                                         {"SrchDvA2", "＆ (2バイト記号) (&2)", {}},
                                                         {"SrchDvA3", "∩ (2バイト記号) (&3)", {}},
                                                         {"SrchDvA4", "∧ (2バイト記号) (&4)", {}}});
    menu(s->addMenu(QStringLiteral("OR の記号 (&O)")), {{"SrchDvO0", "初期設定 (&0)", {}},
                                                        {"SrchDvO1", "| (1バイト記号) (&1)", {}},
                                                        {"SrchDvO2", "∪ (2バイト記号) (&2)", {}},
                                                        {"SrchDvO3", "∨ (2バイト記号) (&3)", {}}});
    menu(s->addMenu(QStringLiteral("NOT の記号 (&N)")), {{"SrchDvN0", "初期設定 (&0)", {}},
                                                         {"SrchDvN1", "~ (1バイト記号) (&1)", {}},
                                                         {"SrchDvN2", "￣ (2バイト記号) (&2)", {}}});
    s->addSeparator();
    // The grid's font and background (the window's own look, not the logic's).
    QAction* font = s->addAction(QStringLiteral("表のフォント (&J)"));
    font->setObjectName(QStringLiteral("GrdFont"));
    // Font and background change only the view. The logic is never told, so refresh never touches
    // them.
    connect(font, &QAction::triggered, this, [this] {
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, DBGrd->font(), this, QStringLiteral("表のフォント"));
        if (ok) DBGrd->setFont(f);
    });
    QAction* back = s->addAction(QStringLiteral("表の背景 (&B)"));
    back->setObjectName(QStringLiteral("GrdBack"));
    connect(back, &QAction::triggered, this, [this] {
        // A cancelled color dialog returns an invalid color, which leaves the palette unchanged.
        QColor c = QColorDialog::getColor(DBGrd->palette().color(QPalette::Base), this, QStringLiteral("表の背景"));
        if (!c.isValid()) return;
        QPalette p = DBGrd->palette();
        p.setColor(QPalette::Base, c);
        DBGrd->setPalette(p);
    });
    menu(s, {{"GrdColL", "表の列幅 [各列設定]  ( Ctrl+Space )", QKeySequence(Qt::CTRL | Qt::Key_Space)},
             {"GrdColLAll", "表の列幅 [最後の行で全設定]  ( Ctr+G )", QKeySequence(Qt::CTRL | Qt::Key_G)}});
    // Help: the calculation window's contents.
    QAction* help = menuBar()->addMenu(QStringLiteral("ヘルプ (&H)"))->addAction(QStringLiteral("目次   (&C)"));
    help->setObjectName(QStringLiteral("HlpHtml"));
    help->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    // Searches the parent's children, this window included, for actions named HlpHtml and triggers
    // the first one that neither belongs to this window nor sits inside it. This window's own help
    // action has the same name, and triggering it would only run this lambda again. Without a
    // parent or a match, nothing happens.
    connect(help, &QAction::triggered, this, [this] {
        if (auto* main = parentWidget())
            for (QAction* a : main->findChildren<QAction*>(QStringLiteral("HlpHtml")))
                if (a->parent() != this && !isAncestorOf(qobject_cast<QWidget*>(a->parent()))) {
                    a->trigger();
                    return;
                }
    });
}

// Copies the three boxes' edit texts and the input line into the logic's fields of the same names.
// act does this before every action, so the logic works on what was typed even without Enter.
void FDtBs::takeTexts() {
    db_.CmbTblVw = us(CmbTblVw->currentText());
    db_.CmbFldVw = us(CmbFldVw->currentText());
    db_.CmbSrch = us(CmbSrch->currentText());
    db_.TInputDtBs = us(TInputDtBs->text());
}

void FDtBs::act(const char* name) {
    takeTexts();
    std::string n = name;
    // The server connection needs its own dialog, which builds the argument string and calls the
    // logic itself.
    if (n == "DBSrvCnct") {
        serverDialog();
        return;
    }
    // The wait cursor covers only the logic's run and is restored before refresh. modelStale_ is
    // set because any action may change the table's shape, so refresh rebuilds the model and the
    // column widths.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    modelStale_ = true;
    db_.menu(n);
    QApplication::restoreOverrideCursor();
    refresh();
}

// Asks for connection details, can store or load the password through the keyring, and passes
// everything to the logic as one key=value string. Cancelling returns before anything reaches the
// logic.
void FDtBs::serverDialog() {
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("サーバーに接続"));
    auto* form = new QFormLayout(&d);
    auto* kind = new QComboBox(&d);
    kind->addItems({QStringLiteral("PostgreSQL"), QStringLiteral("ODBC")});
    auto* host = new QLineEdit(&d);
    auto* port = new QLineEdit(&d);
    auto* name = new QLineEdit(&d);
    auto* dsn = new QLineEdit(&d);
    auto* user = new QLineEdit(&d);
    auto* pass = new QLineEdit(&d);
    pass->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("種類"), kind);
    form->addRow(QStringLiteral("ホスト or ソケットのフォルダ"), host);
    form->addRow(QStringLiteral("ポート"), port);
    form->addRow(QStringLiteral("データベース"), name);
    form->addRow(QStringLiteral("データソース (ODBC)"), dsn);
    form->addRow(QStringLiteral("ユーザー"), user);
    form->addRow(QStringLiteral("パスワード"), pass);
    auto* keep = new QCheckBox(QStringLiteral("パスワードをキーリングに保存"), &d);
    form->addRow(QString(), keep);
    auto* fromKeyring = new QPushButton(QStringLiteral("キーリングから読む"), &d);
    form->addRow(QString(), fromKeyring);
    // Builds the keyring entry key. PostgreSQL uses host, port and database; ODBC uses the data
    // source with an empty port and database; both add the user. The lambda copies the widget
    // pointers, which stay valid while the dialog lives on this stack frame.
    auto entry = [=]() {
        const bool pg = kind->currentIndex() == 0;
        return keyringKey(pg ? QStringLiteral("postgresql") : QStringLiteral("odbc"), pg ? host->text() : dsn->text(),
                          pg ? port->text() : QString(), pg ? name->text() : QString(), user->text());
    };
    connect(fromKeyring, &QPushButton::clicked, &d, [=, &d] {
        QString pw, err;
        // On failure the error is shown and the password field stays as it was.
        if (keyringLoad(entry(), pw, err)) pass->setText(pw);
        else
            QMessageBox::information(&d, QStringLiteral("サーバーに接続"),
                                     QStringLiteral("キーリングから読めない\n") + err);
    });
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    form->addRow(bb);
    connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted) return;
    // Storing needs the box ticked and a non-empty password. A failed store only shows a message,
    // and the connection still goes ahead.
    if (keep->isChecked() && !pass->text().isEmpty()) {
        // Kept in the keyring or nowhere: without one the password is not stored.
        QString err;
        if (!keyringStore(entry(), pass->text(), err))
            QMessageBox::information(this, QStringLiteral("サーバーに接続"),
                                     QStringLiteral("キーリングがないため パスワードは保存しない\n") + err);
    }
    // Each value is percent-encoded so that '&' or '=' inside it cannot split the string; a
    // password a&b is sent as a%26b. All fields are sent whatever the kind, empty ones as empty
    // values.
    auto enc = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    QString arg = QStringLiteral("kind=") +
                  (kind->currentIndex() == 0 ? QStringLiteral("postgresql") : QStringLiteral("odbc")) +
                  QStringLiteral("&host=") + enc(host->text()) + QStringLiteral("&port=") + enc(port->text()) +
                  QStringLiteral("&dbname=") + enc(name->text()) + QStringLiteral("&dsn=") + enc(dsn->text()) +
                  QStringLiteral("&user=") + enc(user->text()) + QStringLiteral("&password=") + enc(pass->text());
    std::u16string a = us(arg);
    // Marked stale as in act, since the connection may change the grid's shape.
    modelStale_ = true;
    db_.menu("DBSrvCnct", &a);
    refresh();
}

// Question box for the logic: yesNo picks Yes/No or OK/Cancel buttons, and defaultNo makes the
// negative button the default. Only Yes or OK returns true.
bool FDtBs::ask(const std::u16string& text, bool yesNo, bool defaultNo) {
    QMessageBox::StandardButtons b =
        yesNo ? (QMessageBox::Yes | QMessageBox::No) : (QMessageBox::Ok | QMessageBox::Cancel);
    QMessageBox::StandardButton def =
        yesNo ? (defaultNo ? QMessageBox::No : QMessageBox::Yes) : (defaultNo ? QMessageBox::Cancel : QMessageBox::Ok);
    auto r = QMessageBox::question(this, QStringLiteral(" データベース"), qs(text), b, def);
    return r == QMessageBox::Yes || r == QMessageBox::Ok;
}

// A cancelled dialog gives a null string, which returns false and leaves path as it was. The
// filter lists the extensions in several letter cases.
bool FDtBs::openFile(const std::u16string& folder, std::u16string& path) {
    QString p = QFileDialog::getOpenFileName(
        this, QStringLiteral("データファイルオープン"), qs(folder),
        QStringLiteral("All( *.* ) (*);;SQLITE, MDB, XLS, DB, DBF, CSV, TXT (*.sqlite *.sqlite3 *.db *.db3 *.mdb *.xls "
                       "*.dbf *.csv *.txt *.SQLITE *.MDB *.Mdb *.XLS *.Xls *.DB *.DBF *.Dbf *.CSV *.Csv *.TXT *.Txt)"));
    if (p.isNull()) return false;
    path = us(p);
    return true;
}

// Works as openFile does, but with no file filter; cancelling returns false with path unchanged.
bool FDtBs::saveFile(const std::u16string& folder, std::u16string& path) {
    QString p = QFileDialog::getSaveFileName(this, QStringLiteral("保存"), qs(folder));
    if (p.isNull()) return false;
    path = us(p);
    return true;
}

// Maps the logic's focus numbers to widgets: 1 table box, 2 field box, 3 search box, 4 grid, 5
// Next button, 6 input line. Any other number does nothing.
void FDtBs::focus(int which) {
    switch (which) {
        case 1: CmbTblVw->setFocus(); break;
        case 2: CmbFldVw->setFocus(); break;
        case 3: CmbSrch->setFocus(); break;
        case 4: DBGrd->setFocus(); break;
        case 5: BNxt->setFocus(); break;
        case 6: TInputDtBs->setFocus(); break;
        default: break;
    }
}

// Raising and activating as well as showing brings the window forward when it was already open
// behind others.
void FDtBs::showWindow(bool shown) {
    if (shown) {
        show();
        raise();
        activateWindow();
    } else {
        hide();
    }
}

// Copies the logic's state into the widgets. refreshing_ is set for the whole run, so the
// current-cell and selection signals it causes are not sent back to the logic.
void FDtBs::refresh() {
    refreshing_ = true;
    // Rebuilds a box's list only when the items differ, so an unchanged list keeps its current
    // index. The edit text is always set from the logic, replacing whatever is typed.
    auto fill = [](QComboBox* c, const std::vector<std::u16string>& items, const std::u16string& text) {
        QStringList l;
        for (const auto& s : items) l << qs(s);
        QStringList have;
        for (int i = 0; i < c->count(); ++i) have << c->itemText(i);
        if (have != l) {
            c->clear();
            c->addItems(l);
        }
        c->setEditText(qs(text));
    };
    std::vector<std::u16string> tables;
    for (const auto& t : db_.tables) tables.push_back(t.name);
    fill(CmbTblVw, tables, db_.CmbTblVw);
    fill(CmbFldVw, db_.fieldItems, db_.CmbFldVw);
    fill(CmbSrch, db_.searchList, db_.CmbSrch);
    LMssg1->setText(qs(db_.LMssg1));
    LMssg2->setText(qs(db_.LMssg2));
    // The color word holds red in the low byte, then green, then blue. Example: 0x00FFFF gives red
    // 255, green 255, blue 0, which is yellow. Only that exact value gets a dark gray background;
    // every other color is drawn on a transparent one.
    uint32_t c = db_.LMssg2Clr;
    QColor col(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    LMssg2->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2 }")
            .arg(col.name(), c == 0x00FFFF ? QStringLiteral("#404040") : QStringLiteral("transparent")));
    // The third message is cut to 100 characters unless the window is maximized, when up to 100000
    // are shown.
    LMssg3->setText(qs(db_.LMssg3).left(isMaximized() ? 100000 : 100));
    LDBSrch->setText(qs(db_.LDBSrch));
    // Setting the line only when its text differs keeps the cursor and any selection in it while
    // the text is unchanged.
    if (TInputDtBs->text() != qs(db_.TInputDtBs)) TInputDtBs->setText(qs(db_.TInputDtBs));
    TInputDtBs->setVisible(db_.inputVisible);
    // The grid and the four navigation buttons are shown alternately: with the grid hidden, First,
    // Previous, Next and Last take its place.
    bool grid = db_.gridVisible;
    DBGrd->setVisible(grid);
    for (QPushButton* b : {BFrst, BPrvs, BNxt, BLst}) b->setVisible(!grid);
    // A stale model is reset and the logic's column widths applied, each divided by 15 with a
    // floor of 10 pixels: 1500 gives 100, and 90 gives 10. Columns beyond the stored list keep the
    // view's widths. Otherwise only a repaint of the whole range is signalled.
    if (modelStale_) {
        model_->reset();
        for (int i = 0; i < db_.gridCols() && i < static_cast<int>(db_.widths.size()); ++i)
            DBGrd->setColumnWidth(i, std::max(10, db_.widths[static_cast<size_t>(i)] / 15));
        modelStale_ = false;
    } else {
        emit model_->dataChanged(model_->index(0, 0),
                                 model_->index(std::max(0, db_.gridRows() - 1), std::max(0, db_.gridCols() - 1)));
    }
    // The current cell and the selection are pushed only when the grid is shown and has cells.
    // NoUpdate moves the current index without altering the selection, which is set separately
    // below.
    if (grid && db_.gridRows() > 0 && db_.gridCols() > 0) {
        QModelIndex cur = model_->index(db_.gridRow - 1, db_.gridCol - 1);
        QItemSelectionModel* sm = DBGrd->selectionModel();
        if (DBGrd->currentIndex() != cur) sm->setCurrentIndex(cur, QItemSelectionModel::NoUpdate);
        // The logic's selected range, kept across the model's resets.
        const int r1 = std::clamp(std::min(db_.selR1, db_.selR2), 1, db_.gridRows());
        const int r2 = std::clamp(std::max(db_.selR1, db_.selR2), 1, db_.gridRows());
        const int c1 = std::clamp(std::min(db_.selC1, db_.selC2), 1, db_.gridCols());
        const int c2 = std::clamp(std::max(db_.selC1, db_.selC2), 1, db_.gridCols());
        // Corners are ordered and clamped to the grid: with 5 rows, selR1 = 7 and selR2 = 3 give
        // rows 3 to 5. Selecting only when the selection differs avoids a redundant
        // selectionChanged.
        QItemSelection want(model_->index(r1 - 1, c1 - 1), model_->index(r2 - 1, c2 - 1));
        if (sm->selection() != want) sm->select(want, QItemSelectionModel::ClearAndSelect);
    }
    refreshing_ = false;
}

// Turns mouse gestures on the viewport and keys on the grid into actions; returning true swallows
// the event so the view does not handle it too. Only Shift, Ctrl and Alt count as modifiers, and
// the comparisons are exact, so Ctrl+Shift+left matches none of the Ctrl cases.
bool FDtBs::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == DBGrd->viewport() && ev->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(ev);
        const QModelIndex at = DBGrd->indexAt(me->position().toPoint());
        const auto mods = me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (mods & Qt::AltModifier) return true;  // Alt with a button does nothing
        // Ctrl+left first makes the clicked cell the logic's current one, so the action works on
        // it. A click outside any cell keeps the previous current cell.
        if (mods == Qt::ControlModifier && me->button() == Qt::LeftButton) {
            // Ctrl+left: open the file the cell names.
            if (at.isValid()) db_.gridClick(at.row() + 1, at.column() + 1);
            act("DBDtFlShwOt");
            return true;
        }
        if (mods == Qt::ControlModifier && me->button() == Qt::RightButton) {
            act("DBDFCntnShw");  // the repeat show starts at the cell clicked before
            return true;
        }
        if (mods == Qt::NoModifier && me->button() == Qt::RightButton) {
            // Enter in the focused box; with the grid focused, the cell's text to the search box.
            QWidget* f = QApplication::focusWidget();
            if (f == CmbTblVw || f == CmbTblVw->lineEdit()) act("TblEnter");
            else if (f == CmbFldVw || f == CmbFldVw->lineEdit()) act("FldEnter");
            else if (f == CmbSrch || f == CmbSrch->lineEdit()) act("SrchEnter");
            else if (f == TInputDtBs) act("InputEnter");
            else {
                // Takes the logic's current cell, not the cell under the pointer, and refreshes so
                // the search box shows it before focus moves there.
                db_.CmbSrch = db_.cell(db_.gridRow, db_.gridCol);
                refresh();
                CmbSrch->setFocus();
            }
            return true;
        }
        // A middle press with any modifier except Alt only starts a drag; its position is kept for
        // the move handler.
        if (me->button() == Qt::MiddleButton) {
            dragAt_ = me->position().toPoint();
            return true;
        }
        // A plain left click on a cell moves focus to the input line when the line is shown. The
        // event is not swallowed, so the view still makes that cell current.
        if (mods == Qt::NoModifier && me->button() == Qt::LeftButton && db_.inputVisible && at.isValid())
            TInputDtBs->setFocus();
    }
    if (obj == DBGrd->viewport() && ev->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(ev);
        if (me->buttons() & Qt::MiddleButton) {
            // Middle drag: 10 rows per vertical movement, a column per 5 pixels across.
            const QPoint p = me->position().toPoint();
            QScrollBar* v = DBGrd->verticalScrollBar();
            QScrollBar* h = DBGrd->horizontalScrollBar();
            // Offsets are measured from the previous move event, since dragAt_ is updated each
            // time. Any vertical change scrolls 10 rows in its direction; a horizontal change
            // needs at least 5 pixels to scroll one column.
            if (p.y() != dragAt_.y()) v->setValue(v->value() + (p.y() > dragAt_.y() ? 10 : -10));
            if (std::abs(p.x() - dragAt_.x()) > 4) h->setValue(h->value() + (p.x() > dragAt_.x() ? 1 : -1));
            dragAt_ = p;
            return true;
        }
    }
    if (obj == DBGrd && ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->modifiers() == Qt::AltModifier) {
            // Alt+arrows scroll without moving the current cell.
            QScrollBar* v = DBGrd->verticalScrollBar();
            QScrollBar* h = DBGrd->horizontalScrollBar();
            switch (k->key()) {
                // Each arrow moves its scroll bar by one step. Other Alt keys fall through to the
                // Return and F4 checks.
                case Qt::Key_Up: v->setValue(v->value() - 1); return true;
                case Qt::Key_Down: v->setValue(v->value() + 1); return true;
                case Qt::Key_Left: h->setValue(h->value() - 1); return true;
                case Qt::Key_Right: h->setValue(h->value() + 1); return true;
                default: break;
            }
        }
        // Return opens record editing and F4 runs the grid's F4 action; both replace the view's
        // own handling of these keys.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            act("VrRcChng");
            return true;
        }
        if (k->key() == Qt::Key_F4) {
            act("GrdF4");
            return true;
        }
    }
    // Everything else, including other events of both watched objects, goes on to the default
    // handling.
    return QMainWindow::eventFilter(obj, ev);
}

// The window's own keys come before the calculation window's
// application-wide shortcuts (F-keys and Ctrl+F-keys are its layouts and
// runs there): its menu shortcuts and the keys of keyPressEvent.
bool FDtBs::ownKey(const QKeyEvent* k) const {
    const int key = k->key();
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Any F-key counts, with or without modifiers.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return true;
    if (mods == Qt::ControlModifier && key == Qt::Key_U) return true;
    if (mods == (Qt::ControlModifier | Qt::AltModifier) && key == Qt::Key_End) return true;
    if (mods == Qt::AltModifier && (key == Qt::Key_5 || key == Qt::Key_D)) return true;
    // Otherwise a key counts when any action of this window has a shortcut equal to the key with
    // all its modifiers; keyPressEvent then triggers that action.
    const QKeySequence seq(k->keyCombination());
    for (QAction* a : findChildren<QAction*>())
        if (!a->shortcut().isEmpty() && a->shortcut() == seq) return true;
    return false;
}

bool FDtBs::event(QEvent* e) {
    // Accepting ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
    // firing another shortcut. The key then reaches the focused widget and, if unhandled there,
    // keyPressEvent.
    if (e->type() == QEvent::ShortcutOverride && ownKey(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QMainWindow::event(e);
}

// Handles keys in a fixed order: menu shortcuts first, then F2, Escape, Ctrl+Alt+End, Ctrl+U, the
// Ctrl+F-key focus keys, Alt+5 and Alt+D. A key matched earlier never reaches a later case.
void FDtBs::keyPressEvent(QKeyEvent* k) {
    // The menus' shortcuts, delivered as keys (see event()).
    const QKeySequence seq(k->keyCombination());
    // Only enabled actions are triggered; a disabled action's key goes on to the cases below.
    for (QAction* a : findChildren<QAction*>())
        if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == seq) {
            a->trigger();
            return;
        }
    // F2 records the window as hidden in the logic, hides it and gives activation back to the
    // parent when there is one. Ctrl+F9 below does the same.
    if (k->key() == Qt::Key_F2 && k->modifiers() == Qt::NoModifier) {
        db_.FDtBsVsbl = false;
        hide();
        if (parentWidget()) parentWidget()->activateWindow();
        return;
    }
    // Escape goes to the logic whatever the modifiers.
    if (k->key() == Qt::Key_Escape) {
        act("Esc");
        return;
    }
    if (k->key() == Qt::Key_End && k->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
        // Forced stop calls the logic directly, without act. The boxes' texts are not taken and
        // the model is not marked stale, so refresh only repaints.
        db_.forcedStop();
        refresh();
        return;
    }
    if (k->key() == Qt::Key_U && k->modifiers() == Qt::ControlModifier) {
        act("CtrlU");
        return;
    }
    // Ctrl+F5 to Ctrl+F8 focus the table, field and search boxes and the grid, or the First button
    // when the grid is hidden.
    if (k->modifiers() == Qt::ControlModifier) {
        switch (k->key()) {
            case Qt::Key_F5: CmbTblVw->setFocus(); return;
            case Qt::Key_F6: CmbFldVw->setFocus(); return;
            case Qt::Key_F7: CmbSrch->setFocus(); return;
            case Qt::Key_F8:
                if (DBGrd->isVisible()) DBGrd->setFocus();
                else BFrst->setFocus();
                return;
            case Qt::Key_F9:
                db_.FDtBsVsbl = false;
                hide();
                if (parentWidget()) parentWidget()->activateWindow();
                return;
            default: break;
        }
    }
    // Alt+5 focuses the grid only while it is shown; otherwise the key goes on to the default
    // handling.
    if (k->modifiers() == Qt::AltModifier && k->key() == Qt::Key_5 && DBGrd->isVisible()) {
        DBGrd->setFocus();
        return;
    }
    if (k->modifiers() == Qt::AltModifier && k->key() == Qt::Key_D) {
        // The calculation window's data text box, shown or hidden.
        if (auto* main = parentWidget()) {
            // Flips the visibility of the parent's widget named BxTxD. Without a parent or that
            // widget, the key is still consumed.
            if (auto* d = main->findChild<QWidget*>(QStringLiteral("BxTxD"))) d->setVisible(!d->isVisible());
        }
        return;
    }
    QMainWindow::keyPressEvent(k);
}

// The logic is told first, then the close is always accepted.
void FDtBs::closeEvent(QCloseEvent* e) {
    db_.closeWindow();
    e->accept();
}

}  // namespace miqor
