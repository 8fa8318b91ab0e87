// The calculation window as the interpreter sees it: captions, the main
// text box, the data text box, the clipboard, the event pump and the clock.
// The Qt window implements this; headless runs and tests use a plain one.
#pragma once
#include <cstdint>
#include <string>

namespace miqor {

// The window's layout number and shares (settings WndSt, TPSz..., ScrMd,
// SmlSz). The window owns them; the error report and the position display
// read them.
struct WindowLayout {
    int16_t WndLayout = 0;                                                     // layout number (WndSt)
    double TPSz0 = 0.4, TPSzS = 0.4, TPSzL = 0.4, TPSzP = 0.15, TPSzT = 0.85;  // text box shares
    double ScrMd = 0.55, SmlSz = 0.4;                                          // screen mode and small size

    // How far a second error report moves down on the graph area.
    int32_t errYStep() const;
};

enum class LblId : int { L1 = 1, L2, L3, L4, L5, L6, L7, L8, L9, L10, L11, L12, PgMssg = 99, LCrMv, LSrRrArLmt };

class Surface {
public:
    virtual ~Surface() = default;

    WindowLayout layout;

    // Status labels.
    virtual void setCaption(LblId id, const std::u16string& text) = 0;
    virtual std::u16string caption(LblId id) const = 0;
    virtual void setLabelColor(LblId id, uint32_t color) {
        (void)id;
        (void)color;
    }

    // Main text box TFX: the shown page, CR LF kept, and its caret (0-based).
    virtual std::u16string mainText() const = 0;
    virtual void setMainText(const std::u16string& text) = 0;
    // The same without a copy of the text in between, where the box can.
    virtual void appendMainText(std::u16string& out) const { out += mainText(); }
    virtual size_t mainTextSize() const { return mainText().size(); }
    virtual void takeMainText(std::u16string&& text) { setMainText(text); }
    virtual int32_t caret() const = 0;
    virtual void setCaret(int32_t pos) = 0;
    virtual bool mainTextVisible() const { return true; }
    // Selection of TFX: starts at the caret, length in model characters.
    virtual int32_t selectionLength() const { return 0; }
    virtual void setSelection(int32_t start, int32_t length) {
        (void)length;
        setCaret(start);
    }
    // Replaces [start, start + length) of the shown page as an edit of the
    // box (its own undo keeps it); the caret goes after the new text.
    virtual void replaceRange(int32_t start, int32_t length, const std::u16string& text) {
        std::u16string t = mainText();
        t.replace(static_cast<size_t>(start), static_cast<size_t>(length), text);
        setMainText(t);
        setCaret(start + static_cast<int32_t>(text.size()));
    }

    // Data text box BxTxD: the shown text, CR LF kept.
    virtual std::u16string dataText() const = 0;
    virtual void setDataText(const std::u16string& text) = 0;
    virtual void appendDataText(const std::u16string& tail) { setDataText(dataText() + tail); }
    virtual void hideDataText() {}
    // Length of the data box text in model characters (CR LF counts two).
    virtual size_t dataTextSize() const { return dataText().size(); }
    virtual void showDataText() {}  // make the data box visible and focus it
    virtual bool dataTextVisible() const { return true; }
    virtual void focusMainText() {}

    virtual void setClipboardText(const std::u16string& text) { (void)text; }
    virtual std::u16string clipboardText() const { return {}; }

    // Let the user interface process pending events. Must be cheap when
    // nothing is pending.
    virtual void yield() {}
    // Repaint now (graph area, labels) regardless of the yield throttle.
    virtual void flush() {}
    virtual void setBusyPointer(bool busy) { (void)busy; }
    virtual void stopTimers() {}
    virtual void showMainWindow() {}

    // The machine changed what the window shows of it: the look of both text
    // boxes (font, colours, tab stops), the main box font back to its
    // settings, and the graph area's coordinate boxes, pointer and focus.
    virtual void textLookChanged() {}
    virtual void textFontReset() {}
    virtual void graphUiChanged() {}

    // Millisecond clock.
    virtual double msClock() const = 0;
};

}  // namespace miqor
