// The receive state machine on the scripted port: kinds, ends, recording
// targets, file transfers and the halt release.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "comm/Comm.h"
#include "memory/Codec.h"
#include "support/FakeSerialPort.h"
#include "support/TestRun.h"

using namespace miqor;
using namespace miqor::test;

namespace {

struct Rcv : ::testing::Test {
    std::filesystem::path dir;
    TestRun r;
    FakeSerialPort port;
    std::unique_ptr<FakeCommHost> host;
    std::unique_ptr<Comm> c;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("miqor-rcv-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        host = std::make_unique<FakeCommHost>(dir.string());
        c = std::make_unique<Comm>(*r.m, port, *host);
        r.m->subs.add(c.get());
    }
    void TearDown() override {
        r.m->subs.remove(c.get());
        c.reset();
        std::filesystem::remove_all(dir);
    }
    Machine& m() { return *r.m; }
    void start(const char16_t* cmcnt) {
        c->CmmcOff();
        c->CmCnt = cmcnt;
        c->CmmcStrt(0);
        ASSERT_EQ(c->CmcON, 1);
    }
    void receive(std::initializer_list<std::string> pieces) {
        for (auto& p : pieces) {
            if (!p.empty()) port.arrive(p);
            c->Timer1Tick();
        }
    }
    std::string file(const std::string& name) {
        std::ifstream f(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    bool exists(const std::string& name) { return std::filesystem::exists(dir / name); }
    std::string lbl(LblId id) { return r.caption(id); }
};

std::string sj(const std::u16string& t) { return *encodeCp932(t); }

}  // namespace

TEST_F(Rcv, TextEndsAndTargets) {
    struct Case {
        const char16_t* cmcnt;
        std::vector<std::string> pieces;
        const char* expect;  // the recorded text
        const char* where;   // "J5", "data", "T1", "main", "file"
    };
    const std::string a = sj(u"あ");
    const Case cases[] = {
        {u"J5,1000,0,0,T,BF,100,N,E", {"hello wor", "ld\x1a"}, "hello world", "J5"},
        {u"J5,1000,0,0,T,BF,100,N,E", {"xx" + a.substr(0, 1), a.substr(1) + "yy\x1a"}, "xxあyy", "J5"},
        {u"J5,1000,1,0,T,BF,100,N,E", {"0123456789ab*Txt", "End*more"}, "0123456789ab", "J5"},
        {u"J5,1000,0,5,T,BF,100,N,E", {"abcdefgh12"}, "abcde", "J5"},
        {u"#2,1000,0,0,T,BF,100,N,E", {"to memory two\x1a"}, "to memory two", "T2"},
        {u"D,1000,0,0,T,BF,100,N,E", {"into the data box\x1a"}, "into the data box", "data"},
        {u"T,1000,0,0,T,BF,100,N,E", {"into the main box\x1a"}, "into the main box", "main"},
        {u"F,1000,0,0,T,BF,100,N,E", {"into a file\r\n\x1a"}, "into a file\r\n", "file"},
        {u"J5,1000,0,0,T,BF,100,N,E", {"|TM|_50_h", "ello\x1a"}, "hello", "J5"},
    };
    for (auto& cs : cases) {
        start(cs.cmcnt);
        m().MemJ[5].clear();
        for (auto& p : cs.pieces) receive({p});
        std::string w = cs.where, got;
        if (w == "J5") got = u8(m().MemJ[5]);
        else if (w == "T2") got = u8(m().tb.TxtM[2]);
        else if (w == "data") got = u8(m().tb.dataTextAll());
        else if (w == "main") got = u8(m().joinedText());
        else got = file("RcvF.TXT");
        EXPECT_EQ(got, cs.expect) << u8(cs.cmcnt) << " " << cs.pieces[0];
        EXPECT_EQ(c->CmcRcvSw, 0);
    }
    EXPECT_EQ(u8(m().tb.TxtMName[2]), "TxtM2.TXT");
    EXPECT_EQ(u8(m().tb.TxtBxName), "TxBxTmp.TXT");
}

TEST_F(Rcv, ShortStartsAndNoData) {
    start(u"J5,1000,0,0,T,BF,100,N,E");
    // A header arriving in three reads, with one idle tick between.
    receive({"|B", "", "M|_2", "3_414243Z|*|\r\n|m.bin|_3B\x1a"});
    EXPECT_EQ(host->bin[0].first, "ABC");
    EXPECT_EQ(c->receptions.back().kind, u"BM");
    // A short text without "|" is judged at the next tick.
    receive({"hi", "", "\x1a"});
    EXPECT_EQ(u8(m().MemJ[5]), "hi");
    // The end mark alone: no data, nothing recorded.
    m().MemJ[5] = u"kept";
    receive({"\x1a"});
    EXPECT_EQ(u8(m().MemJ[5]), "kept");
    EXPECT_EQ(lbl(LblId::L2), "受信データがない");
    // Bytes after the end begin the next reception.
    receive({"one\x1atwo", "\x1a"});
    EXPECT_EQ(u8(m().MemJ[5]), "two");
}

TEST_F(Rcv, FileTransfers) {
    start(u"d,1000,0,0,T,BF,100,N,E");
    // Bytes before the header are dropped; the mark split over reads; the
    // end character alone in the last poll.
    receive({"noise|BF|_23_00", "0AFFZ|", "*|\r\n|../../evil.bin|_3B", "\x1a"});
    ASSERT_TRUE(exists("evil.bin"));
    EXPECT_EQ(file("evil.bin"), std::string("\x00\x0a\xff", 3));
    EXPECT_EQ(u8(c->receptions.back().trailer), "|../../evil.bin|_3B");
    // A text file: mark and trailer never reach the saved file.
    receive({"|TF|_70_ab\r\n", "cdZ|*|\r\n|t.txt|_6B\x1a"});
    EXPECT_EQ(file("t.txt"), "ab\r\ncd");
    // A trailer name of 101 characters gives the default name.
    std::string longName(101, 'n');
    receive({"|TF|_20_xyZ|*|\r\n|" + longName + "|_2B\x1a"});
    EXPECT_EQ(file("TFTmp.TXT"), "xy");
    // No closing mark: nothing converted.
    receive({"|BF|_20_41\x1a"});
    EXPECT_EQ(lbl(LblId::L2), "Z|*| がない");
    EXPECT_FALSE(exists("BFTmp.Bnr"));
    // A work file's name is not taken.
    receive({"|BF|_20_41Z|*|\r\n|RcvTmp.TXT|_1B\x1a"});
    EXPECT_EQ(file("BFTmp.Bnr"), "A");
}

TEST_F(Rcv, EncipheredTransfersOnlyWithQON) {
    start(u"J5,1000,0,0,T,BF,100,N,E");
    // "0A" under the default key is "2E".
    receive({"|QF|_20_2EZ|*|\r\n|q.bin|_1B\x1a"});
    EXPECT_FALSE(exists("q.bin"));
    c->cipherInput(u"QON");
    EXPECT_EQ(lbl(LblId::L2), "暗号通信準備が ON になっていない");
    c->cipherInput(u"[");
    c->cipherInput(u"QON");
    receive({"|QF|_20_2EZ|*|\r\n|q.bin|_1B\x1a"});
    EXPECT_EQ(file("q.bin"), "\n");
    // A text sent as bytes comes back as text by field ①.
    std::string t;
    std::string bytes = sj(u"漢字");
    const char* hx = "0123456789ABCDEF";
    for (unsigned char b : bytes) t += {hx[b >> 4], hx[b & 15]};
    const char* key = "2749061538";
    const char lt[6] = {'E', 'D', 'F', 'A', 'C', 'B'};
    for (auto& ch : t) ch = (ch <= '9') ? key[ch - '0'] : lt[ch - 'A'];
    receive({"|QM|_80_" + t + "Z|*|\r\n|QT.TXT|_4B\x1a"});
    EXPECT_EQ(u8(m().MemJ[5]), "漢字");
}

TEST_F(Rcv, HaltReleaseByReception) {
    start(u"d,1000,0,0,T,BF,100,N,E");
    r.ui.setMainText(u"1,2=");
    m().StartVB();
    ASSERT_EQ(m().HLTON, Hlt::VBCode);
    // Text without the mark restarts reception; the program stays halted.
    receive({"plain\x1a"});
    EXPECT_EQ(c->CmcHLTOff, 0);
    EXPECT_EQ(c->CmcPollMd, 4);
    receive({"go *hltoff*\x1a"});
    EXPECT_EQ(c->CmcHLTOff, 1);
    EXPECT_TRUE(host->t2);
    c->Timer2Tick();
    EXPECT_EQ(m().PgON, Pg::Idle);
    EXPECT_DOUBLE_EQ(m().X(), 2);
    EXPECT_EQ(c->CmcPollMd, 4);
    // %CRT: the time runs out and what has arrived is recorded.
    m().StartVB();
    ASSERT_EQ(m().HLTON, Hlt::VBCode);
    m().X() = 3;
    c->control(m(), u"CRT");
    receive({"part"});
    host->clock += 3001;
    receive({""});
    EXPECT_EQ(u8(m().tb.dataTextAll()).find("part") != std::string::npos, true);
    c->Timer2Tick();
    EXPECT_EQ(m().PgON, Pg::Idle);
}

TEST_F(Rcv, PortErrorsStopPolling) {
    start(u"d,1000,0,0,T,BF,100,N,E");
    port.onEvent(cev::Frame);
    EXPECT_TRUE(r.failed());
    EXPECT_NE(u8(m().err.lastReport).find("フレーム エラー  ( CmSetの設定 )"), std::string::npos);
    EXPECT_EQ(c->CmcPollMd, 9);
    EXPECT_FALSE(host->t1);
    EXPECT_TRUE(port.isOpen());
    // While received data is recorded, events are ignored.
    start(u"d,1000,0,0,T,BF,100,N,E");
    m().AbortCd = 0;
    c->CmcRcvSw = 12;
    port.onEvent(cev::Frame);
    EXPECT_EQ(m().AbortCd, 0);
    c->CmcRcvSw = 0;
    // A lost device closes the port and reports.
    port.onLost(u"Input/output error");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(u8(m().err.lastReportKind), "OnEr");
}

TEST_F(Rcv, StopResumeAndRecordNow) {
    start(u"J5,1000,0,0,T,BF,100,N,E");
    port.written.clear();
    c->CmmRcvStp();
    EXPECT_EQ(port.written, "\r\n" + sj(u"データ受信中止") + "\r\n\x1a");
    EXPECT_EQ(c->CmcPollMd, 10);
    EXPECT_FALSE(port.dtr());
    EXPECT_TRUE(port.isOpen());
    port.written.clear();
    c->CmmcStrt(3);
    EXPECT_EQ(port.written, "\r\n" + sj(u"データ受信再開") + "\r\n\x1a");
    receive({"unfinished"});
    c->CmmcRcvRc();
    c->Timer1Tick();
    EXPECT_EQ(u8(m().MemJ[5]), "unfinished");
    c->CmmEnd();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(lbl(LblId::L2), "RS-232C 終了");
}

#include "settings/Settings.h"

TEST_F(Rcv, SettingsComeFromTheSettingsSubsystem) {
    Settings s(m(), "", u"/tmp");
    m().subs.add(&s);
    s.setText(u"CmCnt", u"J5,1000,0,0,T,BF,100,N,E");
    m().subs.settingChanged(m(), u"CmCnt");
    EXPECT_EQ(c->cnt.rcvRc, u"J5");
    c->CmmcStrt(0);
    receive({"via settings\x1a"});
    EXPECT_EQ(u8(m().MemJ[5]), "via settings");
    // The cipher input's field ⑥ goes back to the current copy.
    c->cipherInput(u"B1");
    EXPECT_EQ(u8(s.text(u"CmCnt")), "J5,1000,0,0,T,B1,100,N,E");
    // The RS-232C initialisation brings the initial copies back.
    c->INICmmc();
    EXPECT_EQ(u8(s.text(u"CmCnt")), "d,1000,0,0,T,BF,100,N,E");
    EXPECT_EQ(u8(c->CmCnt), "d,1000,0,0,T,BF,100,N,E");
    m().subs.remove(&s);
}
