// Interpreter core of the native engine: literals, arithmetic, memories,
// control flow, entry modes, return codes, errors and range notes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Host.h"

using namespace qortest;

namespace {

// One program with the extended X and the IntX it must leave at its region end.
struct ValueCase {
    const char* prog;
    LD x;
    int32_t intX;
};

class CoreValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CoreValues, RunsToTheEndWithXAndIntX) {
    const ValueCase& c = GetParam();
    Host h;
    // Any code other than region end fails here and prints the engine's error code.
    ASSERT_EQ(h.run(c.prog), qor::kRetRegionEnd) << "error " << h.err();
    EXPECT_EQ(h.X(), c.x) << c.prog;
    EXPECT_EQ(h.intX(), c.intX) << c.prog;
}

// IntX of a bare literal drops the fraction: 3.75 gives 3 and -3.75 gives -3. After "=" it rounds,
// with 7/2 giving 4 and 2.5 giving 2, so halves go to the even neighbour. "2+3" leaves X at 3
// because without "=" the addition stays pending.
INSTANTIATE_TEST_SUITE_P(
    Core, CoreValues,
    ::testing::Values(
        // literals, extended and rounded into IntX
        ValueCase{"3.75", 3.75L, 3}, ValueCase{"-3.75", -3.75L, -3}, ValueCase{"0.1", 0.1L, 0},
        ValueCase{"12345678901234567890", 12345678901234567890.0L, 0}, ValueCase{"1.5E3", 1500, 1500},
        ValueCase{"5E-1", 0.5L, 0}, ValueCase{"25E+1", 250, 250}, ValueCase{"2147483648", 2147483648.0L, 0},
        ValueCase{"-2147483648", -2147483648.0L, -2147483647 - 1}, ValueCase{"hFF", 255, 255}, ValueCase{"h1E", 30, 30},
        ValueCase{"hFFFFFFFF", 4294967295.0L, 0}, ValueCase{"b1111", 15, 15}, ValueCase{"7b", 0, 0},
        ValueCase{"4.5.25", 4.75L, 4},
        // operators and precedence
        ValueCase{"5-3=", -3, -3}, ValueCase{"2*(3+4)=", 14, 14}, ValueCase{"1+2*3+4=", 11, 11},
        ValueCase{"10- 2*3=", 4, 4}, ValueCase{"10-2*3=", -6, -6}, ValueCase{"2*3*4=", 24, 24}, ValueCase{"2+3", 3, 3},
        ValueCase{"7/2=", 3.5L, 4}, ValueCase{"5/2=", 2.5L, 2}, ValueCase{"2.5=", 2.5L, 2},
        ValueCase{"1/3=", 1.0L / 3, 0}, ValueCase{"2*[3- 1)=", 4, 4}, ValueCase{"0/6=", 0, 0},
        ValueCase{"1E4000", 1e4000L, 1}, ValueCase{"25E-4000", 25e-4000L, 0},
        // memories
        ValueCase{"5n3 N3", 5, 5}, ValueCase{"7m0 2m1 M1", 2, 2}, ValueCase{"3.7m0 M0", 3, 3},
        ValueCase{"3.7=m0 M0", 4, 4}, ValueCase{"12m4 5n12 NM4", 5, 5}, ValueCase{"5n3 9nC3 N3", 9, 9},
        ValueCase{"1 3/=x7 0 X7", 1.0L / 3, 0}, ValueCase{"2x1 3xi1 X1", 5, 3}, ValueCase{"4n2 nI2 nI2 N2", 6, 4},
        ValueCase{"9m3 mD3 M3", 8, 8}, ValueCase{"6m2 MI2 M2", 7, 7}, ValueCase{"5m1 9 mC1 M1", 9, 9},
        ValueCase{"N5.5", 0.5L, 0},
        // graph registers
        ValueCase{"3gx 4gy 5gz gY", 4, 5}, ValueCase{"3~gLx gLX", 3, 3}, ValueCase{"2gRz gRZ", 2, 2},
        // control flow
        ValueCase{"C100 7 G9 :L100 5 R :L9", 7, 7}, ValueCase{"G2 :L1 5 G9 :L2 G1 :L9", 5, 5},
        ValueCase{"0 Z=_ 5 _ 9", 9, 9}, ValueCase{"1 Z=_ 5 _ 9", 9, 9}, ValueCase{"0Z<10123456789 7", 7, 7},
        ValueCase{"0Z<=1 7", 7, 7}, ValueCase{"5n1 5 zN1=_ 7 _", 7, 7}, ValueCase{"1~ zM0>_ 8 _", 8, 8},
        ValueCase{"0m9 10 :L1 LN5I_ MI9 10 G1 _ M9", 10, 10}, ValueCase{"; comment\r\n4 ;x\r 5\r\n6", 6, 6},
        ValueCase{":X :L9 5_", 5, 5}));

