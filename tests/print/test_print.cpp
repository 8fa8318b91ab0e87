// Printing: the page layout, the pages of a text, the job states over a
// printer that records, and a real PDF read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/NumText.h"
#include "print/PageLayout.h"
#include "print/Print.h"
#include "support/TestRun.h"

using namespace miqor;

namespace {
PrintInput a4(double margin, double pt) {
    PrintInput in;
    in.PrUSp = in.PrDSp = in.PrLSp = in.PrRSp = margin;
    in.fontSize = pt;
    return in;
}
struct RecordingDevice : PrintDevice {
    std::vector<PrintDoc> docs;
    bool fail = false;
    std::string kind() const override { return "pdf"; }
    std::string name() const override { return "rec.pdf"; }
    bool output(const PrintDoc& d, std::u16string& err) override {
        if (fail) {
            err = u"no paper";
            return false;
        }
        docs.push_back(d);
        return true;
    }
};
}  // namespace

TEST(PrintLayout, SizesAndRefusals) {
    PrintLayout l = PprSzTr(a4(20, 10.5), u"abc", u"a.txt");
    ASSERT_TRUE(l.ok);
    EXPECT_NEAR(l.FntHght, 4.226, 0.001);
    EXPECT_NEAR(l.FntWdth, 2.057, 0.001);
    EXPECT_EQ(u8(l.LMssgPr).rfind("１ページ = ", 0), 0u);
    struct Row {
        int TPagS;
        const char16_t* PrEPg;
        double margin;
        const char* msg;
    } rows[] = {
        {0, u"E", 20, "1 以上"},
        {3, u"2", 20, "最後ページ＜最前ページ"},
        {1, u"E", 120, "余白設定"},
        {2, u"E", 20, "全ページ数＜最前ページ"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.msg);
        PrintInput in = a4(r.margin, 10.5);
        in.TPagS = r.TPagS;
        in.PrEPg = r.PrEPg;
        PrintLayout x = PprSzTr(in, u"abc", u"");
        EXPECT_FALSE(x.ok);
        EXPECT_EQ(u8(x.error), r.msg);
    }
    EXPECT_EQ(u8(PprSzTr(a4(20, 10.5), u"", u"").LMssgPr), "テキストに文字がない");
}

TEST(PrintLayout, PagesWrapNumberAndJoinColumns) {
    PrintInput in = a4(20, 10.5);
    PrintLayout l = PprSzTr(in, u"x", u"");
    l.LineChrN = 80;
    // 100 full-width characters wrap after 40.
    std::u16string wide(100, u'漢');
    PageBuilder pb(wide, l, in);
    auto page = pb.next(10);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].size(), 40u);
    EXPECT_TRUE(pb.done());
    // Every 5th line of a page carries the running number; the count of
    // positions restarts on each page while the numbers go on.
    in.PrLNo = 5;
    std::u16string t;
    for (int i = 0; i < 12; ++i) t += u"a\r";
    PageBuilder nb(t, l, in);
    auto p1 = nb.next(6), p2 = nb.next(6);
    EXPECT_EQ(u8(p1[4].substr(0, 7)), "5      ");
    EXPECT_EQ(u8(p1[0].substr(0, 7)), "       ");
    EXPECT_EQ(u8(p2[4].substr(0, 7)), "10     ");
    // Two columns: the right column starts LineChrN2Dv + 4 columns in.
    in.PrLNo = 0;
    in.PrnDv = 2;
    PageBuilder cb(u"L1\rL2\rR1\rR2\r", l, in);
    auto c = cb.next(2);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].size(), static_cast<size_t>(l.LineChrN2Dv + 4 + 2));
    EXPECT_EQ(u8(c[0].substr(c[0].size() - 2)), "R1");
}

