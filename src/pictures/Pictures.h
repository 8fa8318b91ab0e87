// Pictures: the graph area's picture, the additional picture box
// "AddPctrBx" (BxPctrV) with its master copy BxPctrM, the two working
// copies of the print preview, snapshots into the binary memories, the
// clipboard's pictures, moving, zooming, cutting and combining.
//
// Other parts call the operations below by these names: the "%JFL" words,
// the recent files, start-up, the database window, the serial line and the
// print window.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Subsystem.h"
#include "graphics/Pixels.h"
#include "pictures/PictureFile.h"
#include "pictures/PicturePlatform.h"

namespace miqor {

class Files;

// One menu item or key of the pictures, by its real name. The window builds
// its menus and key table from this list and the runner's steps find their
// names in it; both run the item through Pictures::act.
struct PictureItem {
    const char* name;
    const char* caption;  // UTF-8; empty for key-only actions
    const char* menu;     // "MenuGraph", "MenuGraph/Rc", "MenuGraph/Shw", "MenuEdit", "MenuEdit/Set", "MenuInit", ""
    const char* keys;     // key-sequence text ("Shift+F5"), empty for none
};
const std::vector<PictureItem>& pictureItems();
// The item whose key-sequence text is keys ("Alt+Right"), or null.
const PictureItem* pictureItemForKey(const std::string& keys);

// The cuts at the four edges, in twips (absolute values).
struct PictureCuts {
    double left = 0, bottom = 0, top = 0, right = 0;
};

// Box size and source rectangle of the master for a zoom state (twips).
struct ZoomGeometry {
    bool ok = false;  // false: out of range ("範囲外")
    double boxW = 0, boxH = 0;
    double srcX = 0, srcY = 0, srcW = 0, srcH = 0;
};
// State 2 and 23 (and 1): the zoom applies to the cut picture; 3 and 32:
// the cuts apply to the zoomed picture, painted from the master rectangle
// (L/f, T/f) of size (W - (L+R)/f) x (H - (T+D)/f).
ZoomGeometry zoomGeometry(int state, double W, double H, double f, const PictureCuts& c);

class Pictures : public Subsystem {
public:
    Pictures(Machine& m, PicturePlatform& platform, Files* files);
    ~Pictures() override;

    // ---- operations used by other parts -------------------------------
    bool PctrFOpn(const std::u16string& path);      // a picture file into the graph area
    bool AddPctrOpnTr(const std::u16string& path);  // a picture file into the additional box
    // A picture file shown in the additional box (memory display): master
    // and box get it, then AddPctrBxVsbl. False after a report.
    bool showInAddBox(const std::u16string& path);
    // Snapshot of box md (1 graph area, 2 additional box, 3 master, 4 and 5
    // the working copies) into binary memory slot n.
    bool PctrBnryMRc(int md, int n);
    void PctrBnryMShwPctrBx(int n);
    void PctrBnryMShwAddPctrBx(int n);
    void PctrBnryMShwCpy1PctrBx(int n);
    void PctrBnryMShwCpy2PctrBx(int n);
    void AddPctrBxVsbl();  // centre, show, state 1, colour data (21), zoom 1, no cuts
    void AddPctrCntrMv();  // centre the additional box over the graph area
    // The persistent image of box md as a bitmap file (the serial line).
    bool boxBitmap(int md, std::string& bytes);
    // The graph area's picture file loaded again, as a load does (the end
    // of the print preview); nothing changes when it cannot be read.
    void restoreGraphPicture();

    // ---- menu items and keys (by real name) ----------------------------
    // Runs an item of pictureItems(); false for a name that is not one, or
    // for an Alt+arrow with no additional picture shown (the text box
    // scrolls then).
    bool act(const std::string& name);
    void PctrOpnCpy();  // the open dialog for the graph area
    void AddPctrOpn();  // the open dialog for the additional box
    void PctrFSv(int md);
    void ClpBGrfRcTr(int md);
    void ClpBGrfShw(int md);
    void AddPctrAddTr();  // F8
    void AddPctrOpnShw();
    void AddPctrClr();
    void PctrBClr();
    void PctrMmryClr();
    void pictureReset();  // the reset part of PctrINITr (also the settings' INIPctr)
    void PctrINITr();
    void AddPctrChngRc();
    void PctrBxShwAddPctrBx();
    void PctrTrV(double dx, double dy);  // move the additional box by pixels