TEST(Core, LoopCompareSeesOnlyTheDoubleDifference) {
    Host h;
    // X - N1 below 2^-1022 counts as equal: the loop ends at once.
    h.MemN[1] = 1.0;
    // run reloads the text but leaves the memories, so N1 = 1 set above reaches the program.
    ASSERT_EQ(h.run("1 LN1I_ 5 _ 7"), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 7);
    EXPECT_EQ(h.MemN[1], 1.0);
    // Not equal: the counter moves by M0 and the body runs.
    h.MemM[0] = 5;
    ASSERT_EQ(h.run("3 LM1*_ 5"), qor::kRetRegionEnd);
    EXPECT_EQ(h.MemM[1], 5);
    EXPECT_EQ(h.X(), 5);
    // 1 + 1E-18 equals an N memory of 1 (X is rounded to a double first) but
    // not an X memory of 1.
    ASSERT_EQ(h.run("1n1 1+ 1E-18= LN1I_ 5 _ 7"), qor::kRetRegionEnd);
    EXPECT_EQ(h.MemN[1], 1.0);
    ASSERT_EQ(h.run("1x1 1+ 1E-18= LX1I_ 5 _ 7"), qor::kRetRegionEnd);
    // The X memory is compared in extended precision, so the loop does not end at once and X1
    // moves on to 2.
    EXPECT_EQ(h.memX(1), 2);
}

TEST(Core, CallsNestHundredDeepAndReturn) {
    Host h;
    // M1 counts the entries into routine 1 and reaches 100. CallStck[0] is back at 0 once every
    // call has returned.
    ASSERT_EQ(h.run("0m1 100 C1 E :L1 MI1 zM1=1R_________ C1 R"), qor::kRetEnd);
    EXPECT_EQ(h.MemM[1], 100);
    EXPECT_EQ(h.CallStck[0], 0);
    Host g;
    // Endless self-calls stop with error 9, leaving 400 in CallStck[0].
    ASSERT_EQ(g.run(":L1 C1"), qor::kRetError);
    EXPECT_EQ(g.err(), 9);
    EXPECT_EQ(g.CallStck[0], 400);
}

// Hand-back and service codes with the cells the program side reads.
struct CodeCase {
    const char* prog;
    int code;
    int32_t pos;  // StsReg 152
    int32_t cmd;  // StsReg 170, or 0 when not checked
    int32_t letter;
};

class CoreCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CoreCodes, ReturnWithCodeAndPosition) {
    const CodeCase& c = GetParam();
    Host h;
    // Only load, no serve: the test looks at the first call's code alone.
    h.load(c.prog);
    EXPECT_EQ(h.call(qor::kModeStartTop), c.code) << c.prog;
    EXPECT_EQ(h.pos(), c.pos) << c.prog;
    if (c.cmd) {
        EXPECT_EQ(h.StsReg[qor::kStsCmd], c.cmd) << c.prog;
        EXPECT_EQ(h.StsReg[qor::kStsLetter], c.letter) << c.prog;
    }
}

