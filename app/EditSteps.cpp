/*
 * Turns the runner's text steps into calls on the editor and the search window. A focus (main
 * text, find box, replace box or prompt) decides where typed text, Enter and keys go. The
 * constructor registers both with the machine's subsystems and wires their callbacks, so an editor
 * prompt moves focus to the prompt box and the search window reaches the surface's clipboard. step
 * splits its argument into a first word and a rest; for menu, key and click steps the rest answers
 * any prompt that the action opened. json appends the main text, page state, selection, label
 * captions and clipboard as JSON members.
 */
#include "EditSteps.h"

#include "engine/Json.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/PlainSurface.h"
#include "help/Help.h"
#include "search/MainText.h"

namespace miqor {

// Works on UTF-16 code units after conversion. An unknown escape keeps only its letter ("\x" gives
// "x", "\\" gives "\"), and a lone backslash at the end stays as it is.
std::u16string unescapeStep(const std::string& s) {
    std::u16string in = u16(s), out;
    auto hex = [](char16_t h) -> int {
        if (h >= u'0' && h <= u'9') return h - u'0';
        if (h >= u'a' && h <= u'f') return h - u'a' + 10;
        if (h >= u'A' && h <= u'F') return h - u'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != u'\\' || i + 1 >= in.size()) {
            out += in[i];
            continue;
        }
        char16_t c = in[++i];
        if (c == u'r') out += u'\r';
        else if (c == u'n') out += u'\n';
        else if (c == u't') out += u'\t';
        else if (c == u'u' && i + 4 < in.size()) {
            int v = 0;
            // Stops with v = -1 at the first non-hex unit. For "00e9" v goes 0, 0, 14, 14*16+9 =
            // 233, which is U+00E9.
            for (size_t k = 1; k <= 4 && v >= 0; ++k) v = hex(in[i + k]) < 0 ? -1 : v * 16 + hex(in[i + k]);
            if (v >= 0) {
                out += static_cast<char16_t>(v);
                i += 4;
            } else {
                out += u"\\u";
            }
        } else {
            out += c;
        }
    }
    return out;
}

EditSteps::EditSteps(Machine& m, PlainSurface& ui) : m_(m), ui_(ui) {
    m_.subs.add(&editor);
    m_.subs.add(&search);
    // Any editor prompt sends later type, enter and esc steps to promptText_; only the prompt's
    // initial text is kept.
    editor.openPrompt = [this](const std::u16string&, const std::u16string& text, const std::u16string&) {
        promptText_ = text;
        focus_ = Focus::Prompt;
    };
    search.toClipboard = [this](const std::u16string& t) { ui_.setClipboardText(t); };
    search.fromClipboard = [this] { return ui_.clipboardText(); };
    search.hideWindow = [this] { focus_ = Focus::Text; };
    search.focusReplaceBox = [this] { focus_ = Focus::ReplaceBox; };
    // Of the main window's items the search window reaches, a headless run
    // has the help contents.
    search.mainAction = [this](const std::u16string& name) {
        if (name == u"HlpHtml")
            if (Help* h = m_.subs.find<Help>()) h->HlpHtml();
    };
}

// Undoes the constructor's registrations in reverse order.
EditSteps::~EditSteps() {
    m_.subs.remove(&search);
    m_.subs.remove(&editor);
}

// textSaved runs after the new text is in place and the caret is at 0, so the freshly shown text
// counts as unchanged.
void EditSteps::showNew(std::u16string text) {
    m_.tb.TFXAll = std::move(text);
    m_.tb.Txt32K01Rc();
    ui_.setCaret(0);
    m_.tb.textSaved();
    editor.CrsrPtShw(m_);
}

// Returns false when no prompt is open. Otherwise it hands the unescaped text to the editor under
// the current mode. Only CRLFPt and CrsrPtRc are then closed here (mode and input switch cleared,
// focus back to the text).
bool EditSteps::answer(const std::string& arg) {
    if (editor.promptMode.empty()) return false;
    editor.prompt(m_, editor.promptMode, unescapeStep(arg));
    // The move prompts and the CSV prompt stay open; the others close.
    if (editor.promptMode == u"CRLFPt" || editor.promptMode == u"CrsrPtRc") {
        editor.promptMode.clear();
        m_.tb.TInputSw.clear();
        focus_ = Focus::Text;
    }
    return true;
}

namespace {
// Maps a click step's label name to its LblId. It returns false for any name not in the table, and
// step reports that as an unknown label.
bool labelOf(const std::string& name, LblId& id) {
    static const struct {
        const char* name;
        LblId id;
    } labels[] = {{"Lbl1", LblId::L1}, {"Lbl2", LblId::L2},     {"Lbl5", LblId::L5},
                  {"Lbl6", LblId::L6}, {"Lbl7", LblId::L7},     {"Lbl8", LblId::L8},
                  {"Lbl9", LblId::L9}, {"LCrMv", LblId::LCrMv}, {"LSrRrArLmt", LblId::LSrRrArLmt}};
    for (auto& l : labels)
        if (name == l.name) {
            id = l.id;
            return true;
        }
    return false;
}
}  // namespace