    // ---- prompts ----------------------------------------------------------
    // The modes "MPctrShw", "MAddPctrShw", "AddPctrShwEx", "AddPctrX" apply
    // on Enter; "AddPctrMvDf" and "PntrMvDf" at every change.
    bool promptEnter(const std::u16string& mode, const std::u16string& text);
    bool promptChanged(const std::u16string& mode, const std::u16string& text);
    void memoryPrompt(const std::u16string& text, bool addBox);
    void cutEnter(const std::u16string& text);
    void zoomEnter(const std::u16string& text);
    void setPictureStep(const std::u16string& text);
    void setPointerStep(const std::u16string& text);

    PicturePlatform& platform() { return pf_; }

    // ---- state --------------------------------------------------------------
    int16_t BxPctrVVsbl = 0;
    PictureCuts cuts;
    double PctrVLft = 0, PctrVTp = 0;  // twips from the graph area's top left corner
    bool boxVisible = false;
    std::u16string AddPctrMFlName;
    int16_t PctrFOpnDlg = 0, AddPctrFOpnDlg = 0;
    std::u16string PctrBoxFDr;
    PictureRef master, view, copy1, copy2;
    int graphBits = 0;  // bits per pixel of the graph area's picture as it came
    bool used = false;

    double viewWidthTwips() const { return view ? view->width * 15.0 : 0; }
    double viewHeightTwips() const { return view ? view->height * 15.0 : 0; }

    // ---- the window's parts (unset headless) --------------------------------
    // Dialogs: the chosen path, nullopt when cancelled.
    std::function<std::optional<std::u16string>(const std::u16string& folder)> askOpen;
    std::function<std::optional<std::u16string>(const std::u16string& folder, const std::u16string& name)> askSave;
    // Opens the prompt box in a mode: initial text, width in twips, Lbl2
    // text and the hint shown while the pointer is over it.
    std::function<void(const std::u16string& mode, const std::u16string& text, int width, const std::u16string& lbl2,
                       const std::u16string& hint)>
        openPrompt;
    // The additional box changed: image (true) or only place and visibility.
    std::function<void(bool image)> boxChanged;
    // Pointer moves by pixels; the pointer to the graph area's centre.
    std::function<void(int dx, int dy)> movePointer;
    std::function<void()> pointerToCentre;
    // Pause with events processed (ms).
    std::function<void(int ms)> pause;
    // The print window refreshes its header's file names.
    std::function<void()> printNamesChanged;
    // The additional picture was loaded (the print preview's data is stale).
    std::function<void()> addPictureLoaded;

    // ---- the language and the runner -------------------------------------
    bool control(Machine& m, const std::u16string& word) override;
    bool pictureInfo(Machine& m, int mode, BitmapInfo& bi, std::u16string& err, bool& ok) override;
    void resetPictures(Machine& m) override {
        (void)m;
        pictureReset();
    }
    void json(std::string& out) const override;

private:
    // Reads and decodes a picture file; nothing changes on failure (a
    // report, or "ファイルが見つからない" for a missing file).
    std::shared_ptr<Pixels> load(const std::u16string& path, const char16_t* proc, double& size);
    std::shared_ptr<Pixels> loadQuiet(const std::u16string& path);
    void setGraphPicture(PictureRef p);
    void setAddPicture(PictureRef p);
    void followFolder(const std::u16string& path);
    void opened(const std::u16string& path, double size, char16_t kind);
    void toSlot0(const std::u16string& path, const Pixels& p);
    bool redraw();
    void showBox(bool image);
    bool guard();  // the menu operation guard
    void guardEnd();
    bool openDialog(const char16_t* proc, bool (Pictures::*open)(const std::u16string&));
    std::u16string snapshotPath(int md, int n);
    void showSlot(int n, int where);  // 1 graph, 2 additional, 4 copy 1, 5 copy 2
    void stepLabel();                 // Lbl2 while the zoom or the cut prompt is open

    Machine& m_;
    PicturePlatform& pf_;
    Files* files_;
};

}  // namespace miqor