// "1 J" hands back code 9 at position 2 with 'J' as the command. "1,2" halts with 501 at the
// comma, position 1. An empty text ends with 99 at position -1.
INSTANTIATE_TEST_SUITE_P(
    Core, CoreCodes,
    ::testing::Values(CodeCase{"1 J", 9, 2, 'J', 0}, CodeCase{"j", 9, 0, 'j', 0}, CodeCase{"T", 9, 0, 'T', 0},
                      CodeCase{"#", 9, 0, '#', 0}, CodeCase{"%", 9, 0, '%', 0}, CodeCase{"&", 9, 0, '&', 0},
                      CodeCase{"@S", 9, 1, '@', 'S'}, CodeCase{" PJ", 9, 2, 'P', 'J'}, CodeCase{"Vx", 9, 0, 'V', 0},
                      CodeCase{"$T", 70, 1, '$', 'T'}, CodeCase{"`", 6, 0, 0, 0}, CodeCase{"'", 7, 0, 0, 0},
                      CodeCase{"\"", 8, 0, 0, 0}, CodeCase{"1,2", 501, 1, 0, 0}, CodeCase{"12E", 91, 2, 0, 0},
                      CodeCase{"5 \r\n ", 99, 4, 0, 0}, CodeCase{"0Z<1 5", 99, 5, 0, 0}, CodeCase{"", 99, -1, 0, 0},
                      CodeCase{"gP", 1, 1, 0, 0}, CodeCase{"gp", 2, 1, 0, 0}, CodeCase{"gJ", 3, 1, 0, 0},
                      CodeCase{"gC", 4, 1, 0, 0}, CodeCase{"gLc", 11, 2, 0, 0}, CodeCase{"gLC", 12, 2, 0, 0},
                      CodeCase{"gS1", 15, 1, 0, 0}, CodeCase{"gSL", 16, 2, 0, 0}, CodeCase{"gs", 17, 1, 0, 0},
                      CodeCase{"gsL", 18, 2, 0, 0}, CodeCase{"gE", 19, 1, 0, 0}));

TEST(Core, VersionReportForAtD) {
    Host h;
    h.load("@D");
    // "@D" is handed back, and before returning the engine fills two StsReg cells with its version
    // numbers.
    ASSERT_EQ(h.call(qor::kModeStartTop), qor::kRetHandBack);
    EXPECT_EQ(h.StsReg[qor::kStsVer1], 14022);
    EXPECT_EQ(h.StsReg[qor::kStsVer2], 4242);
}

TEST(Core, FullStartWritesConstants) {
    Host h;
    // Values left from an earlier run are placed in the cells first. The start must then reset
    // CallStck[0] to 0 and take the double X of 0.001 as its extended X.
    h.OpReg[qor::kOpX] = 0.001;
    h.CallStck[0] = 12;
    h.load("");
    ASSERT_EQ(h.call(qor::kModeStartTop), qor::kRetRegionEnd);
    EXPECT_EQ(h.StsReg[17], -1);
    EXPECT_EQ(h.StsReg[19], 11356);
    EXPECT_EQ(h.StsReg[27], 268435456);
    EXPECT_EQ(h.StsReg[30], 0x37F);
    EXPECT_EQ(h.StsReg[36], 15361);
    EXPECT_EQ(h.StsReg[59], 1000000000);
    EXPECT_EQ(h.StsReg[73], 20050);
    EXPECT_EQ(h.ChrReg[0], -1);
    EXPECT_EQ(h.CallStck[0], 0);
    EXPECT_EQ(h.X(), static_cast<LD>(0.001));
}

TEST(Core, StepPeriodReturnsAndCountsSteps) {
    Host h;
    // With a period of 2, five literals give two period returns (code 10) before the region end
    // (99). The step count is split over OpReg and IntReg, and the two parts sum to 5.
    h.IntReg[qor::kIntPeriod] = 2;
    ASSERT_EQ(h.run("1 2 3 4 5"), qor::kRetRegionEnd);
    EXPECT_EQ(h.codes, (std::vector<int>{10, 10, 99}));
    EXPECT_EQ(h.OpReg[qor::kOpStepsHi] + h.IntReg[qor::kIntSteps], 5);
    EXPECT_EQ(h.X(), 5);
    // "." and "E" of a literal are no steps of their own.
    Host g;
    ASSERT_EQ(g.run("1.5E2"), qor::kRetRegionEnd);
    EXPECT_EQ(g.OpReg[qor::kOpStepsHi] + g.IntReg[qor::kIntSteps], 1);
    EXPECT_EQ(g.X(), 150);
}

