// miqor-run: runs a program text headless and prints what the graph area
// printed, or the final machine state as JSON.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "EditSteps.h"
#include "PictureSteps.h"
#include "runner/RunnerEngine.h"
#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/PlainSurface.h"
#include "files/Files.h"
#include "files/HeadlessDesktop.h"
#include "help/Help.h"
#include "media/Media.h"
#include "memory/Codec.h"
#include "memory/WordAt.h"
#include "pictures/Pictures.h"
#include "pictures/PicturePrint.h"
#include "print/Print.h"
#include "memory/FileIO.h"

#ifdef MIQOR_HAVE_QT
#include <chrono>

#include "DbPlugin.h"
#include "database/RepeatShow.h"
#include "PngPlugin.h"
#include "SerialPlugin.h"
#include "comm/Comm.h"
#include "comm/Neighbours.h"
#endif

using namespace miqor;

namespace {

#ifdef MIQOR_HAVE_QT
// The files that database cells name, shown headless: texts open into the
// main text box, sounds go to the media subsystem, the media program is
// recorded as a launch and ends at once; time is simulated.
class RunnerShow : public db::ShowPort {
public:
    RunnerShow(Files& f, Media& md) : files_(f), media_(md) {}
    // Set by main; openText calls it only when a run is asked for and it is set.
    std::function<void()> runNative;
    bool openText(const std::u16string& path, bool run, std::u16string& err) override {
        if (!files_.TxtFOpnTr(path)) {
            err = u"ファイルが見つからない";
            return false;
        }
        if (run && runNative) runNative();
        return true;
    }
    bool showPicture(const std::u16string& path, std::u16string& err) override {
        // Only readability is checked here; openPicture (given u'p') is preferred, showPicture is
        // the fallback, and with neither set the call still succeeds.
        if (::access(u8(path).c_str(), R_OK) != 0) {
            err = u"ファイルが見つからない";
            return false;
        }
        if (files_.openPicture) files_.openPicture(path, u'p');
        else if (files_.showPicture) files_.showPicture(path);
        return true;
    }
    // The second parameter is ignored; choose picks the file and fails when it is not found.
    bool playSound(const std::u16string& path, bool, std::u16string& err) override {
        if (!media_.choose(path)) {
            err = u"ファイルが見つからない";
            return false;
        }
        media_.MCIPlay();
        return true;
    }
    void stopSound(const std::u16string&) override { media_.MCIStp(); }
    // Nothing is started: the command line is recorded in files_.launches and the next id is
    // returned, 1 first, then 2; running reports every id as ended, so the player seems to end at
    // once.
    long startPlayer(const std::vector<std::u16string>& argv, std::u16string&) override {
        files_.launches.push_back(argv);
        return ++pid_;
    }
    bool getBinary(int n, std::string& bytes, std::u16string& name) override {
        Files* f = &files_;
        // Only slots 0 to 3 that have been set; otherwise false, with bytes and name left
        // untouched.
        if (!f || n < 0 || n > 3 || !f->bin[static_cast<size_t>(n)].set) return false;
        bytes = f->bin[static_cast<size_t>(n)].data;
        name = f->bin[static_cast<size_t>(n)].name;
        return true;
    }
    void setBinary(int n, const std::string& bytes, const std::u16string& name) override {
        Files* f = &files_;
        if (!f || n < 0 || n > 3) return;
        BinarySlot& b = f->bin[static_cast<size_t>(n)];
        b.data = bytes;
        // size mirrors the byte count as a double, as the slot keeps it.
        b.size = static_cast<double>(bytes.size());
        b.set = true;
        b.name = name;
    }
    void showBinary(int n, bool external) override {
        if (Files* f = &files_) f->BnryMmryShw(n, external);
    }
    bool running(long) override { return false; }
    // A simulated clock starting at 0: sleepMs advances it instead of waiting, so sleepMs(500)
    // then nowMs() gives 500.
    double nowMs() override { return now_; }
    void sleepMs(int ms) override { now_ += ms; }

private:
    Files& files_;
    Media& media_;
    double now_ = 0;
    long pid_ = 0;
};
#endif

void usage() {
    // Every usage error prints this to standard error and exits 2; only -h and --help exit 0 after
    // it.
    std::fprintf(stderr,
                 "usage: miqor-run [options] FILE\n"
                 "  FILE            program text file, \"-\" = standard input: UTF-8 or CP932\n"
                 "                  (a byte-order mark is dropped), a regular file of at most\n"
                 "                  128 MiB\n"
                 "  --engine vb|dll run with the built-in interpreter (vb, default) or the native engine\n"
                 "  --json          print the final state as one JSON object\n"
                 "  --png FILE      save the graph area as a PNG file at the end\n"
                 "  --ini FILE      load FILE as the start-up loads QOR.INI (without it: the defaults)\n"
                 "  --set KEY=VALUE set one settings key after --ini, as a line of the file (repeatable);\n"
                 "                  File<n> are recent entries, in the order given\n"
                 "  --save-ini      at the end, record the current settings into the --ini file\n"
                 "  --max-steps N   stop the run after exactly N steps (a positive integer), as the\n"
                 "                  stop key would; both engines stop at the same step\n"
                 "  --do STEP       a user action, in order (repeatable); with --do the program runs only\n"
                 "                  at a run or run-dll step. STEP is \"VERB ARG\"; texts are UTF-8 with\n"
                 "                  the escapes \\r \\n \\t \\\\ \\uXXXX:\n"
                 "    run, run-dll               F11, F12\n"
                 "    text T, data T, clipboard T  a new main text (page 1, caret 0), the data text, the clipboard\n"
                 "    menu NAME [ARG]            a menu item; ARG answers the prompt it opens (menu InptCrMvJ 40)\n"
                 "    key KEYS [ARG]             a key to the focused control (TFX, the prompt or the search window)\n"
                 "    skey KEYS, rkey KEYS       a key in the search window, its find / replace box focused first\n"
                 "    find T, replace T          the search window's boxes, as typed\n"
                 "    region whole|front|rear, case sensitive|insensitive   its check boxes\n"
                 "    caret P[:N]                a click in TFX before the absolute position P (0-based), N selected\n"
                 "    type T, enter, esc         typing into, Enter and Esc in the focused control\n"
                 "    click [MODS+]LABEL [ARG], rclick LABEL   Lbl1, Lbl2, Lbl5..Lbl9, LCrMv, LSrRrArLmt, LFnd\n"
                 "  --open-text PATH open PATH into the main text box as the File menu does, then run it\n"
                 "                  (instead of FILE); a failed open runs nothing and exits 1\n"
                 "  --clock T       simulated clock for dates and timers: YYYY-MM-DDTHH:MM:SS[.mmm] (local)\n"
                 "                  or @SECONDS[.mmm] since the epoch (default: now)\n"
                 "  --wait S        wait at most S seconds of that clock for timers (default 600; for a halt held\n"
                 "                  by the serial line and the line to drain: 10)\n"
                 "  --screen W,H    screen in twips (default 28800,16200); adds \"layout\" to the JSON\n"
                 "  --frame F       height of the frame above the client area, twips (default 0)\n"
                 "  --cipher-input T  enter T into the cipher input (Alt+Q) before the run (repeatable)\n"
                 "  --answer-open FILE  answer the next open-file dialog of the run (repeatable;\n"
                 "                  none left = cancelled)\n"
                 "  --help-at POS[:LEN] FILE  no run: F1 with the caret (or a selection) at POS of FILE's text\n"
                 "                  (0-based); prints the help object\n"
                 "  --help-word WORD          the same with WORD selected\n"
                 "  --pdf FILE      the print window's printer writes PDF: the 1st document to FILE, the n-th\n"
                 "                  to FILE with \"-n\" before the extension (without it: no printer)\n"
                 "    menu NAME [ARG], key KEYS [ARG]  also the pictures' items and keys by real name\n"
                 "                               (AddPctrOpn, PctrOpnCpy, BnryMRcPctrBxM2, AddPctrX, F8, Alt+Right,\n"
                 "                               Shift+F8, ...): ARG answers the file dialog (none: cancelled) or\n"
                 "                               the prompt the item opens; type, enter, esc then work in that prompt\n"
                 "  --do \"menu NAME [ARG]\"  also the print window: FlPrntTrSt, FlPrntWndwShw, its buttons and\n"
                 "                  switch labels by name (a left click; right clicks are the keys\n"
                 "                  F3/F4), a box takes the focus and \"type TEXT\" replaces its text, \"key KEYS\"\n"
                 "                  goes to the print window while it is shown (F3, Ctrl+F4, Shift+F1, F1 the\n"
                 "                  manual's contents, ...); its names before FlPrntTrSt opened it exit 2.\n"
                 "                  ARG: BPrvwEnd Yes|No (none: No), LPrvwBkClrSet a hex colour (red low),\n"
                 "                  BPrntrSlct a path ending .pdf, BPrntEnd a PDF file for that document\n"
                 "  --do \"menu NAME [ARG]\"  also the database window's items: DBOpen [PATH] opens the window\n"
                 "                  and answers its file dialog with PATH (none: cancelled); DBSrvCnct ARG with\n"
                 "                  ARG kind=postgresql|odbc&host=&port=&dbname=&dsn=&user=&password=\n"
                 "                  (percent-encoded); DtFlOpnTr, DtBsVr, SrchDvA2, BNxt, DBDtFlShwOt (Ctrl+left\n"
                 "                  click), DBDFCntnShw (Ctrl+right click), DBSrt0-2, GrdSrt1-2, GrdColL, VrTblAdd,\n"
                 "                  CSVSv, DBSvSQLite, ... ARG answers the file dialog the item opens. While the\n"
                 "                  window is shown, key KEYS [ARG], type T, enter and esc go to it, and\n"
                 "                  caret R,C[:R2,C2] clicks grid row R, column C (Shift+click R2,C2)\n"
                 "  --answer yes|no|ok|cancel  answer the next message box (repeatable; none left: No/Cancel)\n"
                 "  --no-run        load the program text without running it\n"
                 "  The serial port COMn is $MIQOR_PORTS/COMn when MIQOR_PORTS is set. QOR_NO_JIT=1 keeps the\n"
                 "  native engine from compiling hot loops to machine code (the results are the same).\n"
                 "exit status: 0 normal end, 1 an error report (on standard error), 2 usage, file or\n"
                 "settings-file errors, 3 stopped by --max-steps (\"stopped after N steps\" on standard error)\n");
}

// Program files are regular files of at most kMaxLoadBytes; standard input
// is read to its end with every read checked.
bool readAll(const std::string& path, std::string& out, std::string& err) {
    // "-" means standard input (descriptor 0); anything else is a path.
    FileResult r = path == "-" ? readWholeFd(0, out) : readWholeFile(path, out);
    if (r) return true;
    std::string name = path == "-" ? std::string("standard input") : path;
    switch (r.err) {
        case FileErr::TooLarge: err = name + " is larger than " + std::to_string(kMaxLoadBytes) + " bytes"; break;
        case FileErr::NoMemory: err = "not enough memory to read " + name; break;
        default:
            // A folder is named in words; other open errors carry the system's message.
            err = "cannot open " + name + ": " + (r.sysErr == EISDIR ? std::string("is a folder") : r.message);
            break;
    }
    return false;
}

// A sparse JSON object of the nonzero cells, keyed by index as a string: cells {1.5, 0, 4.25} give
// keys "0" and "2" only.
std::string memObj(const double* a, size_t n) {
    std::string o = "{";
    bool first = true;
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == 0) continue;
        o += (first ? "" : ",") + jsonStr(std::to_string(i)) + ":" + jsonNum(a[i]);
        first = false;
    }
    return o + "}";
}

