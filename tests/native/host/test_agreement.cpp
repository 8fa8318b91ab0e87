// The two engines on the same programs, through the runner's engine glue:
// equal results except where the native engine is meant to differ
// (extended precision, IntX rounding, its own X memories, "gc" without
// checks, "u" and "V", labels inside graph blocks, function limits).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "runner/RunnerEngine.h"
#include "engine/PlainSurface.h"
#include "support/TestRun.h"

using namespace miqor;

namespace {

struct Outcome {
    double x = 0;
    int32_t intX = 0;
    std::vector<std::string> prints;  // what the program printed, reports left out
    bool failed = false;
    std::string msg;  // message line of the report without its frame
    int32_t pos = 0;
    double grf0 = 0;
};

// One machine with the runner's engine glue, as miqor-run builds it.
struct EngineRun {
    PlainSurface ui;
    HeadlessCanvas cv;
    std::vector<PrintRecord> log;
    std::unique_ptr<Machine> m;
    std::unique_ptr<RunnerEngine> r;  // destroyed before the machine

    EngineRun() {
        cv.printLog = &log;
        m = std::make_unique<Machine>(ui, cv);
        r = std::make_unique<RunnerEngine>(*m);
    }

    Outcome run(bool dll, const std::string& prog) {
        std::string e;
        if (dll && !r->hasDll(e)) ADD_FAILURE() << e;
        std::u16string t;
        for (char16_t c : u16(prog)) {
            if (c == u'\n') t += u'\r';
            t += c;
        }
        ui.setMainText(t);
        m->stepLimit = 200000;
        r->start(dll);
        for (int i = 0; i < 1000 && m->PgON != Pg::Idle && m->HLTON != Hlt::None && m->AbortCd == 0; ++i) r->start(dll);
        Outcome o;
        o.x = m->X();
        o.intX = m->IntX();
        o.failed = m->AbortCd == kAbortReported;
        for (size_t i = 0; i < log.size(); ++i) {
            bool rep = false;
            for (auto& rg : m->err.reportPrints) rep |= i >= rg.first && i < rg.second;
            if (!rep) o.prints.push_back(u8(log[i].text));
        }
        if (o.failed) {
            std::string rpt = u8(m->err.lastReport);
            o.msg = rpt.substr(0, rpt.find("\r\n"));
            for (const char* frame : {"エラー    ", " "})
                if (o.msg.rfind(frame, 0) == 0) {
                    o.msg = o.msg.substr(std::string(frame).size());
                    break;
                }
            o.pos = m->err.lastReportPos;
        }
        o.grf0 = m->GrfReg[0];
        return o;
    }
};

enum : unsigned { kX = 1, kIntX = 2, kFail = 4, kMsg = 8, kPrints = 16, kGrf0 = 32, kPos = 64 };

struct Case {
    const char* prog;
    unsigned differs;  // fields that must differ; all others must be equal
};

}  // namespace