TEST(Core, EndlessLoopReturnsEveryPeriodAndStopsOnRequest) {
    Host h;
    // The start and the five keep calls each run 1000 steps before returning, so 6 × 1000 = 6000.
    h.IntReg[qor::kIntPeriod] = 1000;
    h.load(":L1 G1");
    int code = h.call(qor::kModeStartTop);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(code, qor::kRetPeriod);
        code = h.call(qor::kModeKeep);
    }
    EXPECT_EQ(h.OpReg[qor::kOpStepsHi], 6000);
    // A stop request of 9 in the stop cell makes the next call return the stopped code instead of
    // running on.
    h.StsReg[qor::kStsStop] = 9;
    EXPECT_EQ(h.call(qor::kModeKeep), qor::kRetStopped);
}

TEST(Core, ArithmeticSurvivesStepPeriodReturns) {
    Host h;
    // A period of 1 returns after every step, so the open bracket and pending operators must
    // survive each return. 2*(7.5) = 15 is pushed into Y before 1.25 is subtracted, leaving 13.75.
    h.IntReg[qor::kIntPeriod] = 1;
    ASSERT_EQ(h.run("2*(3+4.5)- 1.25="), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 13.75L);
    EXPECT_EQ(h.Y(), 15);
    Host g;  // the fraction of a negative literal after a period return
    g.IntReg[qor::kIntPeriod] = 1;
    ASSERT_EQ(g.run("-3.25"), qor::kRetRegionEnd);
    EXPECT_EQ(g.X(), -3.25L);
}

TEST(Core, EntryModes) {
    // One Host serves every mode. Each load replaces the program bytes, while X, Y and the cells
    // carry over.
    Host h;
    // 11: starts after StsReg 152 with reset arithmetic.
    h.load("5+3=");
    // Mode 11 goes on after position 1, the "+", so only "3=" runs and X is 3.
    h.StsReg[qor::kStsPos] = 1;
    ASSERT_EQ(h.serve(h.call(qor::kModeStartAt)), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 3);
    // 2: the value the program gave X, the engine's X pushed into Y.
    h.load("J 1+ J =");
    h.StsReg[qor::kStsPos] = 0;
    ASSERT_EQ(h.call(qor::kModeStartTop), qor::kRetHandBack);
    h.OpReg[qor::kOpX] = 41;
    ASSERT_EQ(h.call(qor::kModeNewX), qor::kRetHandBack);
    EXPECT_EQ(h.Y(), 41);
    h.OpReg[qor::kOpX] = 2;
    // The 2 given at the second hand-back completes "1+ … =", so X is 1 + 2 = 3.
    ASSERT_EQ(h.call(qor::kModeNewX), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 3);
    // 1: pending operators dropped.
    h.load("2+@S 3=");
    h.StsReg[qor::kStsPos] = 0;
    ASSERT_EQ(h.call(qor::kModeStartTop), qor::kRetHandBack);
    ASSERT_EQ(h.call(qor::kModeClearOps), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 3);
    // 0 keeps the operator pending across a hand-back.
    h.load("2+@S 3=");
    ASSERT_EQ(h.call(qor::kModeStartTop), qor::kRetHandBack);
    ASSERT_EQ(h.call(qor::kModeKeep), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 5);
    // 9 (halt release) rebuilds the label table and goes on after 152.
    h.load("1,G3 :L3 8");
    ASSERT_EQ(h.call(qor::kModeStartTop), qor::kRetHalt);
    // The label entry is wiped on purpose: halt release must rebuild the table for G3 to reach :L3
    // and leave 8.
    h.LblTbl[3] = 0;
    ASSERT_EQ(h.call(qor::kModeHaltRelease), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 8);
}