// handled is set first and cleared only for verbs or menu names this class does not own; false is
// returned only with err set. head and rest split at the first space: "InptCrMvJ 12" gives head
// "InptCrMvJ" and rest "12".
bool EditSteps::step(const std::string& verb, const std::string& arg, bool& handled, std::string& err) {
    handled = true;
    std::string head = arg, rest;
    if (size_t sp = arg.find(' '); sp != std::string::npos) {
        head = arg.substr(0, sp);
        rest = arg.substr(sp + 1);
    }
    // text, data, clipboard, find and replace take the whole argument, spaces included, not just
    // head.
    if (verb == "text") {
        showNew(unescapeStep(arg));
        return true;
    }
    if (verb == "data") {
        m_.tb.DTxt32Rc(unescapeStep(arg));
        return true;
    }
    if (verb == "clipboard") {
        ui_.setClipboardText(unescapeStep(arg));
        return true;
    }
    if (verb == "find" || verb == "replace") {
        if (verb == "find") search.setFind(unescapeStep(arg));
        else search.setReplace(unescapeStep(arg));
        return true;
    }
    if (verb == "region") {
        if (arg == "whole") search.setRegion(m_, 0);
        else if (arg == "front") search.setRegion(m_, -1);
        else if (arg == "rear") search.setRegion(m_, 1);
        else {
            err = "unknown region " + arg;
            return false;
        }
        return true;
    }
    if (verb == "case") {
        if (arg == "sensitive") search.setCase(m_, 0);
        else if (arg == "insensitive") search.setCase(m_, 1);
        else {
            err = "unknown case " + arg;
            return false;
        }
        return true;
    }
    if (verb == "caret") {
        char* end = nullptr;
        // caret takes P or P:N; "5:3" gives p=5, n=3. end must reach the terminator, so "5x"
        // fails. An empty arg also leaves end on the terminator, which is why it is refused
        // explicitly.
        long p = std::strtol(arg.c_str(), &end, 10), n = 0;
        if (end && *end == ':') n = std::strtol(end + 1, &end, 10);
        if (!end || *end || p < 0 || n < 0 || arg.empty()) {
            err = "bad caret " + arg;
            return false;
        }
        maintext::moveTo(m_, p, n);
        focus_ = Focus::Text;
        return true;
    }
    // Only these names belong to this class. Other names clear handled, so the runner can pass the
    // step on.
    if (verb == "menu") {
        static const char* names[] = {"FndMain",      "RplcMain", "FndF3",      "RplcF4",     "InptCrMvJ", "InptCrMvL",
                                      "InptCrMvPage", "CmprsnTr", "CmprsnNext", "InptCRLFPt", "CVSFldMv"};
        bool known = false;
        for (auto* n : names) known = known || head == n;
        if (!known) {
            handled = false;  // another part of the runner may know it
            return true;
        }
        KeyChord k;
        if (head == "FndMain" || head == "RplcMain") {
            search.open(m_, head == "RplcMain");
            if (search.visible) focus_ = Focus::FindBox;
        } else if (head == "FndF3" || head == "RplcF4") {
            k.key = head == "FndF3" ? u"F3" : u"F4";
            search.tfxKey(m_, k);
        } else if (head == "InptCrMvJ") editor.InptCrMvJ(m_);
        else if (head == "InptCrMvL") editor.InptCrMvL(m_);
        else if (head == "InptCrMvPage") editor.InptCrMvPage(m_);
        else if (head == "InptCRLFPt") editor.InptCRLFPt(m_);
        else if (head == "CVSFldMv") editor.CVSFldMv(m_);
        else if (m_.menuOpBegin(true)) {
            if (head == "CmprsnTr") editor.CmprsnTr(m_);
            else editor.CmprsnNext(m_);
            m_.menuOpEnd();
        }
        // The rest answers a prompt that the item opened; answer ignores it when no prompt is
        // open.
        if (!rest.empty()) answer(rest);
        return true;
    }
    if (verb == "key" || verb == "skey" || verb == "rkey") {
        KeyChord k;
        if (!parseKeyChord(u16(head), k)) {
            err = "unknown key " + head;
            return false;
        }
        // key goes to the current focus; skey and rkey first move focus to the find or replace
        // box, and that focus stays for later steps.
        if (verb != "key") focus_ = verb == "skey" ? Focus::FindBox : Focus::ReplaceBox;
        if (focus_ == Focus::FindBox || focus_ == Focus::ReplaceBox) {
            search.visible = true;
            search.key(m_, k, focus_ == Focus::ReplaceBox);
        } else if (focus_ == Focus::Prompt) {
            // In a prompt only Enter (which submits promptText_) and Esc act. Esc only moves focus
            // and leaves the prompt mode set; other keys are dropped.
            if (k.is(u"Enter")) answer(u8(promptText_));
            else if (k.is(u"Esc")) focus_ = Focus::Text;
        } else if (k.is(u"F", 0, 1, 0) || k.is(u"H", 0, 1, 0)) {
            search.open(m_, k.key == u"H");
            if (search.visible) focus_ = Focus::FindBox;
        } else if (k.is(u"PageUp", 0, 1, 0) || k.is(u"PageDown", 0, 1, 0) || k.is(u"Home", 0, 1, 0) ||
                   k.is(u"End", 0, 1, 0)) {
            // Index for pageKey: PageUp 0, PageDown 1, Home 2, End 3.
            int which = k.key == u"PageUp" ? 0 : k.key == u"PageDown" ? 1 : k.key == u"Home" ? 2 : 3;
            m_.tb.pageKey(which, false);
            editor.CrsrPtShw(m_);
        } else {
            editor.key(m_, k);
        }
        if (!rest.empty()) answer(rest);
        return true;
    }
    if (verb == "type") {
        std::u16string t = unescapeStep(arg);
        if (focus_ == Focus::FindBox) search.setFind(search.find + t);
        else if (focus_ == Focus::ReplaceBox) search.setReplace(search.replace + t);
        else if (focus_ == Focus::Prompt) promptText_ += t;
        else {
            // Caret and selection are read again for every unit. Each unit goes in at the current
            // caret and replaces the selection, or replaces one character when the editor reports
            // that c overwrites.
            for (char16_t c : t) {
                int32_t p = ui_.caret();
                int32_t n = ui_.selectionLength();
                if (n == 0 && editor.overwrites(m_, c, false)) n = 1;
                ui_.replaceRange(p, n, std::u16string(1, c));
            }
            // userEdited is told whether the main text is non-empty after the typing.
            m_.tb.userEdited(!maintext::whole(m_).empty());
            editor.userEdited();
            editor.CrsrPtShw(m_);
        }
        return true;
    }
    if (verb == "enter") {
        // Enter on the plain text does nothing here; in either box it reaches search as an Enter
        // key.
        if (focus_ == Focus::Prompt) answer(u8(promptText_));
        else if (focus_ == Focus::FindBox || focus_ == Focus::ReplaceBox) {
            KeyChord k;
            k.key = u"Enter";
            search.key(m_, k, focus_ == Focus::ReplaceBox);
        }
        return true;
    }
    if (verb == "esc") {
        // An esc step in a prompt closes it fully (mode, input switch and L2 caption). An Esc key
        // step only moves focus.
        if (focus_ == Focus::Prompt) {
            editor.promptMode.clear();
            m_.tb.TInputSw.clear();
            ui_.setCaption(LblId::L2, u"");
        } else if (focus_ != Focus::Text) {
            search.hide(m_);
        }
        focus_ = Focus::Text;
        return true;
    }
    if (verb == "click" || verb == "rclick") {
        KeyChord mods;
        std::string name = head;
        if (size_t plus = name.rfind('+'); plus != std::string::npos) {
            // For "Ctrl+Shift+Lbl5" the part before the last + gets a placeholder key X appended,
            // so parseKeyChord yields just the modifiers; name becomes "Lbl5".
            if (!parseKeyChord(u16(name.substr(0, plus) + "+X"), mods)) {
                err = "unknown label " + name;
                return false;
            }
            name = name.substr(plus + 1);
        }
        // LFnd is not in labelOf's table. A click focuses the find box, and a right click toggles
        // code search.
        if (name == "LFnd") {
            if (verb == "rclick") search.toggleCodeSearch(m_);
            else focus_ = Focus::FindBox;
            return true;
        }
        LblId id;
        if (!labelOf(name, id)) {
            err = "unknown label " + name;
            return false;
        }
        editor.clickLabel(m_, id, mods, verb == "rclick");
        if (!rest.empty()) answer(rest);
        return true;
    }
    // An unknown verb is not an error: handled is false and true is returned.
    handled = false;
    return true;
}