TEST(Agreement, BothEnginesOnOneTable) {
    const Case cases[] = {
        // Same language, same results.
        {"2+3*4=", 0},
        {"2*(3+4)=", 0},
        {"1+2*3+4=", 0},
        {"5-3=", 0},
        {"10- 2*3=", 0},
        {"7/2=", 0},
        {"5/2=", 0},
        {"3.75", 0},
        {"-7.25", 0},
        {"hFF", 0},
        {"b1011", 0},
        {"1E5", 0},
        {"2147483648", 0},
        {"12'", 0},
        {"1 2 3'", 0},
        {"0n1 0n2 :L1 1000 LN2I_ N2 ni1 G1 _ N1", 0},
        {"0m1 :L1 50 LM1I_ G1 _ M1*2=", 0},
        {"C100 3E :L100 4 R", 0},
        {"1 Z<_ 5 _ 6", 0},
        {"0 Z<_ 5 _ 6", 0},
        {"7n2 N2*2=", 0},
        {"5m3 M3 MI3 M3+1=", 0},
        {"5,7", 0},
        {"1,2,3+4=", 0},
        {"6/0=", 0},
        {"1 G5", 0},
        {"1 R", 0},
        {"(1+2))", 0},
        {"1 C1 :L1 C1", 0},  // calls nested beyond 100
        {"1+2&", 0},         // handed back: the built-in reports it
        {"12V_", 0},
        {"5P", 0},
        {"5@", 0},
        {"12$", 0},
        // A comment ends at a carriage return, with or without a line feed.
        {"; comment\r7", 0},
        {"; comment\r\n7 ;\r", 0},
        // A return to a call made before a graph block leaves the block.
        {"C1 5 E :L1 gS R gE", 0},
        {"C1 5' E :L1 gS 3 R gE", 0},
        {"X1 C1:L1gSRgE", 0},  // the return leaves the segment with the cursor in the program
        // Long fractions round like short ones and never overflow.
        {"0.12345678901234567890123456789012345678901234567890", 0},
        // Extended precision.
        {"0.1+0.2=", kX},
        {"0.1*3 -0.3=", kX},
        // IntX rounds where the built-in interpreter truncates.
        {"27E-1", kIntX},
        // "gc" takes X as it is.
        {"1.7gc", kGrf0},
        // Commands of the native engine only.
        {"1V+", kMsg | kPos},
        {"G1 :L5_  \n:L1 5u;7E\nG5", kX | kIntX | kFail | kMsg | kPos},
        // Labels inside a graph block are the block's own.
        {"1 :L1 gS G1 gE", kFail | kMsg | kPos},
        // Function limits.
        {"171!", kX | kFail | kMsg | kPos | kPrints},
        {"400A", kX | kFail | kMsg | kPos | kPrints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prog);
        Outcome v = EngineRun().run(false, c.prog);
        Outcome d = EngineRun().run(true, c.prog);
        auto check = [&](unsigned f, bool equal, const std::string& what) {
            if (c.differs & f) EXPECT_FALSE(equal) << what << " should differ";
            else EXPECT_TRUE(equal) << what << " should agree";
        };
        check(kX, v.x == d.x || (std::isnan(v.x) && std::isnan(d.x)),
              "X " + std::to_string(v.x) + " / " + std::to_string(d.x));
        check(kIntX, v.intX == d.intX, "IntX " + std::to_string(v.intX) + " / " + std::to_string(d.intX));
        check(kFail, v.failed == d.failed, "failure");
        check(kMsg, v.msg == d.msg, "message '" + v.msg + "' / '" + d.msg + "'");
        check(kPos, v.pos == d.pos, "position " + std::to_string(v.pos) + " / " + std::to_string(d.pos));
        check(kPrints, v.prints == d.prints, "prints");
        check(kGrf0, v.grf0 == d.grf0, "GrfReg 0");
    }
}

TEST(Agreement, LongFractions) {
    const std::string nines = "0." + std::string(4933, '9');
    const std::string tiny = "0." + std::string(6000, '0') + "5";
    const std::string lead = "0." + std::string(300, '0') + std::string(60, '3');
    for (const std::string& prog : {nines, tiny, lead, "7 " + nines + "+1="}) {
        SCOPED_TRACE(prog.substr(0, 20));
        Outcome v = EngineRun().run(false, prog);
        Outcome d = EngineRun().run(true, prog);
        EXPECT_FALSE(d.failed) << d.msg;
        EXPECT_EQ(v.failed, d.failed);
        EXPECT_EQ(v.x, d.x);
        EXPECT_EQ(v.prints, d.prints);
    }
}

// The data read "U" into M memories: a value beyond 32 bits is a range
// error, as in the built-in interpreter, never a silent clamp.
TEST(Agreement, DataReadIntoMMemoriesChecksTheRange) {
    EngineRun d;
    Outcome o = d.run(true, "1U1M2 E :L1 5 3000000000");
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.msg, "U  範囲外   -2147483648 ≦ X ≦ 2147483647");
    EXPECT_EQ(o.pos, 24);  // the last digit of the value
    EXPECT_EQ(d.m->MemM[2], 0);
    EngineRun e;
    o = e.run(true, "1U1M2 E :L1 -2147483648 2147483647");
    EXPECT_FALSE(o.failed) << o.msg;
    EXPECT_EQ(e.m->MemM[1], INT32_MIN);
    EXPECT_EQ(e.m->MemM[2], INT32_MAX);
}

TEST(Agreement, XMemoriesAreSeparate) {
    EngineRun d;
    d.run(true, "5x1 X1");
    EXPECT_EQ(d.m->X(), 5);
    EXPECT_EQ(d.m->MemX[1], 0);  // the built-in X memories are untouched
    long double xe = 0;
    std::memcpy(&xe, reinterpret_cast<const uint8_t*>(d.m->MemXE) + 10, 10);
    EXPECT_EQ(xe, 5.0L);
    EngineRun v;
    v.run(false, "5x1 X1");
    EXPECT_EQ(v.m->MemX[1], 5);
}
