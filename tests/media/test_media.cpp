// The media player's state machine: which requests reach the player.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "engine/NumText.h"
#include "media/Media.h"
#include "support/TestRun.h"

using namespace miqor;

namespace {
// Each request the Media object sends is kept as one string, with play's path turned into UTF-8,
// so a test compares the exact order of requests.
struct FakePlayer : Player {
    std::vector<std::string> calls;
    void play(const std::u16string& p) override { calls.push_back("play " + u8(p)); }
    void pause() override { calls.push_back("pause"); }
    void stop() override { calls.push_back("stop"); }
};

struct MediaTest : ::testing::Test {
    test::TestRun t;
    FakePlayer p;
    Media md{*t.m, p};
    // The process id keeps parallel runs apart; the upper-case extension is the kind of name that
    // should give the type WAV.
    std::string wav = ::testing::TempDir() + "miqor-media-" + std::to_string(::getpid()) + ".WAV";
    // Twelve bytes are written, which is the size choose shows in L2 as "12[B]".
    void SetUp() override { std::ofstream(wav) << "RIFF0000WAVE"; }
    void TearDown() override { std::remove(wav.c_str()); }
};
}  // namespace

TEST_F(MediaTest, PauseAndStopOnlyWhereTheStateAllows) {
    ASSERT_TRUE(md.choose(u16(wav)));
    EXPECT_EQ(t.caption(LblId::L2), "12[B]");
    // Before anything has played, pause sends no request at all.
    md.MCIPs();  // nothing played yet
    EXPECT_TRUE(p.calls.empty());
    md.MCIStrt();
    // The MCISw values seen here are 2 while playing, 3 while paused and 10 while stopped.
    EXPECT_EQ(md.MCISw, 2);
    md.MCIPs();
    // The second pause and the second stop are dropped, so calls ends up with one of each.
    md.MCIPs();  // paused already
    EXPECT_EQ(md.MCISw, 3);
    md.MCIStp();
    md.MCIStp();  // stopped already
    EXPECT_EQ(md.MCISw, 10);
    md.MCIPlay();  // plays again
    std::vector<std::string> want = {"play " + wav, "pause", "stop", "play " + wav};
    EXPECT_EQ(p.calls, want);
    EXPECT_EQ(t.caption(LblId::L4), wav + "  再生");
    // sent() keeps the four command texts that went with the four player calls.
    ASSERT_EQ(md.sent().size(), 4u);
    EXPECT_EQ(u8(md.sent()[1]), "Pause " + wav);
}

TEST_F(MediaTest, StopFromIdleIsSentAndPlayerErrorsAreShown) {
    ASSERT_TRUE(md.choose(u16(wav)));
    // Unlike pause, a stop from the idle state still reaches the player.
    md.MCIStp();
    EXPECT_EQ(p.calls, std::vector<std::string>{"stop"});
    md.MCIPlay();
    // A player error leaves the state at 10 and shows the error text after the path in L2.
    p.onError(u"形式が不正");
    EXPECT_EQ(md.MCISw, 10);
    EXPECT_EQ(t.caption(LblId::L2), "再生できない  " + wav + "  形式が不正");
}

TEST_F(MediaTest, TypesAndMissingFiles) {
    md.MCIFlNm = u"/nonexistent/a.wav";
    md.curType = u"WAV";
    // The missing file has no size, so the error report is filed under MCIPlay.
    md.MCIPlay();  // no size: a report and no request
    EXPECT_TRUE(p.calls.empty());
    EXPECT_EQ(u8(t.m->err.lastReportProc), "MCIPlay");
    md.curType = u"MP3";
    md.MCIStrt();
    EXPECT_EQ(t.caption(LblId::L2), "再生できないファイルタイプ");
    // For MP3, start and pause each put their own message in L2.
    md.MCIPs();
    EXPECT_EQ(t.caption(LblId::L2), "処理できないファイルタイプ");
    // The type is the upper-cased text after the file name's first dot; dots in folder names are
    // ignored.
    EXPECT_EQ(u8(mediaTypeOf(u"/a.b/c.tar.Wav")), "TAR.WAV");
    EXPECT_EQ(u8(mediaTypeOf(u"/a.b/c")), "");
}