TEST(PrintJob, StartTextEndHandsOverCancelDiscards) {
    test::TestRun t;
    Print p(*t.m);
    RecordingDevice dev;
    p.load();
    p.BPrntSt();  // no printer
    EXPECT_EQ(u8(p.LMssgPr), "プリンタ未登録 or 設定エラー　484");
    EXPECT_EQ(p.PrntPrvwSw, 0);
    p.device = &dev;
    std::u16string text;
    for (int i = 0; i < 130; ++i) text += u"line " + numText16(i) + u"\r\n";
    p.source = text;
    p.sourceName = u"/tmp/a.txt";
    p.BPrntSt();
    ASSERT_EQ(p.PrntPrvwSw, 1);
    p.BPrntTxt();
    EXPECT_EQ(u8(p.LMssgPr), "テキストデータを送信");
    p.BPrntEnd();
    ASSERT_EQ(dev.docs.size(), 1u);
    const PrintDoc& d = dev.docs[0];
    ASSERT_GE(d.pages.size(), 3u);
    // Every page has its header (page number) and no line below the footer's gap.
    const double footer = p.layout.PprSzY - 20 - p.layout.FntHght;
    for (size_t i = 0; i < d.pages.size(); ++i) {
        bool number = false;
        for (const PrintRun& r : d.pages[i].runs) {
            number |= r.text == numText16(static_cast<double>(i + 1)) && r.y == p.layout.PrStDY;
            if (r.y > p.layout.PrStDY && r.y < footer) EXPECT_LE(r.y + p.layout.pitch, footer - p.in.PrEDf + 1e-6);
        }
        // A full page holds PageLineN lines besides its header and footer.
        if (i == 0) EXPECT_EQ(d.pages[i].runs.size(), static_cast<size_t>(p.layout.PageLineN) + 4);
        EXPECT_TRUE(number) << "page " << i + 1;
    }
    EXPECT_EQ(u8(p.LMssgPr), "送信終了");
    // Cancel and a failing printer leave nothing.
    p.BPrntSt();
    p.BPrntTxt();
    p.BCncl();
    dev.fail = true;
    p.BPrntSt();
    p.BPrntTxt();
    p.BPrntEnd();
    EXPECT_EQ(dev.docs.size(), 1u);
    EXPECT_EQ(p.discarded, 2);
    EXPECT_EQ(p.PrntPrvwSw, 0);
}

TEST(PrintJob, PdfFromTheRunner) {
    const std::string dir = ::testing::TempDir() + "miqor-print-" + std::to_string(::getpid());
    const std::string prog = dir + ".q", pdf = dir + ".pdf", txt = dir + ".txt";
    {
        std::ofstream f(prog, std::ios::binary);
        for (int i = 1; i <= 120; ++i) f << "行 " << i << "\r\n";
    }
    std::remove(pdf.c_str());
    std::string cmd = std::string(MIQOR_RUN) + " --pdf " + pdf +
                      " --set PrPDf=2 --do \"menu FlPrntTrSt\" --do \"menu BPrntSt\"" +
                      " --do \"menu BPrntTxt\" --do \"menu BPrntEnd\" " + prog + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(std::system(("pdfinfo " + pdf + " > " + txt).c_str()), 0);
    std::ifstream in(txt);
    std::stringstream ss;
    ss << in.rdbuf();
    // Three pages, two to a turned sheet.
    EXPECT_NE(ss.str().find("Pages:           2"), std::string::npos) << ss.str();
    EXPECT_NE(ss.str().find("842 x 595"), std::string::npos) << ss.str();
    // Text compared after NFKC: the PDF may name a shared glyph by its radical.
    ASSERT_EQ(std::system(("pdftotext " + pdf +
                           " - | python3 -c 'import sys,unicodedata; "
                           "sys.stdout.write(unicodedata.normalize(\"NFKC\", sys.stdin.read()))' > " +
                           txt)
                              .c_str()),
              0);
    std::ifstream t2(txt);
    std::stringstream s2;
    s2 << t2.rdbuf();
    EXPECT_NE(s2.str().find("行 120"), std::string::npos);
    // A cancelled job writes nothing.
    std::remove(pdf.c_str());
    cmd = std::string(MIQOR_RUN) + " --pdf " + pdf +
          " --do \"menu FlPrntTrSt\" --do \"menu BPrntSt\" --do \"menu BPrntTxt\" --do \"menu BCncl\" " + prog +
          " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(std::ifstream(pdf).good());
}

