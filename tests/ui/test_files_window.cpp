// The File menu of the window: text files through the dialogs, the recent
// entries, binary memories and their viewers, the folder list, the external
// editor and the session-end question.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "files/Files.h"
#include "settings/Settings.h"
#include "ui/PictureUi.h"
#include "ui/FMain.h"
#include "ui/FilesUi.h"
#include "ui/PromptBox.h"
#include "ui/SettingsUi.h"
#include "ui/TextUi.h"
#include "platform/QtText.h"

using namespace miqor;

// Each test gets a fresh window whose file dialog and questions are replaced by stubs, so no real
// dialog opens and the answers are scripted.
class FilesWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    FMain* w = nullptr;
    // Paths are taken from the front. When none is left, the stub answers an empty string, which
    // the code takes as cancel, as the F6 step shows with kErrCancel.
    QStringList answers;       // what the file dialog answers, in turn
    QStringList dialogStarts;  // where it started (folder/name)
    QStringList questions;
    bool answerYes = false;

    Machine& m() { return w->machine(); }
    Files& files() { return w->filesUi()->files(); }
    QString lbl(LblId id) { return qs(w->caption(id)); }
    QString path(const QString& p) const { return tmp.path() + "/" + p; }
    void put(const QString& p, const QByteArray& b) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    QByteArray slurp(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QAction* action(const QString& name) { return w->findChild<QAction*>(name); }
    void run(const std::u16string& program) {
        w->setMainText(program);
        w->ClcStVB();
    }

private slots:
    // The XDG folders point into the temporary folder, so settings, state and data files land
    // there; the editor's temp file appears under data/miqor.
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", path("cfg").toLocal8Bit());
        qputenv("XDG_STATE_HOME", path("state").toLocal8Bit());
        qputenv("XDG_DATA_HOME", path("data").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", path("run").toLocal8Bit());
        QDir().mkpath(path("run"));
        QDir().mkpath(path("dir.d/sub"));
    }
    void init() {
        w = new FMain;
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        FilesUi* f = w->filesUi();
        answers.clear();
        dialogStarts.clear();
        questions.clear();
        // Records each start as "folder|name", e.g. a folder ending in "/" followed by "|a.txt".
        f->fileDialog = [this](bool, const QString& dir, const QString& name, const QString&) {
            dialogStarts << dir + "|" + name;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        f->askOkCancel = [this](const QString& q) {
            questions << q;
            return answerYes;
        };
        // Both question kinds share one stub, so questions collects either kind and answerYes
        // answers both.
        f->askYesNo = f->askOkCancel;
        // The dialogs start in the temporary folder.
        files().cfg.DtFDr = us(tmp.path());
    }
    void cleanup() {
        delete w;
        w = nullptr;
    }

    void openSaveAndReopenFromTheRecentList() {
        put(path("a.txt"), "1+2=\r\n\x93\xfa\x96\x7b");  // "日本" in CP932
        answers << path("a.txt");
        QTest::keyClick(w->TFX, Qt::Key_F5);
        QCOMPARE(qs(w->mainText()), QStringLiteral("1+2=\r\n日本"));
        QCOMPARE(qs(m().tb.TxtBxName), path("a.txt"));
        QCOMPARE(qs(m().tb.TxtM[0]), QStringLiteral("1+2=\r\n日本"));
        QAction* entry = action("SprtFl1");
        QVERIFY(entry);
        // The recent entry shows index 0, the path and a trailing T.
        QCOMPARE(entry->text(), "0 " + path("a.txt") + "  T");

        // F6 offers the same folder and name; a cancelled dialog writes nothing.
        QTest::keyClick(w->TFX, Qt::Key_F6);
        QCOMPARE(dialogStarts.last(), tmp.path() + "/|a.txt");
        // With no queued answer, the save is cancelled and nothing is written.
        QCOMPARE(m().AbortCd, kErrCancel);
        w->setMainText(u"3*4=");
        answers << path("b.txt");
        QTest::keyClick(w->TFX, Qt::Key_F6);
        QCOMPARE(slurp(path("b.txt")), QByteArray("3*4="));
        QCOMPARE(lbl(LblId::L2), "保存 " + path("b.txt"));

        // An empty text asks first; Cancel leaves the file as it was.
        w->setMainText(u"");
        action("FlTxtSv")->trigger();
        // Saving an empty text asks once; answerYes is false, so b.txt keeps its bytes.
        QCOMPARE(questions.size(), 1);
        QCOMPARE(slurp(path("b.txt")), QByteArray("3*4="));

        // The recent entry opens the file again; a missing one says so and stays.
        action("SprtFl1")->trigger();
        QCOMPARE(qs(w->mainText()), QStringLiteral("1+2=\r\n日本"));
        QFile::remove(path("a.txt"));
        w->setMainText(u"kept");
        // With a.txt removed, the entry reports the missing file, leaves the text as it is and
        // stays in the menu; only PrvsFDlt removes it.
        action("SprtFl1")->trigger();
        QCOMPARE(lbl(LblId::L2), QStringLiteral("ファイルが見つからない"));
        QCOMPARE(qs(w->mainText()), QStringLiteral("kept"));
        QVERIFY(action("SprtFl1"));
        action("PrvsFDlt")->trigger();
        QVERIFY(!action("SprtFl1"));
    }

    void binaryMemoriesLoadCopySaveAndShow() {
        put(path("dir.d/sub/t.txt"), "abc\r\ndef");
        answers << path("dir.d/sub/t.txt");
        action("BnryFM0Opn")->trigger();
        // "abc\r\ndef" is 8 bytes, read as they are into BnryM0.
        QCOMPARE(files().bin[0].size, 8.0);
        action("BnryM0CpyM3")->trigger();
        // Saving BnryM3 offers the name it came from.
        answers << path("copy.bin");
        action("BnryFM3Sv")->trigger();
        // BnryM3 got its data by a copy from BnryM0, yet the save dialog starts at the source
        // file's folder and name.
        QCOMPARE(dialogStarts.last(), path("dir.d/sub/") + "|t.txt");
        QCOMPARE(slurp(path("copy.bin")), QByteArray("abc\r\ndef"));
        // Shift+Ctrl+B asks for the number; a text shows in the data box,
        // even though a folder of its path has a dot.
        QTest::keyClick(w->TFX, Qt::Key_B, Qt::ShiftModifier | Qt::ControlModifier);
        PromptBox* tin = w->textUi()->TInput;
        QVERIFY(tin->isVisible());
        QCOMPARE(lbl(LblId::L2), QStringLiteral("BnryM データを内部表示　( OFF ⇒  Escキー )"));
        // Enter accepts the prompt's default number, and the bytes show as text in BxTxD.
        QTest::keyClick(tin, Qt::Key_Enter);
        QCOMPARE(qs(w->dataText()), QStringLiteral("abc\r\ndef"));
        QVERIFY(w->BxTxD->isVisible());
        QTest::keyClick(tin, Qt::Key_Escape);
        QVERIFY(!tin->isVisible());

        // A picture goes to the additional picture box.
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(path("p.bmp")));
        answers << path("p.bmp");
        action("BnryFM1Opn")->trigger();
        // The picture box takes the size of the loaded image, 8 by 6.
        files().BnryMmryShw(1, false);
        QVERIFY(w->pictureUi()->BxPctrV()->isVisible());
        QCOMPARE(w->pictureUi()->BxPctrV()->size(), QSize(8, 6));

        action("BnryMINITr")->trigger();
        QCOMPARE(lbl(LblId::L2), QStringLiteral("バイナリメモリ(BnryM0～3)を消去"));
        // After the clear BnryM3 is empty, so saving it reports that there is no data.
        action("BnryFM3Sv")->trigger();
        QCOMPARE(lbl(LblId::L2), QStringLiteral("BnryM3 にデータがない"));
    }

    void folderListFromThePrompt() {
        put(path("dir.d/x.TXT"), "1");
        put(path("dir.d/y.csv"), "2");
        put(path("dir.d/.hidden.txt"), "3");
        QTest::keyClick(w->TFX, Qt::Key_L, Qt::ShiftModifier | Qt::ControlModifier);
        PromptBox* tin = w->textUi()->TInput;
        QVERIFY(tin->isVisible());
        // The prompt starts at the home folder with "*".
        QCOMPARE(tin->text(), QDir::homePath() + "/*");
        tin->setText(path("dir.d/*.txt"));
        QTest::keyClick(tin, Qt::Key_Enter);
        // "*.txt" matches x.TXT regardless of case, but neither y.csv nor the dot file; the list
        // fills the main text under the name FilePathList.TXT.
        QCOMPARE(qs(w->mainText()), path("dir.d/x.TXT"));
        QCOMPARE(lbl(LblId::L2), path("dir.d/") + " ディレクトリーのリスト");
        QCOMPARE(qs(m().tb.TxtBxName), QStringLiteral("FilePathList.TXT"));
    }

    void editorStartsOnTheFileAndSessionEndAsks() {
        // The program is quoted and followed by its own argument; the test expects the temp file's
        // path as the third argument.
        files().cfg.EdtrP = u"\"/bin/true\" --wait 3#";
        w->setMainText(u"unsaved");
        m().tb.TxtBxName.clear();
        // With no file name, EDIT writes the unsaved text to EdtrTemp.TXT in the data folder and
        // records the launch's arguments in launches.
        action("EDIT")->trigger();
        QVERIFY(!files().launches.empty());
        const auto& argv = files().launches.back();
        QCOMPARE(qs(argv.at(0)), QStringLiteral("/bin/true"));
        QCOMPARE(qs(argv.at(1)), QStringLiteral("--wait"));
        QCOMPARE(qs(argv.at(2)), path("data/miqor/EdtrTemp.TXT"));
        QCOMPARE(slurp(path("data/miqor/EdtrTemp.TXT")), QByteArray("unsaved"));

        // Answered No, the run goes on; Yes sends the request.
        std::vector<SessionRequest> sent;
        // Stands in for the real session end: it records the request and reports success.
        w->filesUi()->sessionEnd = [&](SessionRequest r, std::u16string&) {
            sent.push_back(r);
            return true;
        };
        answerYes = false;
        // %WSD asks whether to shut down; answered No, the run goes on and X holds 1 + 2 = 3.
        run(u"%WSD 1+2=");
        QCOMPARE(questions.last(), QStringLiteral("シャットダウンしますか"));
        QCOMPARE(m().X(), 3.0);
        QVERIFY(sent.empty());
        answerYes = true;
        run(u"%WRB 5=");
        // %WRB with Yes sends exactly one request, Reboot.
        QCOMPARE(sent, std::vector<SessionRequest>{SessionRequest::Reboot});
    }
};

QTEST_MAIN(FilesWindowTest)
#include "test_files_window.moc"