// The test plays the program side of a graph block. With ":L1 7gS 2 3gE 9", gS returns at pos 5,
// so grfSt is 6 and gE is at 11. The segment is "S 2 3gE", and its region end is 11 + 1 - 6 = 6,
// the 'E'. Afterwards the main text is restored, and mode GrfEnd goes on from position 12 to run "
// 9".
TEST(Core, GraphSegmentRunsWithItsOwnLabels) {
    Host h;
    const std::string prog = ":L1 7gS 2 3gE 9";
    h.load(prog);
    ASSERT_EQ(h.call(qor::kModeStartTop), qor::kRetSeg2D);
    const int32_t grfSt = h.pos() + 1;  // position of "S"
    const size_t g = prog.find("gE");
    std::vector<uint8_t> main = h.Pg;
    std::string seg = prog.substr(grfSt, g + 2 - grfSt);
    h.load(seg);
    h.StsReg[qor::kStsRgnEnd] = static_cast<int32_t>(g) + 1 - grfSt;
    ASSERT_EQ(h.call(qor::kModeGrfStart), qor::kRetSegEnd);
    EXPECT_EQ(h.X(), 3);
    h.Pg = main;
    h.StsReg[qor::kStsRgnEnd] = static_cast<int32_t>(prog.size()) - 1;
    h.StsReg[qor::kStsPos] = static_cast<int32_t>(g) + 1;
    ASSERT_EQ(h.call(qor::kModeGrfEnd), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 9);
    // After the segment, label 1 of the main text is in the table again.
    EXPECT_EQ(h.LblTbl[1], 2);
    // Inside a segment a label outside it is missing.
    h.load(" G1 gE");
    // In segment mode the table holds only the segment's labels, so G1 fails with error 7, a
    // missing label.
    ASSERT_EQ(h.call(qor::kModeGrfStart), qor::kRetError);
    EXPECT_EQ(h.err(), 7);
}

TEST(Core, ProgramWriteAndDataRead) {
    Host h;
    // "5u;77" writes the two characters after ";" over the "00" behind ":L5_", so the bytes become
    // "…:L5_77E" and X is 77.
    ASSERT_EQ(h.run("5u;77\r\n:L5_00E"), qor::kRetEnd);
    EXPECT_EQ(h.X(), 77);
    EXPECT_EQ(std::string(h.Pg.begin(), h.Pg.begin() + 14), "5u;77\r\n:L5_77E");

    // "1U 3M5" reads the data after :L1 into M3 to M5: 10, then -20 and 30 from the next line. The
    // ";x 99" part is skipped to the line end.
    ASSERT_EQ(h.run("1U 3M5 E:L1 10;x 99\r\n-20 .30"), qor::kRetEnd);
    EXPECT_EQ(h.MemM[3], 10);
    EXPECT_EQ(h.MemM[4], -20);
    EXPECT_EQ(h.MemM[5], 30);
    h.MemN[7] = 2;
    h.MemN[8] = 3.4;
    // Here the X memory numbers come from N7 and N8, which are set before the run.
    ASSERT_EQ(h.run("1U 7x8 E:L1 1.5 2.5"), qor::kRetEnd);
    EXPECT_EQ(h.memX(2), 1);
    EXPECT_EQ(h.memX(3), 5);
}

// The engine keeps the decoded program between calls: it must follow every
// change of the program bytes, between calls and by "u;" within one.
TEST(Core, DecodedProgramFollowsTheBytes) {
    Host h;
    // The same buffer with other bytes, and a step period that returns in
    // the middle of a loop whose body changes between two calls.
    ASSERT_EQ(h.run("0m1 :L1 50 LM1I_ 7n2 G1 _ N2"), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 7);
    ASSERT_EQ(h.run("0m1 :L1 50 LM1I_ 8n2 G1 _ N2"), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 8);
    h.load("0m1 :L1 50 LM1I_ 6n2 G1 _ N2");
    h.IntReg[qor::kIntPeriod] = 20;
    ASSERT_EQ(h.call(qor::kModeStartTop), qor::kRetPeriod);
    // Index 17 is the '6' of "6n2". Changing it to '5' in the middle of the loop must show in the
    // remaining passes, giving X = 5 with all 50 passes done.
    h.Pg[17] = '5';
    int code;
    while ((code = h.call(qor::kModeKeep)) == qor::kRetPeriod) {}
    ASSERT_EQ(code, qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 5);
    EXPECT_EQ(h.MemM[1], 50);
    // A routine that ran once is rewritten by "u;" and runs again.
    ASSERT_EQ(h.run("C1 n1 1u;7\r\nC1 E\r\n:L1_3 R"), qor::kRetEnd);
    EXPECT_EQ(h.MemN[1], 3);
    EXPECT_EQ(h.X(), 7);
}