// Words of a printed PDF where the layout puts them: the header's fields,
// the lines on their pitch, and two pages on a turned sheet, the second in
// the right half at the same place.
TEST(PrintJob, PdfWordsSitWhereTheLayoutPutsThem) {
    const std::string base = ::testing::TempDir() + "miqor-printwords-" + std::to_string(::getpid());
    const std::string prog = base + ".q", pdf = base + ".pdf", out = base + ".txt";
    {
        std::ofstream f(prog, std::ios::binary);
        for (int i = 1; i <= 120; ++i) f << "w" << i << "\r\n";
    }
    struct Word {
        double x = -1, y = -1;
        int page = -1;
    };
    auto words = [&](const std::string& extra) {
        std::remove(pdf.c_str());
        const std::string cmd =
            std::string(MIQOR_RUN) + " --pdf " + pdf + " " + extra +
            " --do 'menu FlPrntTrSt' --do 'menu BPrntSt' --do 'menu BPrntTxt' --do 'menu BPrntEnd' " + prog +
            " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(std::system(("pdftotext -bbox " + pdf + " " + out).c_str()), 0);
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    auto find = [](const std::string& bbox, const std::string& w) {
        Word r;
        const size_t at = bbox.find(">" + w + "</word>");
        if (at == std::string::npos) return r;
        const size_t start = bbox.rfind("<word", at);
        r.x = std::stod(bbox.substr(bbox.find("xMin=\"", start) + 6));
        r.y = std::stod(bbox.substr(bbox.find("yMin=\"", start) + 6));
        for (size_t p = bbox.find("<page"); p != std::string::npos && p < at; p = bbox.find("<page", p + 1)) ++r.page;
        return r;
    };
    const double mm = 72 / 25.4;
    std::string one = words("");
    const Word w1 = find(one, "w1"), w2 = find(one, "w2"), num = find(one, "1"), name = find(one, "PctrBx.BMP");
    EXPECT_NEAR(w1.x, 15 * mm, 0.5);             // lines start at the left margin
    EXPECT_NEAR(w2.y - w1.y, 4.2333 * mm, 0.1);  // one pitch apart
    EXPECT_NEAR(num.x, 15 * mm, 0.5);            // the page number on the left of the header
    // "[ PctrBx.BMP ]" (14 half-width columns, the name starting 2 of them in) centred on the paper
    EXPECT_NEAR(name.x - 2 * 6 + 14 * 6 / 2.0, 105 * mm, 2);
    EXPECT_EQ(find(one, "w53").page, 1);  // a page holds 52 lines
    // The pixels: nothing in the left margin, ink just right of it.
    ASSERT_EQ(std::system(("pdftoppm -r 50 -gray -f 1 -l 1 " + pdf + " > " + out).c_str()), 0);
    {
        std::ifstream in(out, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxv = 0;
        in >> magic >> w >> h >> maxv;
        in.get();
        std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h));
        in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
        ASSERT_EQ(magic, "P5");
        const int margin = static_cast<int>(15 / 25.4 * 50);  // 29 pixels
        int marginInk = 255, textInk = 255;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                if (x < margin - 1) marginInk = std::min(marginInk, v);
                else if (x < margin + 30) textInk = std::min(textInk, v);
            }
        EXPECT_EQ(marginInk, 255);
        EXPECT_LT(textInk, 160);
    }
    std::string two = words("--set PrPDf=2");
    const Word t1 = find(two, "w1"), t53 = find(two, "w53");
    const double f = 210.0 / 297.0;
    EXPECT_EQ(t53.page, 0);                          // pages 1 and 2 on the first sheet
    EXPECT_NEAR(t1.x, 15 * mm * f, 0.5);             // scaled into the left half
    EXPECT_NEAR(t53.x - t1.x, 297.0 / 2 * mm, 0.5);  // the second page in the right half
    EXPECT_NEAR(t53.y, t1.y, 0.1);
    std::remove(prog.c_str());
    std::remove(pdf.c_str());
    std::remove(out.c_str());
}

