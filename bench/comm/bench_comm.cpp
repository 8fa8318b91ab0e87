// Speed of the serial line's data paths, medians of several runs:
//   coder     pairs coded in memory, MB/s of source bytes (plain and enciphered)
//   files     a 64 MiB file to a transfer text and back, MB/s and memory growth
//   send      a 4 MiB binary memory reaching a Python peer over a socat pair
//   receive   an 8 MiB transfer text from the peer landing in a file (poll 10 ms)
// and the longest wait of a 10 ms probe timer in each run (idle, then during
// the transfers), median and worst over the runs; BENCH_TRACE=1 prints every
// wait over 25 ms.
// Usage: bench_comm [coder|files|line]... (default: all); socat and python3
// are needed for "line".
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <random>
#include <string>
#include <vector>

#include "comm/BinText.h"
#include "comm/Comm.h"
#include "platform/QtCommHost.h"
#include "platform/QtSerialPort.h"
#include "support/TestRun.h"

using namespace miqor;

namespace {

double secsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
// Takes its vector by value and sorts the copy, so the caller's run order stays as it was; for
// five runs it returns index 2, the third smallest, and for an even count the upper of the two
// middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// Scans /proc/self/status for the line beginning with key, and atol skips the blanks after the key
// to read the number in kB; returns 0 when the key or the file is absent.
long rssKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}
// Fills 8 bytes per draw from a seeded mt19937_64, so a given seed always yields the same bytes; a
// tail shorter than 8 bytes stays zero, which no caller meets since 64 MiB and 4 MiB are multiples
// of 8.
std::string randomBytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    std::mt19937_64 rng(seed);
    for (size_t i = 0; i + 8 <= n; i += 8) {
        uint64_t v = rng();
        std::memcpy(&s[i], &v, 8);
    }
    return s;
}

void coder() {
    const std::string src = randomBytes(64u << 20, 1);
    CipherKey key{};
    checkCipherKey(kCmcBTDefault, key);
    for (int enciphered = 0; enciphered < 2; ++enciphered) {
        // The plain pass runs first, then the enciphered one, each with five timed runs.
        HexCoder c = enciphered ? HexCoder(key) : HexCoder();
        std::vector<double> enc, dec;
        std::string text, back;
        for (int run = 0; run < 5; ++run) {
            text.clear();
            // Reserving twice the source size up front keeps reallocation of the text out of the
            // timed encode loop.
            text.reserve(2 * src.size());
            double t0 = secsNow();
            // Source is fed in 1024-byte pieces, each appended to the same text.
            for (size_t off = 0; off < src.size(); off += 1024)
                c.encode(reinterpret_cast<const unsigned char*>(src.data()) + off,
                         std::min<size_t>(1024, src.size() - off), text);
            // Both rates divide the source size, not the text size, so encode and decode figures
            // compare directly.
            enc.push_back(src.size() / 1e6 / (secsNow() - t0));
            back.clear();
            // carry and bad are passed by reference to every decode call, so they carry over
            // between the 1024000-character chunks; they start afresh each run.
            int carry = -1;
            unsigned char bad = 0;
            t0 = secsNow();
            for (size_t off = 0; off < text.size(); off += 1024000)
                c.decode(text.data() + off, std::min<size_t>(1024000, text.size() - off), back, carry, bad);
            dec.push_back(src.size() / 1e6 / (secsNow() - t0));
            // The round-trip check follows the timing, so it never counts toward the rate.
            if (back != src) std::printf("coder: round trip FAILED\n");
        }
        std::printf("coder %-10s encode %7.0f MB/s   decode %7.0f MB/s (source bytes)\n",
                    enciphered ? "enciphered" : "plain", median(enc), median(dec));
    }
}