// The same for 32-bit integers written with to_string: {0, 7, 0, -3} gives {"1":7,"3":-3}.
std::string memObj(const int32_t* a, size_t n) {
    std::string o = "{";
    bool first = true;
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == 0) continue;
        o += (first ? "" : ",") + jsonStr(std::to_string(i)) + ":" + std::to_string(a[i]);
        first = false;
    }
    return o + "}";
}

std::string hex6(Color c) {
    char b[8];
    // Only the low 24 bits are kept, as six uppercase hex digits: 0x1FF8000 gives "FF8000", 0xFF
    // gives "0000FF".
    std::snprintf(b, sizeof b, "%06X", c & 0xFFFFFFu);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file, engine = "vb", png, ini;
    bool json = false, saveIni = false;
    // clockMs is used only when haveClock is set by a valid --clock; waitSec bounds the timers and
    // is also set by --wait.
    double clockMs = -1, waitSec = 600;
    bool haveClock = false;
    double scrW = 28800, scrH = 16200, frameH = 0;
    bool haveScreen = false;
    std::vector<std::string> sets, steps;
    std::string openText;
    // 1e300 stands for no limit; cutOff below tests maxSteps < 1e300 to know a limit was given.
    double maxSteps = 1e300;
    // Seconds the serial line may hold a halt and drain at the end; --wait sets this and waitSec
    // together.
    double waitS = 10;
    std::vector<std::string> cipherInputs, answerOpen, answers;
    std::string helpAt, helpWord, pdf;
    bool noRun = false;
    bool helpMode = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // need takes the next argument as the option's value and moves i past it; false when the
        // list has ended.
        auto need = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        if (a == "--json") json = true;
        else if (a == "--engine") {
            // Only vb and dll are accepted; anything else, or a missing value, is a usage error.
            if (!need(engine) || (engine != "vb" && engine != "dll")) {
                usage();
                return 2;
            }
        } else if (a == "--png") {
            if (!need(png)) {
                usage();
                return 2;
            }
        } else if (a == "--ini") {
            if (!need(ini)) {
                usage();
                return 2;
            }
        } else if (a == "--set") {
            std::string v;
            // A KEY=VALUE without "=" is refused here, before the settings see it.
            if (!need(v) || v.find('=') == std::string::npos) {
                usage();
                return 2;
            }
            sets.push_back(v);
        } else if (a == "--clock") {
            std::string v;
            // readStamp must parse the whole stamp into milliseconds, or the run stops with status
            // 2.
            if (!need(v) || !readStamp(v, clockMs)) {
                usage();
                return 2;
            }
            haveClock = true;
        } else if (a == "--open-text") {
            if (!need(openText)) {
                usage();
                return 2;
            }
        } else if (a == "--save-ini") {
            saveIni = true;
        } else if (a == "--max-steps") {
            std::string v;
            if (!need(v)) {
                usage();
                return 2;
            }
            // A positive integer: digits only (no sign, no nan, no exponent).
            bool digits = !v.empty() && v.size() <= 15 && v.find_first_not_of("0123456789") == std::string::npos;
            maxSteps = digits ? std::strtod(v.c_str(), nullptr) : 0;
            if (maxSteps < 1) {
                std::fprintf(stderr, "miqor-run: --max-steps wants a positive integer, not \"%s\"\n", v.c_str());
                usage();
                return 2;
            }
        } else if (a == "--screen") {
            std::string v;
            // Both numbers must parse and be positive; the negated test also rejects NaN.
            if (!need(v) || std::sscanf(v.c_str(), "%lf,%lf", &scrW, &scrH) != 2 || !(scrW > 0) || !(scrH > 0)) {
                usage();
                return 2;
            }
            haveScreen = true;
        } else if (a == "--frame") {
            std::string v;
            if (!need(v)) {
                usage();
                return 2;
            }
            char* end = nullptr;
            frameH = std::strtod(v.c_str(), &end);
            // end must reach the string's end, so "5x" is refused; NaN and negatives fail the >= 0
            // test.
            if (!end || *end || !(frameH >= 0)) {
                usage();
                return 2;
            }
        } else if (a == "--pdf") {
            if (!need(pdf)) {
                usage();
                return 2;
            }
        } else if (a == "--no-run") {
            noRun = true;
        } else if (a == "--wait") {
            std::string v;
            if (!need(v)) {
                usage();
                return 2;
            }
            char* end = nullptr;
            waitS = std::strtod(v.c_str(), &end);
            if (!end || *end || !(waitS >= 0)) {
                usage();
                return 2;
            }
            waitSec = waitS;  // the same limit for the timers
        } else if (a == "--cipher-input") {
            std::string v;
            if (!need(v)) {
                usage();
                return 2;
            }
            cipherInputs.push_back(v);
        } else if (a == "--answer-open") {
            std::string v;
            if (!need(v)) {
                usage();
                return 2;
            }
            answerOpen.push_back(v);
        } else if (a == "--answer") {
            std::string v;
            // Only these four words; each queues one message-box answer, in order.
            if (!need(v) || (v != "yes" && v != "no" && v != "ok" && v != "cancel")) {
                usage();
                return 2;
            }
            answers.push_back(v);
        } else if (a == "--help-at") {
            if (!need(helpAt)) {
                usage();
                return 2;
            }
            helpMode = true;
        } else if (a == "--help-word") {
            if (!need(helpWord)) {
                usage();
                return 2;
            }
            helpMode = true;
        } else if (a == "--do") {
            std::string v;
            if (!need(v)) {
                usage();
                return 2;
            }
            steps.push_back(v);
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "miqor-run: unknown option %s\n", a.c_str());
            usage();
            return 2;
        } else if (file.empty()) {
            file = a;
        } else {
            usage();
            return 2;
        }
    }
    // --help-at and --help-word cannot be used together.
    if (helpMode && !helpWord.empty() && !helpAt.empty()) {
        usage();
        return 2;
    }
    // --help-word needs no text, so "-" fills the file slot to pass the next check; readIt below
    // still skips the read.
    if (helpMode && !helpWord.empty()) file = "-";  // no text needed
    // Exactly one of FILE and --open-text is required (both set or both absent fail), and
    // --save-ini needs --ini as the place to write.
    if (file.empty() == openText.empty() || (saveIni && ini.empty())) {
        usage();
        return 2;
    }
    std::string bytes, err;
    std::u16string text;
    const bool readIt = !file.empty() && !(helpMode && !helpWord.empty());
    // When readAsciiText succeeds it has already filled text, and the byte read and decoding below
    // are skipped.
    const bool ascii = readIt && file != "-" && readAsciiText(file, text);
    if (readIt && !ascii && !readAll(file, bytes, err)) {
        std::fprintf(stderr, "miqor-run: %s\n", err.c_str());
        return 2;
    }
    if (file.empty() || ascii) {
        // --open-text: the File menu's open reads it
    } else if (auto d = decodeTextBytes(bytes)) {
        text = std::move(*d);
    } else {
        std::fprintf(stderr, "miqor-run: %s is neither UTF-8 nor CP932 text\n", file.c_str());
        return 2;
    }

    PlainSurface ui;
    std::unique_ptr<Canvas> canvas;