// A long program keeps a small decoded form: past its size the form starts
// afresh, also in the middle of a loop body and at a jump back.
TEST(Core, LongProgramsRestartTheDecodedForm) {
    std::string body;
    while (body.size() < 600000) body += "1 ni2 mI3 ";
    Host h;
    ASSERT_EQ(h.run("0n2 0m3 0m9 :L1 3 LM9I_ " + body + "G1 _ N2"), qor::kRetRegionEnd);
    const int32_t per = static_cast<int32_t>(body.size() / 10);
    EXPECT_EQ(h.X(), 3.0L * per);
    EXPECT_EQ(h.MemM[3], 3 * per);
    EXPECT_EQ(h.MemM[9], 3);
}

TEST(Core, RangeNotesOnReturn) {
    Host h;
    // 123 in OpReg X shows whether a return overwrites the double cell.
    h.OpReg[qor::kOpX] = 123;
    // 1e400 is beyond the double range: the cell keeps 123 and the range note is 9. Below the
    // range, with 400~A, the cell gets 0 and the note is 8.
    ASSERT_EQ(h.run("400A"), qor::kRetRegionEnd);
    EXPECT_EQ(h.OpReg[qor::kOpX], 123);
    EXPECT_EQ(h.ChrReg[qor::kChrRangeNote], 9);
    EXPECT_EQ(h.X(), 1e400L);
    ASSERT_EQ(h.run("400~A"), qor::kRetRegionEnd);
    EXPECT_EQ(h.OpReg[qor::kOpX], 0);
    EXPECT_EQ(h.ChrReg[qor::kChrRangeNote], 8);
    // A NaN also gives note 9 and leaves the cell at the 0 from the previous return. A value that
    // fits, 1.5, is copied and clears the note.
    ASSERT_EQ(h.run("5 2as"), qor::kRetRegionEnd);
    EXPECT_TRUE(std::isnan(h.X()));
    EXPECT_EQ(h.OpReg[qor::kOpX], 0);  // the value of the previous return
    EXPECT_EQ(h.OpReg[qor::kOpY], 5);
    EXPECT_EQ(h.ChrReg[qor::kChrRangeNote], 9);
    ASSERT_EQ(h.run("1.5"), qor::kRetRegionEnd);
    EXPECT_EQ(h.OpReg[qor::kOpX], 1.5);
    EXPECT_EQ(h.ChrReg[qor::kChrRangeNote], 0);
}

// The error code, the position, and the characters expected in ChrReg 3 to 7. A c3 of -1 skips the
// character checks.
struct ErrCase {
    const char* prog;
    int code;
    int32_t pos;
    int32_t c3, c4, c5, c6, c7;
};

class CoreErrors : public ::testing::TestWithParam<ErrCase> {};

TEST_P(CoreErrors, ReportCodeCharactersAndPosition) {
    const ErrCase& c = GetParam();
    Host h;
    ASSERT_EQ(h.run(c.prog), qor::kRetError) << c.prog;
    EXPECT_EQ(h.err(), c.code) << c.prog;
    // For codes 7 and 8 (missing jump label, missing return target) the position is read from
    // ChrReg 2 instead of the error position cell.
    const int32_t p = (c.code == 7 || c.code == 8) ? h.ChrReg[2] : h.errPos();
    EXPECT_EQ(p, c.pos) << c.prog;
    if (c.c3 >= 0) {
        EXPECT_EQ(h.ChrReg[3], c.c3) << c.prog;
        EXPECT_EQ(h.ChrReg[4], c.c4) << c.prog;
        EXPECT_EQ(h.ChrReg[5], c.c5) << c.prog;
        EXPECT_EQ(h.ChrReg[6], c.c6) << c.prog;
        EXPECT_EQ(h.ChrReg[7], c.c7) << c.prog;
    }
}