// Every member is written with a leading comma, so the caller must already have opened the object
// and written at least one member. selection is [caret, length].
void EditSteps::json(std::string& o) {
    const std::u16string all = maintext::whole(m_);
    auto s = [](const std::u16string& t) { return jsonStr(u8(t)); };
    o += ",\"main_text\":" + s(all);
    o += ",\"TFXPage\":" + std::to_string(m_.tb.TFXPage) + ",\"TFXPageN\":" + std::to_string(m_.tb.TFXPageN);
    o += ",\"TFXChng\":" + std::string(m_.tb.TFXChng ? "true" : "false");
    o += ",\"selection\":[" + std::to_string(maintext::caret(m_)) + "," + std::to_string(ui_.selectionLength()) + "]";
    static const struct {
        const char* name;
        LblId id;
    } labels[] = {{"Lbl1", LblId::L1}, {"Lbl5", LblId::L5}, {"Lbl6", LblId::L6},     {"Lbl7", LblId::L7},
                  {"Lbl8", LblId::L8}, {"Lbl9", LblId::L9}, {"LCrMv", LblId::LCrMv}, {"LSrRrArLmt", LblId::LSrRrArLmt}};
    for (auto& l : labels) o += ",\"" + std::string(l.name) + "\":" + s(ui_.caption(l.id));
    o += ",\"clipboard\":" + s(ui_.clipboardText());
}

}  // namespace miqor