#ifdef MIQOR_HAVE_QT
    PngModule pngModule;
    std::unique_ptr<PrintDevice> pdfDevice;
    // PNG and PDF both need the picture module and its canvas; a plain run never loads it.
    if (!png.empty() || !pdf.empty()) {
        std::string e;
        if (!pngModule.load(argc, argv, e)) {
            std::fprintf(stderr, "miqor-run: %s\n", e.c_str());
            return 2;
        }
        if (!png.empty() || !pdf.empty()) canvas = pngModule.makeCanvas();
        // A PDF request the module cannot serve stops the run before anything executes.
        if (!pdf.empty() && !(pdfDevice = pngModule.makePdfDevice(pdf))) {
            std::fprintf(stderr, "miqor-run: the picture support cannot write PDF\n");
            return 2;
        }
    }
#else
    std::unique_ptr<PrintDevice> pdfDevice;
    if (!png.empty() || !pdf.empty()) {
        std::fprintf(stderr, "miqor-run: this build cannot write pictures\n");
        return 2;
    }
#endif
    // Picture steps draw on pixels: the offscreen Qt canvas, as --png has.
    bool pictureSteps = false;
    // Each step is split at its first space into verb and argument; a step with no space is never
    // counted as a picture step here.
    for (const std::string& st : steps) {
        const size_t sp = st.find(' ');
        if (sp != std::string::npos && PictureSteps::isPictureStep(st.substr(0, sp), st.substr(sp + 1)))
            pictureSteps = true;
    }