// "6/0=" is error 0 at position 4, the "=". ")" without an opening bracket is 22. "G10001" is 74
// at position 6, the last digit of the number.
INSTANTIATE_TEST_SUITE_P(
    Core, CoreErrors,
    ::testing::Values(ErrCase{"6/0=", 0, 4, '=', 0, 0, 0, 0}, ErrCase{"0d", 0, 2, 'd', 0, 0, 0, 0},
                      ErrCase{"gQ", 1, 2, 'g', 'Q', 'Q', 0, 0}, ErrCase{"gRq", 2, 3, 'g', 'q', 'R', 0, 0},
                      ErrCase{"Y", 1000, 1, 'Y', 0, 0, 0, 0}, ErrCase{"1\t", 1000, 2, '\t', 0, 0, 0, 0},
                      ErrCase{"G5", 7, 2, 'G', 0, 0, 0, 0}, ErrCase{" C12 :L1", 7, 4, 'C', 0, 0, 0, 0},
                      ErrCase{"1 R", 8, 3, 'R', 0, 0, 0, 0}, ErrCase{"G10001", 74, 6, -1, 0, 0, 0, 0},
                      ErrCase{"C10001", 75, 6, -1, 0, 0, 0, 0}, ErrCase{"M20051", 71, 6, -1, 0, 0, 0, 0},
                      ErrCase{"N2051", 72, 5, -1, 0, 0, 0, 0}, ErrCase{"X1051", 73, 5, -1, 0, 0, 0, 0},
                      ErrCase{"5n0 NN0 NN9999", 72, 14, -1, 0, 0, 0, 0}, ErrCase{"NQ", 1, 2, 'N', 'Q', 'Q', 0, 0},
                      ErrCase{"NN ", 2, 3, 'N', ' ', 'N', 0, 0}, ErrCase{"NiXa", 3, 4, 'N', 'a', 'i', 'X', 0},
                      ErrCase{")", 22, 1, ')', 0, 0, 0, 0}, ErrCase{"LQ5I_", 2, 2, 'L', 'Q', 'Q', 0, 0},
                      ErrCase{"LN5Q_", 4, 4, 'L', 'Q', 'N', '5', 'Q'}, ErrCase{"LN5Ix", 4, 5, 'L', 'x', 'N', '5', 'I'},
                      ErrCase{"0LN5I_", 19, 6, 'L', '_', 'N', '5', 'I'}, ErrCase{"1 Z=_ 5", 19, 5, 'Z', '_', '=', 0, 0},
                      ErrCase{"Z=0", 1, 3, 'Z', '0', '=', 0, 0}, ErrCase{"Zx", 1, 2, 'Z', 'x', 'x', 0, 0},
                      ErrCase{"zN1!_", 3, 4, 'z', '!', 'N', '1', 0}, ErrCase{"zN1=x", 4, 5, 'z', 'x', 'N', '1', '='},
                      ErrCase{":L1 :L", 70, 7, -1, 0, 0, 0, 0}, ErrCase{":L10001", 70, 7, -1, 0, 0, 0, 0},
                      ErrCase{":: :Lx", 1, 6, ':', 'x', 'L', 0, 0}, ErrCase{"E+x", 1, 3, 'E', 'x', '+', 0, 0},
                      ErrCase{"1E4933", 100, 6, -1, 0, 0, 0, 0}, ErrCase{"ux", 1, 2, 'u', 'x', 0, 0, 0},
                      ErrCase{"10001u;", 70, 7, -1, 0, 0, 0, 0}, ErrCase{"3u;ab\r\n", 13, 3, -1, 0, 0, 0, 0},
                      ErrCase{"1u;abcdef\r\n:L1_x", 14, 5, -1, 0, 0, 0, 0}, ErrCase{"2U 1M1", 16, 2, -1, 0, 0, 0, 0},
                      ErrCase{"1U 1Q1 :L1", 17, 5, 'U', 'Q', 0, 0, 0}, ErrCase{"1U 1M3 :L1 5 6", 18, 6, -1, 0, 0, 0, 0},
                      ErrCase{"1U 1M20051 :L1 5", 71, 10, -1, 0, 0, 0, 0}));

TEST(Core, FiftyBracketsAcceptedFiftyFirstRefused) {
    Host h;
    // 50 nested brackets still run to the end. The 51st "(" fails with error 21 at position 51,
    // where that bracket stands.
    ASSERT_EQ(h.run(std::string(50, '(') + "7" + std::string(50, ')')), qor::kRetRegionEnd);
    EXPECT_EQ(h.X(), 7);
    ASSERT_EQ(h.run(std::string(51, '(')), qor::kRetError);
    EXPECT_EQ(h.err(), 21);
    EXPECT_EQ(h.errPos(), 51);
}

}  // namespace
