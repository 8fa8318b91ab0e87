// The communication subsystem on the scripted port: start, modem commands,
// each kind's bytes on the line, the receive state machine, recording and
// the halt release.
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

// Turns test text into CP932 bytes for comparison with what reaches the port. The result is
// dereferenced directly, so every text passed here must be encodable.
std::string sj(const std::u16string& t) { return *encodeCp932(t); }

// Each test gets its own folder, a fake host that works in that folder, and a Comm registered with
// the machine's subsystems. TearDown unregisters it before destroying it, so the machine never
// keeps a pointer to a deleted Comm.
struct CommFixture : ::testing::Test {
    std::filesystem::path dir;
    TestRun r;
    FakeSerialPort port;
    std::unique_ptr<FakeCommHost> host;
    std::unique_ptr<Comm> c;

    void SetUp() override {
        // The process id and a random number keep parallel test processes from sharing a folder.
        dir = std::filesystem::temp_directory_path() /
              ("miqor-commfx-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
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
    std::string lbl(LblId id) { return r.caption(id); }
    // Clearing the port's records after the start drops the start's control frame, so later checks
    // see only what the step under test wrote.
    void start(const char16_t* cmcnt = nullptr) {
        if (cmcnt) c->CmCnt = cmcnt;
        c->CmmcStrt(0);
        ASSERT_EQ(c->CmcON, 1);
        port.written.clear();
        port.writes.clear();
    }
    // Delivers pieces, one per poll tick.
    void receive(std::initializer_list<std::string> pieces) {
        for (auto& p : pieces) {
            port.arrive(p);
            c->Timer1Tick();
        }
    }
    std::string file(const std::string& name) {
        std::ifstream f(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::string put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    bool printed(const std::string& s) {
        for (auto& p : r.prints())
            if (p == s) return true;
        return false;
    }
};

}  // namespace

TEST_F(CommFixture, StartSendsTheControlFrameAndPolls) {
    // With the default settings the port is COM3 with 32500-byte buffers, handshake 2 and 19200
    // baud, as the L3 caption shows. The control frame is CR LF, the start text in CP932, CR LF
    // and 0x1A, followed by a pause of 50 and timer 1 at 1000 ms.
    c->CmmcStrt(0);
    EXPECT_EQ(port.opened, 3);
    EXPECT_EQ(port.inSize, 32500);
    EXPECT_EQ(port.handshake, 2);
    EXPECT_EQ(port.line.speed, 19200);
    EXPECT_EQ(port.written, "\r\n" + sj(u"受信スタート") + "\r\n\x1a");
    EXPECT_EQ(host->pauses.back(), 50);
    EXPECT_TRUE(host->t1);
    EXPECT_EQ(host->t1ms, 1000);
    EXPECT_EQ(c->CmcPollMd, 4);
    EXPECT_EQ(lbl(LblId::L2), "受信開始(RS-232C)");
    EXPECT_EQ(lbl(LblId::L3), "COM3,32500,32500,2,19200,N,8,1");
    EXPECT_EQ(lbl(LblId::L4), "");  // cleared by the start
    // A second start keeps the open port and its settings.
    c->CmSet = u"17,1,1,1";
    c->CmmcStrt(0);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(port.opens, 1);
    c->CmmcOff();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(c->CmcPollMd, 9);
    EXPECT_EQ(lbl(LblId::L2), "RS-232C OFF");
    // Turning the line off resets the three modem switches to 0, 1 and 2.
    EXPECT_EQ(std::make_tuple(c->CmcMdmMdSw, c->CmcMdmCmndMdSw, c->CmcMdmRcvJSw), std::make_tuple(0, 1, 2));
}

TEST_F(CommFixture, BadSettingsAndUnopenablePortsAreReported) {
    // Only four fields are given, so the settings are reported as malformed and the port is never
    // opened, which leaves the L3 caption empty and CmcON at 0.
    c->CmSet = u"3,32500,32500,2";
    c->CmmcStrt(0);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(u8(m().err.lastReport).find("CmSet の記述が正しくない") != std::string::npos, true);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(lbl(LblId::L3), "");
    EXPECT_EQ(c->CmcON, 0);

    c->CmSet = kCmSetDefault;
    port.failOpen = true;
    c->CmmcStrt(0);
    EXPECT_EQ(u8(m().err.lastReportKind), "OnEr");
    EXPECT_NE(u8(m().err.lastReport).find("を開けない : No such file"), std::string::npos);

    // A pseudo-terminal refusing parity and 7 bits: one warning, the line goes on.
    port.failOpen = false;
    port.pty = true;
    c->CmSet = u"1,4096,4096,0,9600,E,7,1";
    c->CmmcStrt(0);
    EXPECT_EQ(c->CmcON, 1);
    ASSERT_EQ(c->warnings.size(), 1u);
    EXPECT_EQ(u8(c->warnings[0]), "COM1 : 擬似端末のため E 7 は無効");
    EXPECT_TRUE(printed("COM1 : 擬似端末のため E 7 は無効"));
}

TEST_F(CommFixture, ModemCommands) {
    // Before the start the reply is that the line is off; after a plain start it is that this is
    // not a modem connection.
    c->CmmMdmCmnd();
    EXPECT_EQ(lbl(LblId::L2), "RS-232C が ON でない");
    start();
    c->CmmMdmCmnd();
    EXPECT_EQ(lbl(LblId::L2), "モデム通信でない");
    c->control(m(), u"MRC");  // modem command mode: no control message
    EXPECT_EQ(port.written, "");
    EXPECT_EQ(std::make_tuple(c->CmcMdmMdSw, c->CmcMdmCmndMdSw, c->CmcMdmRcvJSw), std::make_tuple(1, 1, 1));
    host->pauses.clear();
    bool pausedBefore = false;
    // The hook records whether a pause of 100 came before the write, since "+++" is only checked
    // after it has gone out.
    port.onWrite = [&](const std::string&) { pausedBefore = !host->pauses.empty() && host->pauses.back() == 100; };
    c->control(m(), u"MCM");
    EXPECT_TRUE(pausedBefore);
    EXPECT_EQ(port.writes.back(), "+++");
    c->control(m(), u"MDM");
    EXPECT_EQ(port.writes.back(), "ATO0\r");
    EXPECT_EQ(c->CmcMdmCmndMdSw, 0);
    c->control(m(), u"MH1");
    EXPECT_EQ(port.writes.back(), "AT H1\r");
    c->control(m(), u"MA");
    EXPECT_EQ(port.writes.back(), "AT A\r");
    EXPECT_EQ(lbl(LblId::L2), "モデムに AT A を送信　(アンサートーン )");
}

TEST_F(CommFixture, ModemRepliesGoToJ2) {
    // A scripted modem: each command line is answered with OK.
    port.onWrite = [&](const std::string& b) {
        if (b.size() > 2 && b.substr(0, 2) == "AT") port.arrive("\r\nOK\r\n");
    };
    c->control(m(), u"MRC");
    c->control(m(), u"MH1");
    c->Timer1Tick();
    EXPECT_EQ(c->CmcRcvDtSrt, u"MdmJ");
    // After CRK the next reply is recorded into MemJ[2] and not shown only, as the L4 caption
    // confirms.
    c->control(m(), u"CRK");
    c->Timer1Tick();
    EXPECT_EQ(u8(m().MemJ[2]), "\r\nOK\r\n");
    EXPECT_EQ(lbl(LblId::L4), "J2 に記録");
}

// In CmCnt, field 7 is the piece size, field 8 picks N or T (T sends a "|TM|" header first as its
// own write), and field 9 picks the ending. E appends 0x1A to the last piece, T appends
// "*TxtEnd*", TE appends both, and N appends nothing. For example, 250 characters in pieces of 100
// go out as 100, 100 and 50 characters plus 0x1A.
TEST_F(CommFixture, TextSendsInPiecesWithTheirEndings) {
    struct Case {
        const char16_t* cmcnt;
        std::u16string text;
        std::vector<std::string> writes;
    };
    std::u16string t250(250, u'a');
    const Case cases[] = {
        {u"d,1000,0,0,J7,BF,100,N,E",
         t250,
         {std::string(100, 'a'), std::string(100, 'a'), std::string(50, 'a') + "\x1a"}},
        {u"d,1000,0,0,J7,BF,100,N,TE", std::u16string(100, u'b'), {std::string(100, 'b') + "*TxtEnd*\x1a"}},
        {u"d,1000,0,0,J7,BF,100,T,E", u"hello", {"|TM|_50_", "hello\x1a"}},
        {u"d,1000,0,0,J7,BF,100,N,N", u"あい", {sj(u"あい")}},
        {u"d,1000,0,0,J7,BF,100,N,T", u"x", {"x*TxtEnd*"}},
    };
    for (auto& cs : cases) {
        // Turning the line off before each start makes the case's CmCnt take effect on a fresh
        // line.
        c->CmmcOff();
        start(cs.cmcnt);
        m().MemJ[7] = cs.text;
        c->CmmcSndSt(u"T");
        EXPECT_EQ(port.writes, cs.writes) << u8(cs.cmcnt);
        EXPECT_EQ(c->CmcSndSw, 0);
        EXPECT_EQ(lbl(LblId::L2), "送信終了(Program) [0](3=CTS,4=DSR,5=CD)");
    }
    ASSERT_FALSE(c->sends.empty());
    EXPECT_EQ(u8(c->sends.back().name), "J7");
}

TEST_F(CommFixture, TextSourceRefusals) {
    struct Case {
        const char16_t* f5;
        const char* msg;
        bool report;
    };
    // Field 5 names the text source. A malformed source ("#0", "Jx") or one that is out of range
    // ("J30000") raises a report, while an empty memory (J8) only sets the L2 caption.
    const Case cases[] = {
        {u"#0", "CmCnt の設定   #_", true},
        {u"Jx", "CmCnt の設定   J_", true},
        {u"J30000", "通信", true},
        {u"J8", "送信データが記録されていない", false},
    };
    for (auto& cs : cases) {
        c->CmmcOff();
        m().AbortCd = 0;
        start((u"d,1000,0,0," + std::u16string(cs.f5) + u",BF,100,N,E").c_str());
        c->CmmcSndSt(u"T");
        EXPECT_EQ(port.written, "") << u8(cs.f5);
        if (cs.report) {
            EXPECT_NE(u8(m().err.lastReport).find(cs.msg), std::string::npos) << u8(cs.f5);
        } else {
            EXPECT_EQ(lbl(LblId::L2), cs.msg);
        }
        EXPECT_EQ(c->CmcSndSw, 0);
    }
    c->CmmcOff();
    c->CmmcSndSt(u"T");
    EXPECT_EQ(lbl(LblId::L2), "RS-232C が ON でない");
}

TEST_F(CommFixture, EmptyModemCommandStillEnds) {
    start();
    m().MemJ[1].clear();
    c->CmmcSndSt(u"MdmSndC");
    EXPECT_EQ(port.written, "");
    EXPECT_EQ(lbl(LblId::L2).rfind("送信終了(Program) [", 0), 0u);
    m().MemJ[1] = u"ATDT123\r";
    c->CmmcSndSt(u"MdmSndC");
    EXPECT_EQ(port.written, "ATDT123\r");
}

TEST_F(CommFixture, DsrLossAbortsWithTheFrame) {
    start(u"d,1000,0,0,J7,BF,10,N,E");
    m().MemJ[7] = std::u16string(100, u'z');
    // With DSR already down nothing from J7 is sent: only the abort frame, which starts with 0x1A,
    // goes out.
    port.dsrOn = false;
    c->CmmcSndSt(u"T");
    std::string abortFrame = "\x1a\r\n" + sj(u"送信中止 ( 送信バッファーデータを消去 )") + "\r\n\x1a";
    EXPECT_EQ(port.written, abortFrame);
    EXPECT_EQ(lbl(LblId::L3), "相手が受信できないため 送信中止");
    // Pulled during the send: what went out, then the frame.
    port.dsrOn = true;
    port.written.clear();
    int n = 0;
    // The pieces hold 10 characters and DSR drops at the third yield, so two pieces (20 bytes) are
    // written before the abort frame, and the port's buffer is discarded at least once.
    r.ui.onYield = [&] {
        if (++n == 3) port.dsrOn = false;
    };
    c->CmmcSndSt(u"T");
    r.ui.onYield = nullptr;
    EXPECT_EQ(port.written, std::string(20, 'z') + abortFrame);
    EXPECT_GE(port.discards, 1);
    EXPECT_EQ(c->CmcSndSw, 0);
    // Esc ends it with nothing more written.
    port.dsrOn = true;
    port.written.clear();
    // CnclSw is set at the first yield, before any piece is written.
    r.ui.onYield = [&] { m().CnclSw = true; };
    c->CmmcSndSt(u"T");
    r.ui.onYield = nullptr;
    EXPECT_EQ(port.written, "");
    EXPECT_EQ(lbl(LblId::L3), "送信中止");
}

TEST_F(CommFixture, BinarySendsPutTheTransferTextOnTheLine) {
    start(u"d,1000,0,0,T,B2,32500,N,E");
    // B2 sends host memory 2. Its 3 bytes become 6 hex characters, hence the "_60_" header,
    // followed by the "Z|*|" end mark and a trailer with the memory's name and byte count.
    host->bin[2] = {std::string("\x00\x0a\xff", 3), u"mem.bin"};
    c->CmmcSndSt(u"B");
    EXPECT_EQ(port.written, "|BM|_60_000AFFZ|*|\r\n|mem.bin|_3B\x1a");
    EXPECT_EQ(c->sends.back().source, 3u);
    // An enciphered file under the default key.
    c->cipherInput(u"[");
    c->cipherInput(u"QF");
    EXPECT_EQ(u8(c->CmCnt), "d,1000,0,0,T,QF,32500,N,E");
    host->answers.push_back(put("q.bin", std::string("\x0a", 1)));
    port.written.clear();
    c->CmmcSndSt(u"B");
    EXPECT_EQ(port.written, "|QF|_20_2EZ|*|\r\n|q.bin|_1B\x1a");  // "0A": 0→2, A→E
    // An empty file and a cancelled dialog send nothing.
    host->answers.push_back(put("empty.bin", ""));
    port.written.clear();
    c->CmmcSndSt(u"B");
    EXPECT_EQ(port.written, "");
    EXPECT_EQ(lbl(LblId::L2), "送信データが記録されていない");
    c->CmmcSndSt(u"B");
    EXPECT_EQ(lbl(LblId::L3), "送信中止");
    EXPECT_EQ(port.written, "");
}

TEST_F(CommFixture, TextFileSendKeepsBytes) {
    // A TF send puts the file's bytes on the line without conversion, in pieces of 4. writes[0] is
    // the "|TF|_70_" header for 7 bytes, and writes[1] is the first piece.
    start(u"d,1000,0,0,TF,BF,4,N,E");
    std::string bytes = "ab\x82\xa0\r\n\xff";
    host->answers.push_back(put("t.txt", bytes));
    c->CmmcSndSt(u"T");
    EXPECT_EQ(port.written, "|TF|_70_" + bytes + "Z|*|\r\n|t.txt|_7B\x1a");
    EXPECT_EQ(port.writes[1], "ab\x82\xa0");
}

// A program drives the line through "%": it starts reception, sends a text,
// waits at a halt until the peer's answer releases it, then sends a binary
// memory.
TEST_F(CommFixture, ProgramsSendAndWaitAtAHaltForThePeer) {
    // The program starts reception with %CR, sends J5 with %CTS (field 5 of CmCnt), then halts.
    // After it is released, %CBS sends binary memory 1 (field 6 is B1) and 7= runs.
    c->CmCnt = u"d,10,0,0,J5,B1,32500,N,E";
    m().MemJ[5] = u"計算開始";
    host->bin[1] = {std::string("\x01\xfe", 2), u"b.bin"};
    r.ui.setMainText(u"%CR %CTS ,%CBS 7=");
    m().StartVB();
    ASSERT_FALSE(r.failed()) << r.report();
    ASSERT_EQ(m().HLTON, Hlt::VBCode);
    EXPECT_EQ(c->CmcON, 1);
    EXPECT_EQ(port.written, "\r\n" + sj(u"受信スタート") + "\r\n\x1a" + sj(u"計算開始") + "\x1a");
    // An answer without the release mark leaves the program halted.
    port.written.clear();
    port.arrive(sj(u"途中") + "\x1a");
    c->Timer1Tick();
    EXPECT_FALSE(host->t2);
    EXPECT_EQ(m().HLTON, Hlt::VBCode);
    port.arrive(sj(u"了解") + " *HLTOff*\x1a");
    c->Timer1Tick();
    // Only a received text that holds "*HLTOff*" arms timer 2, and its tick releases the halt so
    // the program can finish.
    ASSERT_TRUE(host->t2);
    c->Timer2Tick();
    EXPECT_EQ(m().PgON, Pg::Idle);
    EXPECT_DOUBLE_EQ(m().X(), 7);
    EXPECT_NE(u8(m().tb.dataTextAll()).find("了解"), std::string::npos);
    EXPECT_EQ(port.written, "|BM|_40_01FEZ|*|\r\n|b.bin|_2B\x1a");
    // Received media and pictures go to their players; a binary memory
    // transfer fills memory 0.
    port.arrive("|SF|_20_52Z|*|\r\n|s.wav|_1B\x1a");
    c->Timer1Tick();
    port.arrive("|PF|_20_42Z|*|\r\n|p.bmp|_1B\x1a");
    c->Timer1Tick();
    port.arrive("|BM|_40_0102Z|*|\r\n|m.bin|_2B\x1a");
    c->Timer1Tick();
    ASSERT_EQ(host->media.size(), 1u);
    EXPECT_EQ(host->media[0], (dir / "s.wav").string());
    ASSERT_EQ(host->pictures.size(), 1u);
    EXPECT_EQ(host->pictures[0], (dir / "p.bmp").string());
    EXPECT_EQ(host->bin[0].first, std::string("\x01\x02", 2));
    // A program with the line off is told so and goes on.
    c->CmmcOff();
    // With the line off, %CTS only sets the L2 caption, and the program still reaches 5=.
    r.run("%CTS 5=");
    EXPECT_EQ(lbl(LblId::L2), "RS-232C が ON でない");
    EXPECT_DOUBLE_EQ(m().X(), 5);
}