#ifdef MIQOR_HAVE_QT
    // Picture steps need a pixel canvas even without --png or --pdf, so the module is loaded for
    // them too.
    if (pictureSteps && !canvas) {
        std::string e;
        if (!pngModule.load(argc, argv, e)) {
            std::fprintf(stderr, "miqor-run: %s\n", e.c_str());
            return 2;
        }
        canvas = pngModule.makeCanvas();
    }
#endif
    // Whatever canvas is chosen, its text prints go into log, which feeds graph_prints and the
    // plain output.
    if (!canvas) canvas = std::make_unique<HeadlessCanvas>();
    std::vector<PrintRecord> log;
    canvas->printLog = &log;
    canvas->clear();

    Machine m(ui, *canvas);
    RunnerEngine runner(m);
    if (haveClock) runner.setClock(clockMs);
    HeadlessDesktop desktop;
    Files files(m, desktop);
    m.subs.add(&files);
    // Settings come from --ini first, then each --set in the order given.
    if (!ini.empty()) {
        std::string e;
        if (!runner.loadIni(ini, e)) {
            std::fprintf(stderr, "miqor-run: %s\n", e.c_str());
            return 2;
        }
        // A report about the file's lines is not fatal: it goes to standard error and the run
        // continues.
        if (!e.empty()) std::fprintf(stderr, "miqor-run: %s: %s\n", ini.c_str(), e.c_str());
    }
    for (const std::string& kv : sets) {
        std::string e;
        if (!runner.setKey(kv, e)) {
            std::fprintf(stderr, "miqor-run: --set %s: %s\n", kv.c_str(), e.c_str());
            return 2;
        }
    }
    // Relative names from programs resolve against DtFDr, else the current folder.
    std::u16string cwd;
    // When getcwd fails, cwd stays empty.
    if (char b[4096]; ::getcwd(b, sizeof b)) cwd = u16(b);
    // Files looks settings up through the runner at each call, and resolves relative names against
    // DtFDr or cwd.
    files.useSettings([&runner](const std::u16string& k) { return runner.settings().text(k); }, cwd);
    runner.settings().recentFiles = [&files] { return files.recent.captions(); };
    // The recent-file values from the settings are loaded now; a bad one stops with status 2.
    if (std::u16string msg; !files.loadRecentValues(runner.settings().files, msg)) {
        std::fprintf(stderr, "miqor-run: [File]: %s\n", u8(msg).c_str());
        return 2;
    }
