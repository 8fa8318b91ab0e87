// A window surface without a window: keeps captions and texts in memory.
// Used by the headless runner and by the tests.
#pragma once
#include <chrono>
#include <functional>
#include <map>

#include "engine/Surface.h"

namespace miqor {

class PlainSurface : public Surface {
public:
    // Captions and texts are kept only in these members; nothing is drawn.
    void setCaption(LblId id, const std::u16string& text) override { captions[id] = text; }
    std::u16string caption(LblId id) const override {
        auto it = captions.find(id);
        // A caption that was never set reads as an empty string.
        return it == captions.end() ? std::u16string() : it->second;
    }
    std::u16string mainText() const override { return main; }
    void setMainText(const std::u16string& t) override { main = t; }
    void appendMainText(std::u16string& out) const override { out += main; }
    size_t mainTextSize() const override { return main.size(); }
    void takeMainText(std::u16string&& t) override { main = std::move(t); }
    int32_t caret() const override { return caretPos; }
    // Clamps the caret to 0..size of the main text and clears any selection.
    void setCaret(int32_t p) override {
        if (p < 0) p = 0;
        if (p > static_cast<int32_t>(main.size())) p = static_cast<int32_t>(main.size());
        caretPos = p;
        selLen = 0;
    }
    int32_t selectionLength() const override { return selLen; }
    void setSelection(int32_t start, int32_t length) override {
        setCaret(start);
        int32_t room = static_cast<int32_t>(main.size()) - caretPos;
        // Clamps the length to the characters after the caret. For example, with 10 characters,
        // setSelection(8, 5) gives caret 8 and length 2.
        selLen = length < 0 ? 0 : (length > room ? room : length);
    }
    std::u16string dataText() const override { return data; }
    void setDataText(const std::u16string& t) override { data = t; }
    void appendDataText(const std::u16string& tail) override { data += tail; }
    size_t dataTextSize() const override { return data.size(); }
    void showDataText() override { dataVisible = true; }
    void hideDataText() override { dataVisible = false; }
    bool dataTextVisible() const override { return dataVisible; }
    void setClipboardText(const std::u16string& t) override { clipboard = t; }
    std::u16string clipboardText() const override { return clipboard; }
    // Counts yields and runs the hook after each one, so a runner or test can observe progress or
    // stop a program.
    void yield() override {
        ++yields;
        if (onYield) onYield();
    }
    double msClock() const override {
        using namespace std::chrono;
        // Uses steady_clock, so the difference between two readings is elapsed milliseconds even
        // if the wall clock changes.
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    }

    // Public so tests can read and set the state directly. The data text starts out visible.
    std::map<LblId, std::u16string> captions;
    std::u16string main, data, clipboard;
    int32_t caretPos = 0, selLen = 0;
    bool dataVisible = true;
    long yields = 0;
    std::function<void()> onYield;
};

}  // namespace miqor
