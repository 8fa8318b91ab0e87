// F1 opens the manual window at the word's section; the media menu plays
// through the player.
#include <QAction>
#include <QApplication>
#include <QTextBrowser>
#include <QtTest>

#include "help/Help.h"
#include "media/Media.h"
#include "ui/FMain.h"
#include "platform/media/QtPlayer.h"
#include "ui/HelpMediaUi.h"

using namespace miqor;

// Each test gets a fresh window that is shown, active and focused on TFX, and cleanup deletes it.
class HelpMediaTest : public QObject {
    Q_OBJECT
    FMain* w = nullptr;

private slots:
    void init() {
        w = new FMain;
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->TFX->setFocus();
    }
    void cleanup() {
        delete w;
        w = nullptr;
    }

    void f1OpensTheSectionOfTheWord() {
        w->setMainText(u"0 n1\r\nN12 r");
        // 6 is the start of "N12" on the second line, after "0 n1" and CR LF; the word there leads
        // to the anchor CodeN, and the manual view shows that fragment.
        w->setCaret(6);
        QTest::keyClick(w->TFX, Qt::Key_F1);
        HelpMediaUi* h = w->helpMediaUi();
        QVERIFY(h->FHlp() && h->FHlp()->isVisible());
        QCOMPARE(QString::fromStdU16String(h->help().last()->anchor), QStringLiteral("CodeN"));
        QCOMPARE(h->manualView()->source().fragment(), QStringLiteral("CodeN"));
        // A selection is taken as it is.
        QTextCursor c = w->TFX->textCursor();
        c.setPosition(0);
        // With a selection, the whole "0 n1" is the word, and it leads to a different anchor,
        // CodeNmbr.
        c.setPosition(4, QTextCursor::KeepAnchor);  // "0 n1"
        w->TFX->setTextCursor(c);
        w->TFX->setFocus();
        QTest::keyClick(w->TFX, Qt::Key_F1);
        QCOMPARE(QString::fromStdU16String(h->help().last()->word), QStringLiteral("0 n1"));
        QCOMPARE(QString::fromStdU16String(h->help().last()->anchor), QStringLiteral("CodeNmbr"));
    }

    void mediaKeysReachThePlayerStates() {
        HelpMediaUi* h = w->helpMediaUi();
        const QString wav = QDir::temp().filePath(QStringLiteral("miqor-ui-media.wav"));
        QFile f(wav);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        f.close();
        // The file holds only "RIFF", yet opening it sets the type to WAV.
        h->MCIFlOpnPath(wav);
        QCOMPARE(h->media().curType, std::u16string(u"WAV"));
        QTest::keyClick(w->TFX, Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier);  // nothing played: nothing
        QVERIFY(h->media().sent().empty());
        // Shift+Ctrl+E sends exactly one request and sets MCISw to 10.
        QTest::keyClick(w->TFX, Qt::Key_E, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(h->media().MCISw, int16_t(10));
        QCOMPARE(h->media().sent().size(), size_t(1));
        QFile::remove(wav);
    }

    // A real player: a short WAV plays to its end with no sound device, a
    // file that is no media reports at once; requests never wait.
    void aRealWavPlaysToItsEndAndABadFileReports() {
        const QString wav =
            QDir::temp().filePath(QStringLiteral("miqor-ui-real-%1.wav").arg(QCoreApplication::applicationPid()));
        {
            QFile f(wav);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 8000 samples a second for a quarter second gives 2000 samples, or 4000 data bytes.
            const quint32 rate = 8000, samples = rate / 4;  // 0.25 s, 16-bit mono
            QByteArray d;
            QDataStream out(&d, QIODevice::WriteOnly);
            out.setByteOrder(QDataStream::LittleEndian);
            out.writeRawData("RIFF", 4);
            // The standard WAV header: RIFF size of 36 plus the data bytes, then a 16-byte fmt
            // chunk with PCM (1), one channel, the rate, 16000 bytes a second, 2-byte blocks and
            // 16 bits.
            out << quint32(36 + samples * 2);
            out.writeRawData("WAVEfmt ", 8);
            out << quint32(16) << quint16(1) << quint16(1) << rate << rate * 2 << quint16(2) << quint16(16);
            out.writeRawData("data", 4);
            out << quint32(samples * 2);
            // A square wave with a 40-sample period, 200 Hz, swinging between plus and minus 3000.
            for (quint32 i = 0; i < samples; ++i) out << qint16((i % 40) < 20 ? 3000 : -3000);
            f.write(d);
        }
        QtPlayer player;
        std::u16string error;
        player.onError = [&](const std::u16string& why) { error = why; };
        QElapsedTimer t;
        t.start();
        player.play(wav.toStdU16String());
        // play returns in under 50 ms: it starts playback and does not wait for it.
        QVERIFY(t.elapsed() < 50);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(player.playback()), QStringLiteral("playing"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(player.statusName()), QStringLiteral("EndOfMedia"), 10000);
        QVERIFY(error.empty());
        // The expected duration of 250 ms must lie between 150 and 400.
        QVERIFY(player.durationMs() > 150 && player.durationMs() < 400);

        const QString bad =
            QDir::temp().filePath(QStringLiteral("miqor-ui-bad-%1.wav").arg(QCoreApplication::applicationPid()));
        {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A RIFF header with no valid content behind it; the error must arrive within 5 s, and
            // the status then reads InvalidMedia.
            f.write("RIFF0000WAVEnot really");
        }
        player.play(bad.toStdU16String());
        QTRY_VERIFY_WITH_TIMEOUT(!error.empty(), 5000);
        QCOMPARE(QString::fromStdString(player.statusName()), QStringLiteral("InvalidMedia"));
        QFile::remove(wav);
        QFile::remove(bad);
    }
};

QTEST_MAIN(HelpMediaTest)
#include "test_help_media.moc"