#ifdef MIQOR_HAVE_QT
    // The serial line: no Qt application until the port first opens.
    int qargc = 1;
    // port keeps a reference to qargc, so qargc must outlive it; a Qt application the module
    // creates sees only the program name.
    LazySerial port(qargc, argv);
    // Each --answer-open is queued in order; openFile hands one out per dialog.
    for (auto& f : answerOpen) port.answers.push_back(f);
    // port serves as both the serial line and the comm host.
    Comm comm(m, port, port);
    connectCommNeighbours(port, m);
    // Module timer ticks 1 and 2 go to the matching Comm handler.
    port.ticks = [&comm](int which) {
        if (which == 1) comm.Timer1Tick();
        else comm.Timer2Tick();
    };
    m.subs.add(&comm);
    comm.reloadSettings(m);
    for (auto& t : cipherInputs) comm.cipherInput(u16(t));
    // Real seconds of the steady clock, used only to bound the wait on the serial line.
    auto clockS = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
#else
    // A build without Qt refuses options that need the serial line.
    if (!cipherInputs.empty() || !answerOpen.empty()) {
        std::fprintf(stderr, "miqor-run: this build has no serial line\n");
        return 2;
    }
    (void)waitS;
#endif
    LazyPicturePlatform picturePlatform;
    picturePlatform.hasText = [&ui] { return !ui.clipboardText().empty(); };
    // The picture platform is loaded only when a picture operation first asks; without Qt the
    // request fails with a message.
    picturePlatform.load = [&](std::string& e) -> std::unique_ptr<PicturePlatform> {
#ifdef MIQOR_HAVE_QT
        if (!pngModule.load(argc, argv, e)) return nullptr;
        return pngModule.makePicturePlatform();
#else
        e = "this build cannot decode pictures";
        return nullptr;
#endif
    };
    Pictures pictures(m, picturePlatform, &files);
    m.subs.add(&pictures);
    PictureSteps pictureStepper(m, pictures);
    Print print(m);
    print.device = pdfDevice.get();
    PicturePrint printPictures(m, pictures);
    // Each picture loaded resets the print window's AdPcPrvwDt to 0.
    pictures.addPictureLoaded = [&print] { print.AdPcPrvwDt = 0; };
    print.pictures = &printPictures;
    RecordingPlayer player;
    Media media(m, player);
    // The manual is looked for beside the program; HlpBP is read through the runner each time it
    // is needed.
    Help help(m, Help::findManual(Help::programDir()), [&runner] { return runner.settings().text(u"HlpBP"); });
    print.mainAction = [&help, &m](const std::string& name) {  // F1 in the print window
        // Only HlpHtml is handled, and only when menuOpBegin admits a menu operation; menuOpEnd
        // then closes it.
        if (name == "HlpHtml" && m.menuOpBegin()) {
            help.HlpHtml();
            m.menuOpEnd();
        }
    };
    if (helpMode) {
        std::u16string word = u16(helpWord);
        if (!helpAt.empty()) {
            char* end = nullptr;
            // "120" gives position 120 and length 0 (a caret); "120:5" a 5-character selection;
            // trailing text or a negative number is a usage error.
            long pos = std::strtol(helpAt.c_str(), &end, 10), len = 0;
            if (end && *end == ':') len = std::strtol(end + 1, &end, 10);
            if (!end || *end || pos < 0 || len < 0) {
                usage();
                return 2;
            }
            word = wordAtCaret(text, static_cast<size_t>(pos), static_cast<size_t>(len));
        }
        // A word the help cannot resolve ends with status 1 and the error report on standard
        // error.
        if (!help.HlpKyWrdTr(word)) {
            std::fprintf(stderr, "miqor-run: %s\n", u8(m.err.lastReport).c_str());
            return 1;
        }
        help.openInBrowser();  // records the browser's command line; nothing is started
        std::string o;
        help.json(o);
        // The first character of the fragment is dropped and braces are put around the rest,
        // making one JSON object.
        o = "{" + o.substr(1) + "}\n";
        std::fwrite(o.data(), 1, o.size(), stdout);
        return 0;
    }
    // A settings report belongs to "ini_error", not to the run's prints.
    log.clear();
    // reportPrints holds index ranges into log, so both are cleared together to stay aligned.
    m.err.reportPrints.clear();
    EditSteps edit(m, ui);
    bool opened = true;
    // --open-text goes through the File menu's open, with the path resolved against cwd; a failed
    // open leaves opened false, which blocks every run and makes the exit status 1.
    if (!openText.empty()) opened = files.TxtFOpnTr(resolvePath(u16(openText), cwd));
    else edit.showNew(std::move(text));  // a new text: page 1, caret 0, not changed
    ui.setCaret(0);
    // The step limit holds for every run that follows, on either engine.
    m.setStepLimit(maxSteps);
    bool dll = engine == "dll";
    // With --engine dll a missing native engine fails with status 2 before any run or step.
    if (dll && !runner.hasDll(err)) {
        std::fprintf(stderr, "miqor-run: %s\n", err.c_str());
        return 2;
    }
    auto runOnce = [&](bool d) {
        if (!opened) return;
        runner.start(d);
        // Halts are released at once, as a second start would; a halt with the
        // line on waits (timers running) until the line releases it.
        for (int guard = 0; m.PgON != Pg::Idle && m.HLTON != Hlt::None && m.AbortCd == 0; ++guard) {
            if (runner.timerHolds()) break;  // the countdown timer releases it (below)
#ifdef MIQOR_HAVE_QT
            // With the line on and the module loaded, the halt is left to the line: events are
            // pumped in 5 ms slices until the halt clears, the line goes off or waitS real seconds
            // pass, when stopKey stops the run and timedOut is recorded.
            if (comm.CmcON && port.loaded()) {
                double t0 = clockS();
                while (m.PgON != Pg::Idle && m.HLTON != Hlt::None && m.AbortCd == 0 && comm.CmcON) {
                    port.processEvents(5);
                    if (clockS() - t0 > waitS) {
                        comm.timedOut = true;
                        m.stopKey();
                        break;
                    }
                }
                // Back to the loop test instead of starting again; if a halt remains after the
                // line went off, the next pass starts the engine.
                continue;
            }
#endif
            runner.start(d);
        }
    };
    // Without --do steps the program runs once now, unless --no-run; with steps it runs only at
    // run or run-dll steps.
    if (steps.empty() && !noRun) runOnce(dll);
    bool stepReported = false;
