/*
 * Manages two pictures: the graph area's background, held by the canvas, and the additional box's
 * picture, held as `master` (as loaded) and `view` (as shown, possibly zoomed and cut). Pictures
 * come in from files, binary memories, the clipboard and the language's control words. They go out
 * as BMP files, binary memory snapshots, clipboard copies, a paint onto the canvas, size info and
 * a JSON state dump. `BxPctrVVsbl` drives the additional box: 0 empty, -1 cleared with `master`
 * kept, 1 shown, then 2, 3, 23 or 32 after zooming and cutting, which `zoomGeometry` reads to
 * decide how cuts combine with the factor. Menu actions bracket their work with `guard()` and
 * `guardEnd()`, and most changes set `used`, without which `json` writes `null`.
 */
#include "pictures/Pictures.h"

#include <cmath>
#include <cstdlib>

#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/Prompt.h"
#include "files/Files.h"
#include "files/Guarded.h"
#include "files/Paths.h"
#include "graphics/Color.h"

namespace miqor {

namespace {

// `readRegularFile` refuses files above 256 MiB before any decoding; `load` reports that
// `TooLarge` result through `PlatErr` with `kErrNoMemory`.
constexpr std::uintmax_t kPictureFileLimit = std::uintmax_t(256) << 20;
// `toSlot0` also loads the file into binary memory 0 only when the picture's pixel data, at its
// own bit depth, fits in this many bytes.
constexpr int64_t kSlot0Limit = 209715200;  // pixel data loaded into BnryM0 with the picture
constexpr Long kErrBadPicture = 481;
constexpr Long kErrNoMemory = 7;
// Appended to label L2 after a picture reaches the additional box from the open dialog or from
// `PctrBxShwAddPctrBx`.
constexpr const char16_t* kMoveHint = u"　移動 Alt＋[ ←↓↑→ ]";

std::u16string n16(double v) { return numText16(v); }

// The leading number of a text, as an absolute value (0 when none).
double leadingNumber(const std::u16string& t) {
    std::string s = u8(t);
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    // Leading spaces and tabs are skipped first, since `strtod` reports no number when `end` stays
    // at `p`. For example, " -12.5px" gives 12.5, while "abc", "inf" and "nan" all give 0.
    double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return 0;
    return std::fabs(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Menu items and keys.

const std::vector<PictureItem>& pictureItems() {
    // Built once on first call and returned by reference, so `pictureItemForKey` can hand out
    // stable pointers. Each entry holds the action name, the menu caption, the menu path and the
    // key text; entries with an empty path are key-only.
    static const std::vector<PictureItem> items = {
        {"AddPctrOpn", "ファイル表示 [ AddPctrBx ] (&O)", "MenuGraph", "Shift+F5"},
        {"PctrOpnCpy", "ファイル表示 [ PctrBx ] (&7)", "MenuGraph", "Shift+F7"},
        {"PctrFSvAddPctrBx", "ピクチャー保存 [ AddPctrBx ] (&S)", "MenuGraph", "Shift+F6"},
        {"PctrFSvPctrBx", "ピクチャー保存 [ PctrBx ] (&8)", "MenuGraph", "Shift+F8"},
        {"BnryMRcPctrBxM1", "PctrBx   BnryM1 (&1)", "MenuGraph/Mem", ""},
        {"BnryMRcPctrBxM2", "PctrBx   BnryM2 (&2)", "MenuGraph/Mem", ""},
        {"BnryMRcPctrBxM3", "PctrBx   BnryM3 (&3)", "MenuGraph/Mem", ""},
        {"BnryMRcAddPctrBxM1", "AddPctrBx   BnryM1 (&4)", "MenuGraph/Mem", ""},
        {"BnryMRcAddPctrBxM2", "AddPctrBx   BnryM2 (&5)", "MenuGraph/Mem", ""},
        {"BnryMRcAddPctrBxM3", "AddPctrBx   BnryM3 (&6)", "MenuGraph/Mem", ""},
        {"PctrBxShwAddPctrBx", "PctrBxデータを表示 [ AddPctrBx ]  (&Q)", "MenuGraph", ""},
        {"AddPctrMmryShw", "メモリデータを表示 [ AddPctrBx ]  (&M)", "MenuGraph", ""},
        {"PctrMmryShw", "メモリデータを表示 [ PctrBx ]  (&N)", "MenuGraph", ""},
        {"AddPctrChngRc", "AddPctrBxの変更を記録 (&X)", "MenuGraph", ""},
        {"AddPctrAddTr", "AddPctrBxデータを追加 [ PctrBx ] (&A)", "MenuGraph", "F8"},
        {"ClpBGrfRcImg", "PctrBx (&1)", "MenuGraph/Rc", ""},
        {"ClpBGrfRcPctr", "AddPctrBx (&2)", "MenuGraph/Rc", ""},
        {"ClpBGrfShwPctrBx", "PctrBx (&1)", "MenuGraph/Shw", ""},
        {"ClpBGrfShwAddPctrBx", "AddPctrBx (&2)", "MenuGraph/Shw", ""},
        {"AddPctrOpnShw", "追加ファイルデータの再表示 (&3)    Alt+F5", "MenuGraph", "Alt+F5"},
        {"AddPctrClr", "追加ピクチャーボックスをクリア (&0)", "MenuGraph", "Shift+F9"},
        {"PctrBClr", "ピクチャーボックスをクリア (&Z)", "MenuGraph", "F9"},
        {"PctrMmryClr", "ピクチャーメモリを消去 (&D)            Alt+F9", "MenuGraph", "Alt+F9"},
        {"AddPctrShwEx", "ピクチャーの上下左右カット　  (&P)　　Alt+Shift+C", "MenuEdit", "Alt+Shift+C"},
        {"AddPctrX", "高画素ピクチャーの縮小拡大 (&X)　　Alt+Shift+X", "MenuEdit", "Alt+Shift+X"},
        {"AddPctrMvDf", "ピクチャー移動量  (&M)  Alt+Shift+M", "MenuEdit/Set", "Alt+Shift+M"},
        {"PntrMvDf", "ポインタ移動量　　(&V)  Alt+Shift+V", "MenuEdit/Set", "Alt+Shift+V"},
        {"PctrINITr", "ピクチャーボックス 初期化 (&G)   Alt+F8", "MenuInit", "Alt+F8"},
        // Keys without a menu item.
        {"PctrMvLeft", "", "", "Alt+Left"},
        {"PctrMvRight", "", "", "Alt+Right"},
        {"PctrMvUp", "", "", "Alt+Up"},
        {"PctrMvDown", "", "", "Alt+Down"},
        {"AddPctrCntrMv", "", "", "Alt+O"},
        {"PntrMvLeft", "", "", "Alt+Shift+Left"},
        {"PntrMvRight", "", "", "Alt+Shift+Right"},
        {"PntrMvUp", "", "", "Alt+Shift+Up"},
        {"PntrMvDown", "", "", "Alt+Shift+Down"},
        {"PntrCntr", "", "", "Alt+Shift+O"},
    };
    return items;
}

const PictureItem* pictureItemForKey(const std::string& keys) {
    // Entries whose key text is empty are skipped, so an empty `keys` argument finds nothing.
    for (const PictureItem& it : pictureItems())
        if (*it.keys && keys == it.keys) return &it;
    return nullptr;
}

// States 3 and 32 measure cuts in zoomed twips; the else branch measures them in the picture's own
// twips and then scales. Example with W=1500, f=2, L=R=150. In state 3, boxW=3000-300=2700,
// srcX=75 and srcW=1350. In the else branch, boxW=(1500-300)*2=2400, srcX=150 and srcW=1200.
ZoomGeometry zoomGeometry(int state, double W, double H, double f, const PictureCuts& c) {
    ZoomGeometry g;
    const double L = c.left, T = c.top, R = c.right, D = c.bottom;
    // A zero, negative or NaN factor returns the geometry as default-constructed.
    if (!(f > 0)) return g;
    if (state == 3 || state == 32) {
        g.boxW = W * f - L - R;
        g.boxH = H * f - T - D;
        g.srcX = L / f;
        g.srcY = T / f;
        g.srcW = W - (L + R) / f;
        g.srcH = H - (T + D) / f;
        g.ok = g.boxW > 0 && g.boxH > 0;
    } else {
        g.boxW = (W - L - R) * f;
        g.boxH = (H - T - D) * f;
        g.srcX = L;
        g.srcY = T;
        g.srcW = W - L - R;
        g.srcH = H - T - D;
        // Only this branch also requires the left and top cuts to lie within the picture.
        g.ok = g.boxW > 0 && g.boxH > 0 && L <= W && T <= H;
    }
    // A huge factor can overflow to infinity, which is rejected here along with the NaN it may
    // produce.
    g.ok = g.ok && std::isfinite(g.boxW) && std::isfinite(g.boxH);
    return g;
}

// ---------------------------------------------------------------------------

Pictures::Pictures(Machine& m, PicturePlatform& platform, Files* files) : m_(m), pf_(platform), files_(files) {
    // Lets `Files` show or open pictures through this object; the destructor clears both callbacks
    // so `Files` keeps none that point into a destroyed object.
    if (files_) {
        files_->showPicture = [this](const std::u16string& path) { showInAddBox(path); };
        files_->openPicture = [this](const std::u16string& path, char16_t kind) {
            // Kind 'P' opens into the graph area; any other kind opens into the additional box.
            return kind == u'P' ? PctrFOpn(path) : AddPctrOpnTr(path);
        };
        // The dialogs' starting folder comes from the file configuration until `followFolder`
        // changes it.
        PctrBoxFDr = files_->cfg.DtFDr;
    }
}

Pictures::~Pictures() {
    if (files_) {
        files_->showPicture = nullptr;
        files_->openPicture = nullptr;
    }
}

// When `menuOpBegin` refuses, callers return without calling `guardEnd`. Callers that got true
// call it once, directly or through a local `End` destructor that also covers early returns.
bool Pictures::guard() { return m_.menuOpBegin(); }
void Pictures::guardEnd() { m_.menuOpEnd(); }

// Does nothing headless. Callers pass true when the box's picture changed and false when only its
// position moved.
void Pictures::showBox(bool image) {
    if (boxChanged) boxChanged(image);
}

// Missing or inaccessible files only set a label; size and memory failures raise `kErrNoMemory`,
// and other read failures raise 75. The header and pixel budget are checked before decoding, so
// oversized pictures are never handed to `pf_.decode`.
std::shared_ptr<Pixels> Pictures::load(const std::u16string& path, const char16_t* proc, double& size) {
    std::string bytes;
    FileResult r = readRegularFile(u8(path), kPictureFileLimit, bytes);
    if (!r) {
        if (r.err == FileErr::NotFound || r.err == FileErr::Access) {
            m_.ui.setCaption(LblId::L2, u"ファイルが見つからない");
            return nullptr;
        }
        m_.PlatErr(r.err == FileErr::TooLarge || r.err == FileErr::NoMemory ? kErrNoMemory : 75, u16(r.message), proc);
        return nullptr;
    }
    PictureHeader h;
    std::string err;
    if (!readPictureHeader(bytes, h, err) || !checkPictureBudget(h, err)) {
        m_.PlatErr(kErrBadPicture, u16(err) + u"  " + path, proc);
        return nullptr;
    }
    std::shared_ptr<Pixels> p = pf_.decode(bytes, err);
    if (!p) {
        m_.PlatErr(kErrBadPicture, u16(err) + u"  " + path, proc);
        return nullptr;
    }
    // Keeps the file's own bit depth on the pixels; `toSlot0`, `pictureInfo` and saving use it.
    p->bitsPerPixel = h.bitsPerPixel;
    // `size` is the file's byte count, shown in label L2 and stored as the file size.
    size = static_cast<double>(bytes.size());
    return p;
}

// Runs the same checks as `load` but reports nothing; a failure just yields null.
std::shared_ptr<Pixels> Pictures::loadQuiet(const std::u16string& path) {
    std::string bytes, err;
    if (!readRegularFile(u8(path), kPictureFileLimit, bytes)) return nullptr;
    PictureHeader h;
    if (!readPictureHeader(bytes, h, err) || !checkPictureBudget(h, err)) return nullptr;
    std::shared_ptr<Pixels> p = pf_.decode(bytes, err);
    if (p) p->bitsPerPixel = h.bitsPerPixel;
    return p;
}

// Reloads the remembered graph picture silently; a missing or bad file leaves the canvas as it is.
void Pictures::restoreGraphPicture() {
    if (m_.ga.PctrFlName.empty()) return;
    std::shared_ptr<Pixels> p = loadQuiet(m_.ga.PctrFlName);
    if (!p) return;
    setGraphPicture(std::move(p));
}

void Pictures::setGraphPicture(PictureRef p) {
    // A null picture records depth 0, which `pictureInfo` later reports as 32.
    graphBits = p ? p->bitsPerPixel : 0;
    m_.cv.setBackground(std::move(p));
    // Loading replaces the picture and clears the drawing.
    m_.cv.clear();
    // Marks the state as worth writing out in `json`.
    used = true;
}

// Both start as the same picture; `redraw` later replaces only `view` with a scaled copy, so
// `master` stays the full-resolution source for further zooms, cuts and `AddPctrAddTr`.
void Pictures::setAddPicture(PictureRef p) {
    master = p;
    view = std::move(p);
    used = true;
}

void Pictures::followFolder(const std::u16string& path) {
    SplitPath sp = splitPath(path);
    // Paths without a folder part leave the dialog folder unchanged.
    if (!sp.folder.empty()) PctrBoxFDr = sp.folder;
}

void Pictures::toSlot0(const std::u16string& path, const Pixels& p) {
    if (!files_) return;
    // Slot 0 gets the file by path through `BnryFOpnTr`, not these decoded pixels.
    if (p.dataSize(p.bitsPerPixel) <= kSlot0Limit) files_->BnryFOpnTr(0, path);
}

// A picture file was opened into a box (kind 'P' the graph area, 'p' the
// additional box): the labels, the folder, the recent list.
void Pictures::opened(const std::u16string& path, double size, char16_t kind) {
    // Label L2 shows the byte count and path; `AddPctrOpn` may append the move hint to it
    // afterwards.
    m_.ui.setCaption(LblId::L2, n16(size) + u"[B]  " + path);
    followFolder(path);
    m_.ui.setCaption(LblId::L4, path);
    if (!files_) return;
    // `TPOpen` records which box was opened last and is written out by `json`.
    files_->TPOpen = kind;
    files_->recent.add(path, kind);
    if (files_->recentChanged) files_->recentChanged();
}

bool Pictures::PctrFOpn(const std::u16string& path) {
    double size = 0;
    std::shared_ptr<Pixels> p = load(path, u"PctrFOpn", size);
    if (!p) return false;
    m_.ga.PctrFlSize = size;
    // `setGraphPicture` clears the canvas drawing, so the new picture appears without the old
    // drawing.
    setGraphPicture(p);
    m_.ga.PctrFlName = path;
    opened(path, size, u'P');
    m_.yield();
    m_.ga.PctrClrDt(11);
    m_.ui.hideDataText();
    // Loading into memory 0 happens last, after the picture is already in the graph area.
    toSlot0(path, *p);
    return true;
}

bool Pictures::AddPctrOpnTr(const std::u16string& path) {
    double size = 0;
    std::shared_ptr<Pixels> p = load(path, u"AddPctrOpnTr", size);
    if (!p) return false;
    m_.ga.AddPctrFlSize = size;
    setAddPicture(p);
    // Only this path and `PctrMmryClr` set `AddPctrMFlName`. Other ways into the additional box,
    // such as `showInAddBox`, memories or the clipboard, change `AddPctrFlName` alone.
    m_.ga.AddPctrFlName = AddPctrMFlName = path;
    opened(path, size, u'p');
    AddPctrBxVsbl();
    if (addPictureLoaded) addPictureLoaded();
    toSlot0(path, *p);
    return true;
}

// Used as `Files`' `showPicture` callback. Unlike `AddPctrOpnTr`, it sets no file size, no recent
// entry and no memory 0 copy.
bool Pictures::showInAddBox(const std::u16string& path) {
    double size = 0;
    std::shared_ptr<Pixels> p = load(path, u"BnryMmryShw", size);
    if (!p) return false;
    m_.ga.AddPctrFlName = path;
    setAddPicture(p);
    AddPctrBxVsbl();
    if (addPictureLoaded) addPictureLoaded();
    return true;
}

void Pictures::AddPctrBxVsbl() {
    // With no view to show, the box state stays untouched.
    if (!view) return;
    // The data box goes first, so that the box is centred over the graph
    // area as it will be shown.
    m_.ui.hideDataText();
    AddPctrCntrMv();
    boxVisible = true;
    BxPctrVVsbl = 1;
    showBox(true);
    // The rest starts each shown picture uncut and unzoomed with state 1, whatever `view`
    // currently holds.
    m_.ga.PctrClrDt(21);
    m_.ga.PctrTrDX = 1;
    cuts = PictureCuts{};
}

void Pictures::AddPctrCntrMv() {
    // Centres the box on the canvas; for example, a canvas 9000 twips wide and a view 3000 wide
    // give a left of 3000. A view larger than the canvas gives a negative offset.
    PctrVTp = (m_.cv.heightTwips() - viewHeightTwips()) / 2;
    PctrVLft = (m_.cv.widthTwips() - viewWidthTwips()) / 2;
    showBox(false);
}

// ---------------------------------------------------------------------------
// Dialogs and saving.

// The open dialog of either box: asks for a file and opens it with the
// box's own step; true when the step opened it without an error.
bool Pictures::openDialog(const char16_t* proc, bool (Pictures::*open)(const std::u16string&)) {
    // An unset dialog or a cancelled one both leave `path` empty, which counts as a cancel and
    // sets `AbortCd`.
    std::optional<std::u16string> path;
    if (askOpen) path = askOpen(PctrBoxFDr);
    if (!path) {
        m_.ui.setCaption(LblId::L2, u"");
        m_.AbortCd = kErrCancel;
        return false;
    }
    if (path->empty()) {
        m_.Err(ek::ErMsg, u"ファイル名がない", proc);
        return false;
    }
    // Success also needs `AbortCd` to be clear after the open step, so an abort raised during
    // loading counts as failure.
    return (this->*open)(*path) && m_.AbortCd == 0;
}

void Pictures::PctrOpnCpy() {
    if (!guard()) return;
    // The dialog flag is set only when the file actually opened.
    if (openDialog(u"PctrOpnCpy_Click", &Pictures::PctrFOpn)) PctrFOpnDlg = 1;
    guardEnd();
}

void Pictures::AddPctrOpn() {
    if (!guard()) return;
    if (openDialog(u"AddPctrOpn_Click", &Pictures::AddPctrOpnTr)) {
        AddPctrFOpnDlg = 1;
        // The hint follows the size and path that `opened` wrote into L2.
        m_.ui.setCaption(LblId::L2, m_.ui.caption(LblId::L2) + kMoveHint);
        if (printNamesChanged) printNamesChanged();
    }
    guardEnd();
}

void Pictures::PctrFSv(int md) {
    if (!guard()) return;
    struct End {
        Pictures& p;
        ~End() { p.guardEnd(); }
    } end{*this};
    // `md` 1 saves the graph area, and any other value saves the additional box.
    const std::u16string current = md == 1 ? m_.ga.PctrFlName : m_.ga.AddPctrFlName;
    // Saving the additional box needs a name, a nonzero box state and a shown view.
    if (md == 2 && (current.empty() || BxPctrVVsbl == 0 || !view)) {
        m_.ui.setCaption(LblId::L2, u"追加ピクチャーデータがない");
        return;
    }
    std::u16string folder = PctrBoxFDr, name;
    if (!current.empty()) {
        SplitPath sp = splitPath(current);
        if (!sp.folder.empty()) folder = sp.folder;
        name = sp.file;
    }
    std::optional<std::u16string> path;
    if (askSave) path = askSave(folder, name);
    if (!path) {
        m_.ui.setCaption(LblId::L4, u"");
        m_.AbortCd = kErrCancel;
        return;
    }
    if (path->empty()) {
        m_.Err(ek::ErMsg, u"ファイル名がない", u"PctrFSv");
        return;
    }
    // The graph area is grabbed from the canvas with its drawing. The additional box saves `view`,
    // the zoomed and cut copy, not `master`.
    std::shared_ptr<const Pixels> img = md == 1 ? std::shared_ptr<const Pixels>(m_.cv.grab()) : view;
    if (!img) {
        m_.PlatErr(kErrNoMemory, u"ピクチャーを作れない", u"PctrFSv");
        return;
    }
    // Always encodes BMP, whatever extension the chosen path has.
    FileResult r = replaceFile(u8(*path), encodeBmp(*img));
    if (!r) {
        if (r.err == FileErr::NotFound || r.err == FileErr::Access)
            m_.ui.setCaption(LblId::L2, u"ファイルが見つからない");
        else m_.PlatErr(75, u16(r.message), u"PctrFSv");
        return;
    }
    followFolder(*path);
    // Only a graph area save renames the picture; the additional box keeps its name.
    if (md == 1) m_.ga.PctrFlName = *path;
    m_.ui.setCaption(LblId::L4, u"保存 " + *path);
    used = true;
}

// `md` selects 1 canvas grab, 2 the view (only while the box is visible), 3 `master`, 4 `copy1`
// and 5 `copy2`. Any other value, or a missing picture, returns false with `bytes` untouched.
bool Pictures::boxBitmap(int md, std::string& bytes) {
    std::shared_ptr<const Pixels> img;
    switch (md) {
        case 1: img = m_.cv.grab(); break;
        case 2: img = boxVisible ? view : nullptr; break;
        case 3: img = master; break;
        case 4: img = copy1; break;
        case 5: img = copy2; break;
        default: return false;
    }
    if (!img) return false;
    bytes = encodeBmp(*img);
    return true;
}

std::u16string Pictures::snapshotPath(int md, int n) {
    std::u16string dir = files_ ? files_->binaryTempDir() : std::u16string();
    if (dir.empty()) return {};
    if (dir.back() != u'/') dir += u'/';
    // For example, `md` 2 and `n` 6 give "<temp>/Pctr2Temp6.BMP"; a missing `Files` or temp folder
    // gives an empty path.
    return dir + u"Pctr" + longText16(md) + u"Temp" + longText16(n) + u".BMP";
}

bool Pictures::PctrBnryMRc(int md, int n) {
    // The pause runs on every return, including the early ones.
    struct Pause {
        Pictures& p;
        ~Pause() {
            if (p.pause) p.pause(100);
        }
    } pauseAfter{*this};
    if (!files_ || n < 0 || n > 7) return false;
    const std::u16string path = snapshotPath(md, n);
    if (path.empty()) {
        m_.PlatErr(75, u"一時フォルダーを作成できない", u"PctrBnryMRc");
        return false;
    }
    std::string bytes;
    if (!boxBitmap(md, bytes)) {
        m_.ui.setCaption(LblId::L2, md == 1 ? u"ピクチャーファイルデータがない" : u"追加ピクチャーデータがない");
        return false;
    }
    FileResult r = replaceFixedFile(u8(path), bytes);
    if (!r) {
        if (r.err == FileErr::NotFound || r.err == FileErr::Access)
            m_.ui.setCaption(LblId::L2, u"ファイルが見つからない");
        else m_.PlatErr(75, u16(r.message), u"PctrBnryMRc");
        return false;
    }
    // The snapshot reaches memory `n` by loading the temp file just written; label L2 then shows
    // the name that memory holds.
    if (!files_->BnryFOpnTr(n, path)) return false;
    m_.ui.setCaption(LblId::L2, files_->bin[static_cast<size_t>(n)].name);
    used = true;
    return true;
}

void Pictures::showSlot(int n, int where) {
    // Memory 4 is refused because the non-quiet path copies the chosen memory into memory 4 before
    // loading it.
    if (!files_ || n < 0 || n > 7 || n == 4) return;
    // `where` 1 is the graph area, 2 the additional box, 4 `copy1` and 5 `copy2`; 4 and up run
    // without labels.
    const bool quiet = where >= 4;
    const char16_t* proc = where == 1   ? u"PctrBnryMShwPctrBx"
                           : where == 2 ? u"PctrBnryMShwAddPctrBx"
                           : where == 4 ? u"PctrBnryMShwCpy1PctrBx"
                                        : u"PctrBnryMShwCpy2PctrBx";
    const BinarySlot& s = files_->bin[static_cast<size_t>(n)];
    if (!s.set || s.data.empty()) {
        if (!quiet) m_.ui.setCaption(LblId::L2, u"BnryM" + longText16(n) + u" にデータがない");
        return;
    }
    if (!isPictureKind(classifyFile(s.name))) {
        if (!quiet) m_.ui.setCaption(LblId::L2, u"ピクチャーファイルでない  " + s.name);
        return;
    }
    if (quiet) {
        // The print preview's copies come straight from the memory.
        PictureHeader h;
        std::string err;
        // Quiet mode decodes the memory's bytes directly and touches neither box nor label, only
        // `copy1` or `copy2`.
        if (!readPictureHeader(s.data, h, err) || !checkPictureBudget(h, err)) return;
        std::shared_ptr<Pixels> p = pf_.decode(s.data, err);
        if (!p) return;
        p->bitsPerPixel = h.bitsPerPixel;
        (where == 4 ? copy1 : copy2) = p;
        used = true;
        return;
    }
    // A failed copy into memory 4 clears any abort code it raised, so the caller sees no abort.
    if (!files_->BnryM4Cpy(n)) {
        if (m_.AbortCd != 0) m_.AbortCd = 0;
        return;
    }
    // The picture is then loaded from memory 4's file name through `load`, so it is read from
    // disk, not from the memory's bytes.
    const std::u16string path = files_->bin[4].name;
    double size = 0;
    std::shared_ptr<Pixels> p = load(path, proc, size);
    if (!p) return;
    if (where == 1) {
        m_.ga.PctrFlName = path;
        setGraphPicture(p);
        m_.ui.setCaption(LblId::L2, path);
    } else {
        m_.ga.AddPctrFlName = path;
        setAddPicture(p);
        AddPctrBxVsbl();
        m_.ui.setCaption(LblId::L2, path);
        if (addPictureLoaded) addPictureLoaded();
    }
}

// Thin wrappers fixing `showSlot`'s `where` code.
void Pictures::PctrBnryMShwPctrBx(int n) { showSlot(n, 1); }
void Pictures::PctrBnryMShwAddPctrBx(int n) { showSlot(n, 2); }
void Pictures::PctrBnryMShwCpy1PctrBx(int n) { showSlot(n, 4); }
void Pictures::PctrBnryMShwCpy2PctrBx(int n) { showSlot(n, 5); }

// ---------------------------------------------------------------------------
// The clipboard.

void Pictures::ClpBGrfRcTr(int md) {
    if (!guard()) return;
    // Copying the additional box needs the same name, state and view conditions as saving it.
    if (md == 2 && (m_.ga.AddPctrFlName.empty() || BxPctrVVsbl == 0 || !view)) {
        m_.ui.setCaption(LblId::L2, u"ピクチャーファイルデータがない");
    } else {
        // The graph area goes to the clipboard as grabbed from the canvas, drawing included.
        std::shared_ptr<const Pixels> img = md == 1 ? std::shared_ptr<const Pixels>(m_.cv.grab()) : view;
        if (!img || !pf_.setClipboardPicture(*img)) {
            m_.PlatErr(kErrNoMemory, u"クリップボードに記録できない", u"ClpBGrfRcTr");
        } else {
            m_.ui.setCaption(LblId::L2,
                             md == 1 ? u"PctrBx からクリップボードにコピー" : u"AddPctrBx からクリップボードにコピー");
            used = true;
        }
    }
    guardEnd();
}

void Pictures::ClpBGrfShw(int md) {
    if (!guard()) return;
    struct End {
        Pictures& p;
        ~End() { p.guardEnd(); }
    } end{*this};
    // A clipboard holding text is left alone silently, as is one without a picture.
    if (pf_.clipboardHasText()) return;
    std::shared_ptr<Pixels> p = pf_.clipboardPicture();
    if (!p) return;
    if (!withinPictureBudget(p->width, p->height)) {
        m_.PlatErr(kErrBadPicture, u"ピクチャーが大きすぎる", u"ClpBGrfShw");
        return;
    }
    if (md == 1) {
        setGraphPicture(p);
        m_.ga.PctrFlSize = 0;
        // The name "ClpBrd.BMP" with size 0 gives later saves and `json` a name for a picture that
        // has no file.
        m_.ga.PctrFlName = u"ClpBrd.BMP";
        m_.ga.PctrClrDt(11);
        m_.ui.hideDataText();
    } else {
        m_.ga.AddPctrFlName = u"ClpBrd.BMP";
        setAddPicture(p);
        m_.ga.AddPctrFlSize = 0;
        AddPctrBxVsbl();
    }
}

// ---------------------------------------------------------------------------
// Moving, zooming, cutting, combining.

void Pictures::stepLabel() {
    // Reads the open prompt's mode from `TInputSw`, which `act`'s `prompt` sets. The cut values
    // follow the prompt's order: left, bottom, top, right.
    const std::u16string& mode = m_.tb.TInputSw;
    if (mode == u"AddPctrX") {
        m_.ui.setCaption(LblId::L2, u"倍率 = " + n16(m_.ga.PctrTrDX));
    } else if (mode == u"AddPctrShwEx") {
        m_.ui.setCaption(LblId::L2, u"左,下,上,右 = " + n16(cuts.left) + u"," + n16(cuts.bottom) + u"," +
                                        n16(cuts.top) + u"," + n16(cuts.right));
    }
}

void Pictures::PctrTrV(double dx, double dy) {
    // With `GtDIBtsSw` at 10, moves, cuts and zooms are ignored.
    if (m_.ga.GtDIBtsSw == 10) return;
    // Steps are in pixels and the box position is in twips, hence the conversion.
    PctrVLft += dx * kTwipsPerPixel;
    PctrVTp += dy * kTwipsPerPixel;
    showBox(false);
    stepLabel();
}

bool Pictures::redraw() {
    if (!master) return false;
    // Works in twips, as `zoomGeometry` expects. Example: a 400×300 px master at f=0.5 with no
    // cuts in state 2 gives a 200×150 px view.
    const double W = master->width * kTwipsPerPixel, H = master->height * kTwipsPerPixel;
    const double f = m_.ga.PctrTrDX;
    ZoomGeometry g = zoomGeometry(BxPctrVVsbl, W, H, f, cuts);
    const double wpx = std::round(g.boxW / kTwipsPerPixel), hpx = std::round(g.boxH / kTwipsPerPixel);
    // Boxes under one pixel after rounding, or beyond the pixel budget, are refused with a label
    // and leave the old view in place.
    if (!g.ok || wpx < 1 || hpx < 1 || !withinPictureBudget(static_cast<int64_t>(wpx), static_cast<int64_t>(hpx))) {
        m_.ui.setCaption(LblId::L2, u"範囲外");
        return false;
    }
    std::shared_ptr<Pixels> img =
        scaledCopy(*master, g.srcX / kTwipsPerPixel, g.srcY / kTwipsPerPixel, g.srcW / kTwipsPerPixel,
                   g.srcH / kTwipsPerPixel, static_cast<int>(wpx), static_cast<int>(hpx));
    if (!img) {
        m_.PlatErr(kErrNoMemory, u"メモリーが足りない", u"PctrTrV");
        return false;
    }
    // The scaled copy is marked 32-bit, whatever depth the master had.
    img->bitsPerPixel = 32;
    view = std::move(img);
    // A redrawn box moves to the top of the canvas, centred horizontally.
    PctrVTp = 0;
    PctrVLft = (m_.cv.widthTwips() - viewWidthTwips()) / 2;
    showBox(true);
    stepLabel();
    return true;
}

void Pictures::cutEnter(const std::u16string& text) {
    if (m_.ga.GtDIBtsSw == 10) return;
    std::u16string t = text;
    while (!t.empty() && t.back() == u' ') t.pop_back();
    while (!t.empty() && t.front() == u' ') t.erase(t.begin());
    // "0" clears all cuts. Any other text needs at least three commas, and missing numbers are
    // padded with 0 in the order left, bottom, top, right.
    if (t == u"0") {
        cuts = PictureCuts{};
    } else {
        size_t commas = 0;
        for (char16_t c : t) commas += c == u',';
        if (commas < 3) {
            m_.ui.setCaption(LblId::L2, u" ,がない");
            return;
        }
        std::vector<double> v = promptNumbers(t);
        v.resize(4, 0.0);
        cuts.left = v[0];
        cuts.bottom = v[1];
        cuts.top = v[2];
        cuts.right = v[3];
    }
    // The cuts are stored even when no picture is shown; they apply at the next redraw.
    if (BxPctrVVsbl < 1) {
        m_.ui.setCaption(LblId::L2, u"追加ピクチャーが表示されてない");
        return;
    }
    // Cutting an unzoomed box (1 or 3) gives 3, and cutting a zoomed box (2 or 23) gives 23.
    // `zoomGeometry` treats 23 like 2, so cuts after a zoom are in picture units, while 3 and
    // later 32 take cuts in zoomed units. State 32 stays 32.
    if (BxPctrVVsbl == 1 || BxPctrVVsbl == 3) BxPctrVVsbl = 3;
    else if (BxPctrVVsbl == 2 || BxPctrVVsbl == 23) BxPctrVVsbl = 23;
    redraw();
}

void Pictures::zoomEnter(const std::u16string& text) {
    if (m_.ga.GtDIBtsSw == 10) return;
    std::vector<double> v = promptNumbers(text);
    // The factor is stored before any check; empty text gives 0, which fails the range check and
    // resets it to 1.
    const double f = v.empty() ? 0 : v[0];
    m_.ga.PctrTrDX = f;
    if (BxPctrVVsbl < 1) {
        m_.ui.setCaption(LblId::L2, u"追加ピクチャーが表示されてない");
        return;
    }
    if (f >= 0.01 && f <= 10) {
        m_.ui.setCaption(LblId::L2, n16(f) + u" 倍   ( OFF ⇒  Escキー )");
        // Zooming takes 1 or 2 to 2 and 3 or 32 to 32; state 23 stays 23.
        if (BxPctrVVsbl == 1 || BxPctrVVsbl == 2) BxPctrVVsbl = 2;
        else if (BxPctrVVsbl == 3 || BxPctrVVsbl == 32) BxPctrVVsbl = 32;
        redraw();
    } else {
        m_.ga.PctrTrDX = 1;
        m_.ui.setCaption(LblId::L2, u"0.01 ～ 10");
    }
}

void Pictures::AddPctrAddTr() {
    if (!guard()) return;
    struct End {
        Pictures& p;
        ~End() { p.guardEnd(); }
    } end{*this};
    if (BxPctrVVsbl < 1 || !master) {
        m_.ui.setCaption(LblId::L2, u"追加ピクチャーが表示されてない");
        return;
    }
    const double f = m_.ga.PctrTrDX;
    // State 1 is passed as 2. The picture is painted from `master` at full resolution, not from
    // the already scaled view.
    ZoomGeometry g = zoomGeometry(BxPctrVVsbl == 1 ? 2 : BxPctrVVsbl, master->width * kTwipsPerPixel,
                                  master->height * kTwipsPerPixel, f, cuts);
    if (!g.ok) {
        m_.ui.setCaption(LblId::L2, u"範囲外");
        return;
    }
    const double k = kTwipsPerPixel;
    // Source and destination go from twips to pixels; the destination is the box's current
    // position, so a moved box paints where it sits.
    m_.cv.paintPicture(*master, g.srcX / k, g.srcY / k, g.srcW / k, g.srcH / k, PctrVLft / k, PctrVTp / k, g.boxW / k,
                       g.boxH / k);
    // The additional box is cleared after painting, keeping `master` for `AddPctrOpnShw`.
    AddPctrClr();
    m_.ga.PctrSclPrntMd(5);
    // Unlike the prompt, label L4 lists the cuts as left, top, right, bottom.
    m_.ui.setCaption(LblId::L4, u"倍率 = " + n16(f) + u"    左,上,右,下 = " + n16(cuts.left) + u"," + n16(cuts.top) +
                                    u"," + n16(cuts.right) + u"," + n16(cuts.bottom));
    used = true;
}

// ---------------------------------------------------------------------------
// Showing again, clearing, reset.

void Pictures::AddPctrOpnShw() {
    // Works after `AddPctrClr` (state -1, `master` kept) but not after `PctrMmryClr`, which sets
    // state 0 and drops `master`.
    if (BxPctrVVsbl != 0 && master) {
        view = master;
        AddPctrBxVsbl();
    } else {
        m_.ui.setCaption(LblId::L2, u"ファイルデータがない");
    }
}

void Pictures::AddPctrClr() {
    // With nothing shown or kept, the call is a no-op.
    if (BxPctrVVsbl == 0) return;
    view = nullptr;
    if (m_.ui.dataTextVisible()) m_.ui.setCaption(LblId::L2, u"追加ピクチャーボックス クリア");
    AddPctrFOpnDlg = 0;
    // State -1 marks a cleared box whose `master` can still be shown again.
    BxPctrVVsbl = -1;
    boxVisible = false;
    showBox(true);
}

void Pictures::PctrBClr() {
    m_.cv.setBackground(nullptr);
    graphBits = 0;
    m_.ga.PctrBClr();
    PctrFOpnDlg = 0;
    if (m_.ui.dataTextVisible()) m_.ui.setCaption(LblId::L2, u"ピクチャーボックス クリア");
}

// `AddPctrClr` must run while the state is still nonzero, otherwise it would skip clearing the
// view.
void Pictures::PctrMmryClr() {
    AddPctrClr();
    PctrBClr();
    BxPctrVVsbl = 0;
    m_.ga.AddPctrFlName.clear();
    AddPctrMFlName.clear();
    master = nullptr;
    m_.ui.setCaption(LblId::L2, u"ピクチャーメモリを消去");
}

void Pictures::pictureReset() {
    m_.cv.setBackground(nullptr);
    graphBits = 0;
    m_.ga.GtDIBtsSw = 0;
    m_.ga.PctrTrDX = 1;
    cuts = PictureCuts{};
    m_.ga.PntrMvDfN = 10;
    m_.ga.PctrMvDfPs = 20;
    m_.ga.PctrMvDfMs = -10;
    m_.ga.PctrFntINI();
}

void Pictures::PctrINITr() {
    // Skipped while the machine is busy; this reset does not take the menu guard.
    if (m_.Busy) return;
    pictureReset();
    PctrBClr();
    m_.ui.setCaption(LblId::L4, u"  PFnSz=" + n16(m_.ga.PFnSz) + u"  PFClr=" + colorHex(m_.ga.PFClr));
    m_.ui.setCaption(LblId::L2, u"PctrBx(XY軸色, 背景色, フォント)を初期化");
}

void Pictures::AddPctrChngRc() {
    // Records the shown view into memory 6 and loads it back, so the zoomed and cut picture
    // becomes the new `master`, at state 1 and uncut.
    if (PctrBnryMRc(2, 6)) PctrBnryMShwAddPctrBx(6);
}

void Pictures::PctrBxShwAddPctrBx() {
    // Snapshots the graph area with its drawing into memory 0 and shows it in the additional box;
    // this replaces whatever memory 0 held.
    if (!PctrBnryMRc(1, 0)) return;
    PctrBnryMShwAddPctrBx(0);
    m_.ui.setCaption(LblId::L2, m_.ui.caption(LblId::L2) + kMoveHint);
}

// ---------------------------------------------------------------------------
// Prompts.

void Pictures::memoryPrompt(const std::u16string& text, bool addBox) {
    std::vector<double> v = promptNumbers(text);
    if (v.empty()) return;
    // The first number is taken as a rounded absolute value: "-2.6" gives 3 and "7" is clamped to
    // 3. Memory 4 is ignored, so only memories 0 to 3 are shown.
    long n = std::lround(std::fabs(v[0]));
    if (n == 4) return;
    if (n > 3) n = 3;
    if (addBox) PctrBnryMShwAddPctrBx(static_cast<int>(n));
    else PctrBnryMShwPctrBx(static_cast<int>(n));
}

void Pictures::setPictureStep(const std::u16string& text) {
    const double v = leadingNumber(text);
    if (v >= 1 && v <= 100) {
        // One value sets both directions; for example, "15" gives +15 and -15. Values outside 1 to
        // 100 leave the steps unchanged.
        m_.ga.PctrMvDfPs = v;
        m_.ga.PctrMvDfMs = -v;
        m_.ui.setCaption(LblId::L2, u"ピクチャー移動量 = " + n16(v) + u" [Pixel]");
    } else {
        m_.ui.setCaption(LblId::L2, u"1 ～ 100 [Pixel]");
    }
}

void Pictures::setPointerStep(const std::u16string& text) {
    const double v = leadingNumber(text);
    if (v >= 1 && v <= 200) {
        // Rounded to whole pixels, so "12.4" gives 12.
        m_.ga.PntrMvDfN = static_cast<int32_t>(std::lround(v));
        m_.ui.setCaption(LblId::L2, u"ポインタ移動量 = " + n16(v) + u" [Pixel]");
    } else {
        m_.ui.setCaption(LblId::L2, u"1 ～ 200 [Pixel]");
    }
}

// Returns false for modes these prompts do not own, so the caller can route them elsewhere.
bool Pictures::promptEnter(const std::u16string& mode, const std::u16string& text) {
    if (mode == u"MPctrShw" || mode == u"MAddPctrShw") memoryPrompt(text, mode == u"MAddPctrShw");
    else if (mode == u"AddPctrShwEx") cutEnter(text);
    else if (mode == u"AddPctrX") zoomEnter(text);
    else if (mode == u"AddPctrMvDf") setPictureStep(text);
    else if (mode == u"PntrMvDf") setPointerStep(text);
    else return false;
    return true;
}

bool Pictures::promptChanged(const std::u16string& mode, const std::u16string& text) {
    // Only the step prompts take effect on every edit; cuts, zoom and memory choices wait for
    // enter.
    if (mode == u"AddPctrMvDf") setPictureStep(text);
    else if (mode == u"PntrMvDf") setPointerStep(text);
    else return false;
    return true;
}

// ---------------------------------------------------------------------------
// Items by name.

bool Pictures::act(const std::string& name) {
    auto prompt = [&](const char16_t* mode, const std::u16string& text, int width, const char16_t* lbl2,
                      const char16_t* hint) {
        if (!guard()) return;
        m_.tb.TInputSw = mode;
        m_.ui.setCaption(LblId::L2, lbl2);
        if (openPrompt) openPrompt(mode, text, width, lbl2, hint);
        guardEnd();
    };
    auto moveBy = [&](int sx, int sy) {
        // Returns false so the caller's default handling of the key can run.
        if (BxPctrVVsbl <= 0) return false;  // the text box scrolls instead
        const double dx = sx > 0 ? m_.ga.PctrMvDfPs : sx < 0 ? m_.ga.PctrMvDfMs : 0;
        const double dy = sy > 0 ? m_.ga.PctrMvDfPs : sy < 0 ? m_.ga.PctrMvDfMs : 0;
        PctrTrV(dx, dy);
        return true;
    };
    auto pointer = [&](int sx, int sy) {
        if (movePointer) movePointer(sx * m_.ga.PntrMvDfN, sy * m_.ga.PntrMvDfN);
        return true;
    };
    const std::string& n = name;
    // `used` is set for every name, even one that turns out not to be handled.
    used = true;
    if (n == "AddPctrOpn") AddPctrOpn();
    else if (n == "PctrOpnCpy") PctrOpnCpy();
    else if (n == "PctrFSvAddPctrBx") PctrFSv(2);
    else if (n == "PctrFSvPctrBx") PctrFSv(1);
    else if (n.rfind("BnryMRcPctrBxM", 0) == 0 && n.size() == 15 && n[14] >= '1' && n[14] <= '3')
        PctrBnryMRc(1, n[14] - '0');
    else if (n.rfind("BnryMRcAddPctrBxM", 0) == 0 && n.size() == 18 && n[17] >= '1' && n[17] <= '3')
        PctrBnryMRc(2, n[17] - '0');
    else if (n == "PctrBxShwAddPctrBx") PctrBxShwAddPctrBx();
    else if (n == "AddPctrMmryShw")
        prompt(u"MAddPctrShw", u"0", 585, u"BnryM データを AddPctrBx に表示　( OFF ⇒  Escキー )", u"");
    else if (n == "PctrMmryShw")
        prompt(u"MPctrShw", u"0", 585, u"BnryM データを PctrBx に表示　( OFF ⇒  Escキー )", u"");
    else if (n == "AddPctrChngRc") AddPctrChngRc();
    else if (n == "AddPctrAddTr") AddPctrAddTr();
    else if (n == "ClpBGrfRcImg") ClpBGrfRcTr(1);
    else if (n == "ClpBGrfRcPctr") ClpBGrfRcTr(2);
    else if (n == "ClpBGrfShwPctrBx") ClpBGrfShw(1);
    else if (n == "ClpBGrfShwAddPctrBx") ClpBGrfShw(2);
    else if (n == "AddPctrOpnShw") AddPctrOpnShw();
    else if (n == "AddPctrClr") AddPctrClr();
    else if (n == "PctrBClr") PctrBClr();
    else if (n == "PctrMmryClr") PctrMmryClr();
    else if (n == "AddPctrShwEx")
        prompt(u"AddPctrShwEx",
               n16(cuts.left) + u"," + n16(cuts.bottom) + u"," + n16(cuts.top) + u"," + n16(cuts.right), 4000,
               u"ピクチャー領域削除[左,下,上,右] ( OFF ⇒  Escキー )", u"ピクチャー領域削除[左,下,上,右]");
    else if (n == "AddPctrX")
        prompt(u"AddPctrX", n16(m_.ga.PctrTrDX), 585, u"縮小拡大   ( OFF ⇒  Escキー )", u"縮小拡大  0.01 ～ 10[倍]");
    else if (n == "AddPctrMvDf")
        prompt(u"AddPctrMvDf", n16(m_.ga.PctrMvDfPs), 585, u"ピクチャー移動量   ( OFF ⇒  Escキー )",
               u"ピクチャー移動量  1 ～ 100 [Pixel]");
    else if (n == "PntrMvDf")
        prompt(u"PntrMvDf", n16(m_.ga.PntrMvDfN), 585, u"ポインタ移動量   ( OFF ⇒  Escキー )",
               u"ポインタ移動量  1 ～ 200 [Pixel]");
    else if (n == "PctrINITr") PctrINITr();
    else if (n == "PctrMvLeft") return moveBy(-1, 0);
    else if (n == "PctrMvRight") return moveBy(1, 0);
    else if (n == "PctrMvUp") return moveBy(0, -1);
    else if (n == "PctrMvDown") return moveBy(0, 1);
    else if (n == "AddPctrCntrMv") AddPctrCntrMv();
    else if (n == "PntrMvLeft") return pointer(-1, 0);
    else if (n == "PntrMvRight") return pointer(1, 0);
    else if (n == "PntrMvUp") return pointer(0, -1);
    else if (n == "PntrMvDown") return pointer(0, 1);
    else if (n == "PntrCntr") {
        // The pointer is switched on first when it is off, so centring it has an effect.
        if (m_.ga.GrfPtSw == 0) m_.ga.GrfPtON();
        if (pointerToCentre) pointerToCentre();
    } else return false;
    return true;
}

// ---------------------------------------------------------------------------
// The language, the colour data and the runner.

bool Pictures::control(Machine& m, const std::u16string& w) {
    (void)m;
    // Handles the language's control words; any other word returns false.
    if (w == u"PC") PctrBClr();
    else if (w == u"AC") AddPctrClr();
    else if (w == u"PMC") PctrMmryClr();
    else return false;
    return true;
}

// Mode 11 reports the graph background with its recorded depth, 20 the visible view as 32-bit, and
// 21 `master` with its own depth. Other modes return false; otherwise `ok` says whether a picture
// exists.
bool Pictures::pictureInfo(Machine& m, int mode, BitmapInfo& bi, std::u16string& err, bool& ok) {
    (void)m;
    (void)err;
    const Pixels* p = nullptr;
    int bits = 32;
    if (mode == 11) {
        p = m_.cv.background().get();
        bits = graphBits;
    } else if (mode == 20) {
        p = boxVisible ? view.get() : nullptr;
    } else if (mode == 21) {
        p = master.get();
        if (p) bits = p->bitsPerPixel;
    } else {
        return false;
    }
    ok = p != nullptr;
    if (p) {
        bi.width = p->width;
        bi.height = p->height;
        // A depth of 0, as left by a cleared graph picture, is reported as 32.
        bi.bitsPerPixel = bits > 0 ? bits : 32;
        bi.dataSize = Pixels::bitmapDataSize(p->width, p->height, bi.bitsPerPixel);
    }
    return true;
}

void Pictures::json(std::string& o) const {
    // Writes a member with a leading comma, so it must follow an earlier member of the enclosing
    // object.
    o += ",\"pictures\":";
    if (!used) {
        o += "null";
        return;
    }
    auto s = [](const std::u16string& t) { return jsonStr(u8(t)); };
    o += "{\"BxPctrVVsbl\":" + std::to_string(BxPctrVVsbl);
    o += ",\"PctrTrDX\":" + jsonNum(m_.ga.PctrTrDX);
    o += ",\"cuts\":{\"left\":" + jsonNum(cuts.left) + ",\"bottom\":" + jsonNum(cuts.bottom) +
         ",\"top\":" + jsonNum(cuts.top) + ",\"right\":" + jsonNum(cuts.right) + "}";
    o += ",\"AddPctrBx\":{\"visible\":" + std::string(boxVisible ? "true" : "false") +
         ",\"left\":" + jsonNum(PctrVLft) + ",\"top\":" + jsonNum(PctrVTp) + ",\"width\":" + jsonNum(viewWidthTwips()) +
         ",\"height\":" + jsonNum(viewHeightTwips()) + "}";
    // The master's size is written in twips, like the box position and size.
    if (master)
        o += ",\"master\":{\"width\":" + jsonNum(master->width * kTwipsPerPixel) +
             ",\"height\":" + jsonNum(master->height * kTwipsPerPixel) + "}";
    else o += ",\"master\":null";
    o += ",\"PctrFlName\":" + s(m_.ga.PctrFlName) + ",\"AddPctrFlName\":" + s(m_.ga.AddPctrFlName) +
         ",\"AddPctrMFlName\":" + s(AddPctrMFlName);
    o += ",\"PctrFlSize\":" + jsonNum(m_.ga.PctrFlSize) + ",\"AddPctrFlSize\":" + jsonNum(m_.ga.AddPctrFlSize);
    o += ",\"PctrFOpnDlg\":" + std::to_string(PctrFOpnDlg) + ",\"AddPctrFOpnDlg\":" + std::to_string(AddPctrFOpnDlg);
    o += ",\"PctrMvDfPs\":" + jsonNum(m_.ga.PctrMvDfPs) + ",\"PctrMvDfMs\":" + jsonNum(m_.ga.PctrMvDfMs) +
         ",\"PntrMvDfN\":" + std::to_string(m_.ga.PntrMvDfN);
    std::u16string tp;
    // `TPOpen` is written as its single kind character, or as an empty string when unset.
    if (files_ && files_->TPOpen) tp = std::u16string(1, files_->TPOpen);
    o += ",\"TPOpen\":" + s(tp) + "}";
}

}  // namespace miqor