// The print window's steps are "menu NAME [ARG]" only, and only while the
// window is loaded; F1 there opens the manual's contents.
TEST(PrintJob, RunnerStepsTakeTheMenuForm) {
    const std::string base = ::testing::TempDir() + "miqor-printsteps-" + std::to_string(::getpid());
    const std::string prog = base + ".q", out = base + ".json";
    {
        std::ofstream f(prog, std::ios::binary);
        f << "1+2=\r\n";
    }
    struct Row {
        const char* steps;
        int status;
        const char* json;  // a part of the JSON, "" none
    } rows[] = {
        {"--do BPrntSt", 2, ""},
        {"--do 'menu BPrntSt'", 2, ""},
        {"--do 'menu FlPrntTrSt' --do BPrntSt", 2, ""},
        {"--do 'menu FlPrntTrSt' --do 'menu BPrntSt'", 0, "\"state\":1"},
        {"--do 'menu FlPrntTrSt' --do 'menu BPrntJobPrvw' --do 'menu TPagS' --do 'type 2'", 0, "\"TPagS\":\"2\""},
        {"--do 'menu FlPrntTrSt' --do 'key F1'", 0, "\"help\":{\"word\":\"\",\"anchor\":\"\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.steps);
        const std::string cmd = std::string(MIQOR_RUN) + " --json --pdf " + base + ".pdf " + r.steps + " " + prog +
                                " > " + out + " 2>/dev/null";
        const int rc = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(rc));
        EXPECT_EQ(WEXITSTATUS(rc), r.status);
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        if (*r.json) EXPECT_NE(ss.str().find(r.json), std::string::npos) << ss.str();
    }
    std::remove(prog.c_str());
    std::remove(out.c_str());
}

TEST(PrintJob, PicturesAndPreviewThroughTheRunner) {
    const std::string dir = ::testing::TempDir() + "miqor-printpic-" + std::to_string(::getpid());
    const std::string prog = dir + ".q", pdf = dir + ".pdf", out = dir + ".out";
    {
        std::ofstream f(prog, std::ios::binary);
        f << "a\r\nb\r\n";
    }
    auto slurp = [](const std::string& file) {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    std::remove(pdf.c_str());
    // The graph area on turned A4, below the header, then the text.
    std::string cmd = std::string(MIQOR_RUN) + " --pdf " + pdf +
                      " --do \"menu FlPrntTrSt\" --do \"menu LPctrDt\" --do \"menu LPSz1\" --do \"menu BPrntSt\" --do "
                      "\"menu BPrntPctr\" --do \"menu BPrntTxt\" --do \"menu BPrntEnd\" " +
                      prog + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(std::system(("pdfimages -list " + pdf + " > " + out).c_str()), 0);
    EXPECT_NE(slurp(out).find("800   400"), std::string::npos) << slurp(out);
    // Preview: No discards, Yes prints the page cut to the printing area.
    std::remove(pdf.c_str());
    cmd = std::string(MIQOR_RUN) + " --json --pdf " + pdf +
          " --do \"menu FlPrntTrSt\" --do \"menu BPrntPrvw\" --do \"menu BPrntTxt\" --do \"menu BPrntEnd\" --do \"menu "
          "BPrvwEnd\" " +
          prog + " > " + out + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(std::ifstream(pdf).good());
    EXPECT_NE(slurp(out).find("\"discarded\":1"), std::string::npos);
    cmd = std::string(MIQOR_RUN) + " --json --pdf " + pdf +
          " --do \"menu FlPrntTrSt\" --do \"menu BPrntPrvw\" --do \"menu BPrntTxt\" --do \"menu BPrntEnd\" --do \"menu "
          "BPrvwEnd Yes\" " +
          prog + " > " + out + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(std::system(("pdftotext -bbox " + pdf + " " + out).c_str()), 0);
    const std::string bbox = slurp(out);
    // "a" lies inside the printing area, 15 mm (42.5 pt) from the corner or more.
    const size_t w = bbox.find(">a</word>");
    ASSERT_NE(w, std::string::npos) << bbox;
    const size_t xm = bbox.rfind("xMin=\"", w);
    EXPECT_GE(std::stod(bbox.substr(xm + 6)), 42.0);
    std::remove(prog.c_str());
    std::remove(pdf.c_str());
    std::remove(out.c_str());
}