#ifdef MIQOR_HAVE_QT
    // The database window's steps: its module is loaded at the first step.
    DbModule dbModule;
    // The database module is loaded at most once, at the first step that reaches dbStep; a failed
    // load is reported and the steps go on.
    bool dbTried = false;
    int dbArgc = 1;
    RunnerShow dbShow(files, media);
    // A database cell that opens a text with a run asked for runs it on the native engine.
    dbShow.runNative = [&] { runOnce(true); };
    auto dbStep = [&](const std::string& verb, const std::string& arg) {
        if (!dbTried) {
            dbTried = true;
            std::string e;
            if (!dbModule.load(m, dbArgc, argv, answers, e)) std::fprintf(stderr, "miqor-run: %s\n", e.c_str());
            dbModule.setShowPort(&dbShow);
        }
        // The result: 1 means not a database step, 2 an unknown one, anything else handled;
        // without Qt it is always 1.
        return dbModule.step(verb, u8(unescapeStep(arg)));
    };
#else
    auto dbStep = [](const std::string&, const std::string&) { return 1; };
#endif
    for (const std::string& st : steps) {
        // A report raised by an earlier step is remembered before later steps can change AbortCd,
        // so it still fails the run.
        if (m.AbortCd == kAbortReported) stepReported = true;
        size_t sp = st.find(' ');
        // With no space the whole step is the verb and the argument is empty.
        std::string verb = st.substr(0, sp), arg = sp == std::string::npos ? std::string() : st.substr(sp + 1);
        bool pictureHandled = false;
        // Picture steps get the first chance; when one takes the step, the rest of the chain is
        // skipped.
        pictureStepper.step(verb, arg, pictureHandled);
        if (pictureHandled) continue;
        if (verb == "run" || verb == "run-dll") {
            if (verb == "run-dll" && !runner.hasDll(err)) {
                std::fprintf(stderr, "miqor-run: %s\n", err.c_str());
                return 2;
            }
            // dll remembers the last engine run, which the final settle and the JSON engine field
            // use.
            dll = verb == "run-dll";
            runOnce(dll);
            continue;
        }
        if (const int r = dbStep(verb, arg); r != 1) {
            if (r == 2) {
                std::fprintf(stderr, "miqor-run: --do %s: unknown step\n", st.c_str());
                return 2;
            }
            continue;
        }
        // The print window's operations as "menu NAME [ARG]", by the names of
        // its one list of actions; they see the edited text and the line at
        // the caret. While the window is shown, keys and typing go to it.
        const std::string printOp = verb == "menu" ? arg.substr(0, arg.find(' ')) : std::string();
        // printOp is the first word of a menu argument and printArg what follows the first space:
        // "menu BPrntrSlct out.pdf" gives BPrntrSlct and out.pdf.
        const std::string printArg = arg.find(' ') == std::string::npos ? std::string() : arg.substr(arg.find(' ') + 1);
        const bool printShown = print.loaded() && print.visible;
        // Typing replaces the focused box's text whole.
        if (printShown && verb == "type" && !print.focus.empty()) {
            print.box[print.focus] = u16(arg);
            continue;
        }
        if (printShown && verb == "key") {
            // Ctrl+P is swallowed: no system printers exist in a headless run.
            if (arg == "Ctrl+P") continue;  // the printer choice: no system printers here
            // In the X and Y picture boxes, Enter, Up and Down move the focus between the two
            // boxes.
            if ((arg == "Enter" || arg == "Up" || arg == "Down") &&
                (print.focus == "TPctrX" || print.focus == "TPctrY")) {
                print.focus = print.focus == "TPctrX" ? "TPctrY" : "TPctrX";
                continue;
            }
            // Keys the print window does not take fall through to the later handlers.
            if (print.key(arg)) continue;
        }
        // Print actions other than the FlPrnt ones need the window opened first, or the run stops
        // with status 2.
        if (Print::isAction(printOp) && printOp.rfind("FlPrnt", 0) != 0 && !print.loaded()) {
            std::fprintf(stderr, "miqor-run: --do %s: the print window is not open\n", st.c_str());
            return 2;
        }
        if (Print::isAction(printOp)) {
            // The window gets the joined text, its name, the box text and the line from the caret
            // to the next CR: text "AB\rCD\r" with caret 3 gives "CD"; with no CR after the caret
            // the line is empty.
            const std::u16string all = m.joinedText();
            print.source = all;
            print.sourceName = m.tb.TxtBxName;
            print.boxText = ui.mainText();
            // The caret is clamped to the text: below 0 gives 0, past the end gives the length.
            const size_t c = std::min(all.size(), static_cast<size_t>(std::max(0, ui.caret())));
            const size_t cr = all.find(u'\r', c);
            print.lineAtCaret = cr == std::u16string::npos ? std::u16string() : all.substr(c, cr - c);
            if (printOp == "BPrntrSlct") {
                // A PDF file becomes the printer; a queue name is unknown here and
                // keeps the printer.
                if (printArg.size() > 4 && printArg.compare(printArg.size() - 4, 4, ".pdf") == 0) {
#ifdef MIQOR_HAVE_QT
                    std::string e;
                    // The module is loaded unless a PDF device already exists.
                    if (!pdfDevice && !pngModule.load(argc, argv, e)) {
                        std::fprintf(stderr, "miqor-run: %s\n", e.c_str());
                        return 2;
                    }
                    // If no device can be made, the previous printer stays.
                    if (auto d = pngModule.makePdfDevice(printArg)) {
                        pdfDevice = std::move(d);
                        print.device = pdfDevice.get();
                    }
#endif
                }
                continue;
            }
            // BPrntEnd with a file name sends this one document to that file.
            if (printOp == "BPrntEnd" && !printArg.empty() && print.device) print.device->setFileOnce(printArg);
            if (print.op(printOp, printArg)) continue;
            // A FlPrnt name that op does not take is an unknown step, with status 2.
            if (printOp.rfind("FlPrnt", 0) == 0) {
                std::fprintf(stderr, "miqor-run: --do %s: unknown step\n", st.c_str());
                return 2;
            }
        }
        bool handled = false;
        std::string e;
        if (!edit.step(verb, arg, handled, e) || !handled) {
            // A database item while its window is not in use (settings menus).
            if (verb == "menu" && dbStep("menu!", arg) == 0) continue;
            std::fprintf(stderr, "miqor-run: --do %s: %s\n", st.c_str(), e.empty() ? "unknown step" : e.c_str());
            return 2;
        }
    }
    // Timers go on on the simulated clock (halts they hold included).
    if (opened) runner.settle(dll, waitSec * 1000.0);