void files(const std::string& dir) {
    const std::string src = dir + "/src.bin", txt = dir + "/src.txt";
    { std::ofstream(src, std::ios::binary) << randomBytes(64u << 20, 2); }
    std::vector<double> enc, dec;
    // before is sampled once ahead of all runs; peak is the highest sample taken after each encode
    // and each decode, and the reported growth is peak minus before, clamped at zero.
    long before = rssKb("VmRSS:"), peak = 0;
    for (int run = 0; run < 3; ++run) {
        double t0 = secsNow();
        auto e = encodeFile(src, "BF", "src.bin", txt, HexCoder(), {});
        // 64 × 1.048576 = 67.108864, the 64 MiB expressed in decimal megabytes.
        enc.push_back(64 * 1.048576 / (secsNow() - t0));
        if (!e.ok) std::printf("files: encode FAILED %s\n", e.error.c_str());
        peak = std::max(peak, rssKb("VmRSS:"));
        DecodeRequest rq;
        rq.input = txt;
        rq.outDir = dir + "/out";
        ::mkdir(rq.outDir.c_str(), 0700);
        t0 = secsNow();
        auto d = decodeFile(rq, {});
        dec.push_back(64 * 1.048576 / (secsNow() - t0));
        // A run counts as good only with result 100 and exactly 64 MiB written.
        if (d.result != 100 || d.outBytes != (64u << 20)) std::printf("files: decode FAILED\n");
        peak = std::max(peak, rssKb("VmRSS:"));
    }
    std::printf("files 64 MiB   to text %6.0f MB/s   to binary %6.0f MB/s   memory growth %ld KiB\n", median(enc),
                median(dec), std::max(0L, peak - before));
}

// Each 10 ms tick records the gap since the previous tick, and worst keeps the largest; a blocked
// event loop delays ticks, so worst shows the longest stall.
struct Probe {
    QTimer t;
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    Probe() {
        t.setInterval(10);
        QObject::connect(&t, &QTimer::timeout, [this] {
            qint64 n = clock.elapsed();
            worst = std::max(worst, n - last);
            // BENCH_TRACE is looked up on every tick, so any value, even empty, turns tracing on.
            if (std::getenv("BENCH_TRACE") && n - last > 25)
                std::fprintf(stderr, "probe waited %lld ms\n", static_cast<long long>(n - last));
            last = n;
        });
    }
    void start() {
        clock.start();
        // Resetting here makes each stop() return only that run's worst gap, counted from start().
        last = 0, worst = 0;
        t.start();
    }
    qint64 stop() {
        t.stop();
        return worst;
    }
};

