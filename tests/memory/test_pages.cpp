// Page boundaries of the main text and the data text.
#include <gtest/gtest.h>

#include <random>

#include "memory/TextPages.h"

using namespace miqor;

namespace {
constexpr int32_t P = 1000;

// A text of n 'a' with CRs (and LFs) put at 1-based positions.
std::u16string textWith(size_t n, std::initializer_list<size_t> crs, bool lf = true) {
    std::u16string t(n, u'a');
    for (size_t p : crs) {
        t[p - 1] = u'\r';
        if (lf && p < n) t[p] = u'\n';
    }
    return t;
}
}  // namespace

TEST(Pages, WhenATextIsPaged) {
    struct Case {
        size_t len;
        int32_t page, pageN;
    } cases[] = {
        {0, -1, 1}, {1, 0, 1}, {P, 0, 1}, {P + 1, 1, 2}, {2 * P, 1, 2}, {2 * P + 1, 1, 3},
    };
    for (auto& c : cases) {
        PageCut pc = pageAt(std::u16string(c.len, u'x'), P, 1);
        EXPECT_EQ(pc.page, c.page) << c.len;
        EXPECT_EQ(pc.pageN, c.pageN) << c.len;
    }
}

TEST(Pages, PageOneEndsAfterTheLastLineEndInItsWindow) {
    struct Case {
        std::u16string text;
        size_t end;
        int32_t cut;
    } cases[] = {
        {textWith(3000, {}), P, 0},                     // no line end: cut at P
        {textWith(3000, {P - 200}), P - 199, 199},      // CR LF at the edge of the window
        {textWith(3000, {P - 201}), P, 0},              // just outside the window
        {textWith(3000, {P - 500, P - 10}), P - 9, 9},  // the last one counts
        {textWith(3000, {P}), P + 1, -1},               // between CR and LF: after the LF
        {textWith(3000, {P - 50}, false), P - 50, 50},  // a CR alone
    };
    for (auto& c : cases) {
        PageCut pc = pageAt(c.text, P, 1);
        EXPECT_EQ(pc.end, c.end);
        EXPECT_EQ(pc.cut, c.cut);
        EXPECT_EQ(pc.start, 0u);
    }
}

TEST(Pages, MiddleAndLastPages) {
    // Line ends at P-10 (page 1 ends there) and at 2P (nominal end of page 2,
    // its LF outside the window of page 2).
    std::u16string t = textWith(3500, {P - 10, 2 * P});
    PageCut p2 = pageAt(t, P, 2);
    EXPECT_EQ(p2.start, static_cast<size_t>(P - 10 + 1));  // after the CR LF
    EXPECT_EQ(p2.sft, 9);
    EXPECT_EQ(p2.end, static_cast<size_t>(2 * P + 1));  // the LF stays with its CR
    EXPECT_EQ(p2.cut, -1);
    PageCut p3 = pageAt(t, P, 3);
    EXPECT_EQ(p3.start, p2.end);
    PageCut p4 = pageAt(t, P, 9);  // clamped to the last page
    EXPECT_EQ(p4.page, 4);
    EXPECT_EQ(p4.end, t.size());
    EXPECT_EQ(p4.cut, 0);
}

TEST(Pages, JoinSplitRoundTripOnRandomTexts) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        size_t n = 1 + rng() % 9000;
        std::u16string t;
        while (t.size() < n) {
            unsigned r = rng() % 100;
            if (r < 6) t += u"\r\n";
            else if (r < 7) t += u'\r';
            else if (r < 9) t += u"\U0001F600";  // a surrogate pair
            else t += static_cast<char16_t>(u'a' + r % 26);
        }
        int32_t n_pages = pageCount(t.size(), P);
        std::u16string joined;
        size_t prevEnd = 0;
        for (int32_t c = 1; c <= n_pages; ++c) {
            PageCut pc = pageAt(t, P, c);
            ASSERT_EQ(pc.start, prevEnd) << "round " << round << " page " << c;
            ASSERT_LE(pc.start, pc.end);
            // front + page + rear is the text, and no page splits CR LF or a pair
            joined += t.substr(pc.start, pc.end - pc.start);
            if (pc.end > 0 && pc.end < t.size()) {
                EXPECT_FALSE(t[pc.end - 1] == u'\r' && t[pc.end] == u'\n');
                EXPECT_FALSE(t[pc.end] >= 0xDC00 && t[pc.end] <= 0xDFFF);
            }
            // the first character of the page maps back to this page
            if (pc.end > pc.start) { EXPECT_EQ(pageOfPos(t, P, pc.start + 1), t.size() > size_t(P) ? c : 0); }
            prevEnd = pc.end;
        }
        EXPECT_EQ(joined, t);
    }
}

TEST(Pages, DataBoxKeepsItsFirstPage) {
    struct Case {
        std::u16string text;
        size_t box;
    } cases[] = {
        {textWith(P, {}), P},
        {textWith(P + 1, {}), P},
        {textWith(3000, {P - 150}), P - 151},  // up to the CR, which starts the tail
        {textWith(3000, {P - 201}), P},
    };
    for (auto& c : cases) EXPECT_EQ(dataBoxLen(c.text, P), c.box);
}