#ifdef MIQOR_HAVE_QT
    // What was written leaves before the port closes.
    if (port.isOpen()) port.drain(static_cast<int>(waitS * 1000));
#endif

    if (m.AbortCd == kAbortReported) stepReported = true;
    // A report at the end or during any step, or a failed open, counts as failure.
    bool failed = m.AbortCd == kAbortReported || !opened || stepReported;
    // The step limit stopped the run: the only stop a headless run has.
    const bool cutOff = !failed && maxSteps < 1e300 && ui.caption(LblId::L3).rfind(u"PgOFF", 0) == 0;
    // Settings are saved before any output, so a save failure gives status 2 with nothing printed.
    if (saveIni && !runner.saveIni()) {
        std::fprintf(stderr, "miqor-run: cannot record the settings into %s\n", ini.c_str());
        return 2;
    }
    if (!png.empty() && !canvas->savePng(png)) {
        std::fprintf(stderr, "miqor-run: cannot write %s\n", png.c_str());
        return 2;
    }

    if (json) {
        std::string o = "{";
        o += "\"engine\":" + jsonStr(dll ? "DLL" : "VB");
        o += ",\"X\":" + jsonNum(m.X());
        o += ",\"Y\":" + jsonNum(m.Y());
        o += ",\"IntX\":" + std::to_string(m.IntX());
        o += ",\"X_text\":" + jsonStr(u8(numText16(m.X())));
        // The extended X comes only from the native engine; VB runs write null.
        o += ",\"X_ext\":" + (dll ? jsonStr(runner.extX()) : std::string("null"));
        o += ",\"Lbl1\":" + jsonStr(u8(ui.caption(LblId::L1)));
        o += ",\"Lbl2\":" + jsonStr(u8(ui.caption(LblId::L2)));
        o += ",\"Lbl3\":" + jsonStr(u8(ui.caption(LblId::L3)));
        o += ",\"Lbl4\":" + jsonStr(u8(ui.caption(LblId::L4)));
        o += ",\"graph_prints\":[";
        for (size_t i = 0; i < log.size(); ++i) {
            const auto& r = log[i];
            // One object per text print, with its colour as six hex digits.
            o += (i ? "," : "") + std::string("{\"x\":") + jsonNum(r.x) + ",\"y\":" + jsonNum(r.y) +
                 ",\"text\":" + jsonStr(u8(r.text)) + ",\"color\":" + jsonStr(hex6(r.color)) + "}";
        }
        o += "]";
        // The visible data text is joined with the rear part the machine keeps apart.
        o += ",\"data_text\":" + jsonStr(u8(ui.dataText() + m.tb.DtTxtRear));
        if (failed) {
            o += ",\"error\":{\"text\":" + jsonStr(u8(m.err.lastReport)) +
                 ",\"kind\":" + jsonStr(u8(m.err.lastReportKind)) + ",\"proc\":" + jsonStr(u8(m.err.lastReportProc)) +
                 ",\"position\":" + std::to_string(m.err.lastReportPos) + "}";
        } else {
            o += ",\"error\":null";
        }
        // The caret is absolute: the box caret plus the length of TFXFront, so caret 5 with 100
        // characters in front gives 105.
        o += ",\"caret\":" + std::to_string(ui.caret() + static_cast<int>(m.tb.TFXFront.size()));
        o += ",\"MemN\":" + memObj(m.MemN, kMemNN);
        o += ",\"MemX\":" + memObj(m.MemX.data(), m.MemX.size());
        o += ",\"MemM\":" + memObj(m.MemM, kMemMN);
        o += ",\"MemJ\":{";
        bool first = true;
        const StringBank& memJ = m.MemJ;
        // Only non-empty strings are written, keyed by index like the numeric banks.
        for (size_t i = 0; i < memJ.size(); ++i) {
            if (memJ[i].empty()) continue;
            o += (first ? "" : ",") + jsonStr(std::to_string(i)) + ":" + jsonStr(u8(memJ[i]));
            first = false;
        }
        o += "}";
        o += ",\"IntReg\":" + memObj(m.IntReg, kIntRegN);
        o += ",\"TxtM\":[";
        // All four TxtM entries, empty ones included, in order.
        for (int i = 0; i < 4; ++i) o += (i ? "," : "") + jsonStr(u8(m.tb.TxtM[static_cast<size_t>(i)]));
        o += "]";
        // The native count joins IntReg[kIntSteps] with OpReg[kOpStepsHi].
        o += ",\"steps\":{\"vb\":" + jsonNum(m.steps()) +
             ",\"dll\":" + jsonNum(static_cast<double>(m.IntReg[qor::kIntSteps]) + m.OpReg[qor::kOpStepsHi]) + "}";
        edit.json(o);
        m.subs.json(o);
#ifdef MIQOR_HAVE_QT
        // The field is written as null here only when no database module was loaded.
        if (!dbModule.loaded()) o += ",\"database\":null";
#else
        o += ",\"database\":null";
#endif
        if (haveScreen) o += ",\"layout\":" + runner.layoutJson(scrW, scrH, frameH);
        o += "}\n";
        std::fwrite(o.data(), 1, o.size(), stdout);
    } else {
        size_t next = 0;
        for (size_t i = 0; i < log.size(); ++i) {
            bool inReport = false;
            // Prints inside a reportPrints range belong to an error report and are left out;
            // ranges are half-open, so {2,4} drops prints 2 and 3, and the report itself goes to
            // standard error below.
            for (auto& rg : m.err.reportPrints)
                if (i >= rg.first && i < rg.second) inReport = true;
            if (inReport) continue;
            std::string line = u8(log[i].text) + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
            (void)next;
        }
        if (failed) {
            std::string r = u8(m.err.lastReport) + "\n";
            std::fwrite(r.data(), 1, r.size(), stderr);
        }
    }
#ifdef MIQOR_HAVE_QT
    // Comm is shut down and removed from the machine's subsystems while both still exist.
    comm.shutdown(m);
    m.subs.remove(&comm);
#endif
    if (cutOff) std::fprintf(stderr, "stopped after %.0f steps\n", maxSteps);
    // 1 for failure, else 3 when the step limit cut the run off, else 0.
    return failed ? 1 : cutOff ? 3 : 0;
}