// Runs the event loop in slices of up to 5 ms until done() holds or ms pass; on timeout it returns
// silently and the caller goes on with whatever state exists.
void pump(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// "start T" / "end T" printed by the peer, T on the same monotonic clock.
double peerTime(QProcess& p, const char* what) {
    // Waits up to 100 ms for output, then searches it for a line beginning with what; mid skips
    // the word and one space; without such a line the local current time is returned.
    p.waitForReadyRead(100);
    for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
        if (l.startsWith(what)) return l.mid(static_cast<qsizetype>(std::strlen(what)) + 1).toDouble();
    return secsNow();
}

void line(const QString& dir, int runs) {
    QProcess socat;
    // socat joins two ptys linked under dir: COM1 for the Comm side and peer for the Python side.
    socat.start("socat",
                {"-d", "-d", "pty,rawer,echo=0,link=" + dir + "/COM1", "pty,rawer,echo=0,link=" + dir + "/peer"});
    if (!socat.waitForStarted()) {
        std::printf("line: socat is missing\n");
        return;
    }
    // Waits up to 5 s for both links to appear before the port setting points at the folder.
    pump([&] { return QFile::exists(dir + "/COM1") && QFile::exists(dir + "/peer"); }, 5000);
    ::setenv("MIQOR_PORTS", dir.toLocal8Bit().constData(), 1);
    test::TestRun r;
    // As the window does: yielding serves the event loop.
    r.ui.onYield = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); };
    QtSerialPort port;
    QtCommHost host;
    // Received files land in dir/received, where the final check reads far.bin.
    host.folderSetting = (dir + "/received").toStdString();
    Comm c(*r.m, port, host);
    host.attach(&c);
    c.CmSet = u"1,32500,32500,0,115200,N,8,1";
    c.CmCnt = u"d,10,0,0,T,B0,32500,N,E";
    const std::string mem = randomBytes(4u << 20, 3);
    // As the window does: the send codes straight from the memory.
    host.viewBinary = [&](int, std::u16string& n) {
        n = u"mem.bin";
        return &mem;
    };
    // Starts the Python peer on the peer pty, waits up to 30 s for its first line or its exit, and
    // drops that line so peerTime sees only later output; the caller owns and deletes the process.
    auto peer = [&](const QStringList& args) {
        auto* p = new QProcess;
        p->start("python3", QStringList{COMM_PEER, dir + "/peer"} + args);
        pump([p] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, 30000);
        if (p->canReadLine()) p->readLine();  // "ready": its end is open
        return p;
    };
    // The start frame goes to a peer that reads it.
    QProcess* p = peer({"recv", dir + "/start.bin"});
    c.CmmcStrt(0);
    // Waits up to 10 s for the peer to finish reading the start frame.
    p->waitForFinished(10000);
    delete p;
    std::vector<double> send, recv, sendWait, recvWait, idleWait;
    Probe probe;
    // The same probe with nothing to do: what the machine's load alone costs.
    for (int run = 0; run < runs; ++run) {
        probe.start();
        pump([] { return false; }, 1000);
        idleWait.push_back(static_cast<double>(probe.stop()));
    }
    for (int run = 0; run < runs; ++run) {
        p = peer({"recv", dir + "/mem.txt"});
        probe.start();
        // t0 is taken just before the send begins; the time is the peer's end stamp minus t0.
        double t0 = secsNow();
        c.CmmcSndSt(u"B");
        // A send run ends when the peer process exits, or after 30 s.
        pump([&] { return p->state() == QProcess::NotRunning; }, 30000);
        sendWait.push_back(static_cast<double>(probe.stop()));
        send.push_back(peerTime(*p, "end") - t0);
        delete p;
    }
    std::printf("line  4 MiB binary memory to the peer   median %.2f s  (runs:", median(send));
    for (double s : send) std::printf(" %.2f", s);
    std::printf(")\n");
    { std::ofstream(dir.toStdString() + "/far.bin", std::ios::binary) << mem; }
    // The peer sends a prepared transfer text; the time runs from its first write.
    const std::string far = dir.toStdString() + "/far.txt";
    encodeFile(dir.toStdString() + "/far.bin", "BF", "far.bin", far, HexCoder(), {});
    std::string farText;
    {
        std::ifstream in(far, std::ios::binary);
        farText.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The file is rewritten as the encoded text followed by a single 0x1a byte.
    std::ofstream(far, std::ios::binary) << farText << '\x1a';
    for (int run = 0; run < runs; ++run) {
        // A run ends when receptions grows past its size before the peer started, so every run
        // waits for a reception of its own.
        size_t before = c.receptions.size();
        p = peer({"send", QString::fromStdString(far)});
        probe.start();
        pump([&] { return c.receptions.size() > before; }, 30000);
        // end is taken when the reception appears, before waiting for the peer to exit.
        double end = secsNow();
        recvWait.push_back(static_cast<double>(probe.stop()));
        p->waitForFinished(10000);
        recv.push_back(end - peerTime(*p, "start"));
        delete p;
    }
    QFile got(dir + "/received/far.bin");
    got.open(QIODevice::ReadOnly);
    // Only the file left after the last run is compared with the source memory.
    bool same = got.readAll() == QByteArray(mem.data(), static_cast<qsizetype>(mem.size()));
    std::printf("line  8 MiB transfer text into a file   median %.2f s  (runs:", median(recv));
    for (double s : recv) std::printf(" %.2f", s);
    std::printf(")%s\n", same ? "" : "  FILE DIFFERS");
    auto waits = [](const char* what, const std::vector<double>& w) {
        std::printf("line  longest wait of a 10 ms probe timer, %-8s median %3.0f ms  worst %3.0f ms\n", what,
                    median(w), *std::max_element(w.begin(), w.end()));
    };
    waits("idle", idleWait);
    waits("send", sendWait);
    waits("receive", recvWait);
    // Comm is turned off before socat is killed, so the port still exists at shutdown.
    c.CmmcOff();
    socat.kill();
    socat.waitForFinished();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::vector<std::string> what;
    for (int i = 1; i < argc; ++i) what.push_back(argv[i]);
    // With no arguments every part runs; a name that matches no part runs nothing.
    auto want = [&](const char* w) { return what.empty() || std::find(what.begin(), what.end(), w) != what.end(); };
    if (want("coder")) coder();
    if (want("files")) files(dir.path().toStdString());
    // BENCH_RUNS sets the run count for the line part only; without it five runs are made.
    if (want("line")) line(dir.path(), std::getenv("BENCH_RUNS") ? std::atoi(std::getenv("BENCH_RUNS")) : 5);
    return 0;
}
