/*
 * Routes picture menu items, keys and prompt steps to Pictures, and defers the Qt picture platform
 * until something first needs it. The text after an item's name feeds at most one file dialog
 * through answer_. The prompt that an item opens is tracked in mode_ and text_, so later type,
 * enter and esc steps reach it.
 */
#include "PictureSteps.h"

#include "EditSteps.h"
#include "engine/Machine.h"
#include "engine/NumText.h"

namespace miqor {

// load is tried once. A failure, or a missing loader, is remembered and handed back as err on
// every later call.
PicturePlatform* LazyPicturePlatform::get(std::string& err) {
    if (!tried_) {
        tried_ = true;
        if (load) real_ = load(loadErr_);
        if (!real_ && loadErr_.empty()) loadErr_ = "this build cannot decode pictures";
    }
    if (!real_) err = loadErr_;
    return real_.get();
}

std::shared_ptr<Pixels> LazyPicturePlatform::decode(const std::string& bytes, std::string& err) {
    PicturePlatform* p = get(err);
    return p ? p->decode(bytes, err) : nullptr;
}

bool LazyPicturePlatform::clipboardHasText() {
    // The runner's own clipboard text is checked first, so a text clipboard does not load the Qt
    // module.
    if (hasText && hasText()) return true;
    std::string err;
    PicturePlatform* p = get(err);
    return p && p->clipboardHasText();
}

std::shared_ptr<Pixels> LazyPicturePlatform::clipboardPicture() {
    std::string err;
    PicturePlatform* p = get(err);
    return p ? p->clipboardPicture() : nullptr;
}

bool LazyPicturePlatform::setClipboardPicture(const Pixels& px) {
    std::string err;
    PicturePlatform* p = get(err);
    return p && p->setClipboardPicture(px);
}

std::shared_ptr<Pixels> LazyPicturePlatform::renderPage(const PrintDoc& doc, size_t index, double pxPerMm) {
    std::string err;
    PicturePlatform* p = get(err);
    return p ? p->renderPage(doc, index, pxPerMm) : nullptr;
}

namespace {
std::string headOf(const std::string& arg, std::string& rest) {
    const size_t sp = arg.find(' ');
    if (sp == std::string::npos) {
        rest.clear();
        return arg;
    }
    rest = arg.substr(sp + 1);
    return arg.substr(0, sp);
}

const PictureItem* itemNamed(const std::string& name) {
    for (const PictureItem& it : pictureItems())
        if (*it.caption && name == it.name) return &it;
    return nullptr;
}
}  // namespace

bool PictureSteps::isPictureStep(const std::string& verb, const std::string& arg) {
    std::string rest;
    const std::string head = headOf(arg, rest);
    if (verb == "menu") return itemNamed(head) != nullptr;
    if (verb == "key") return pictureItemForKey(head) != nullptr;
    return false;
}

PictureSteps::PictureSteps(Machine& m, Pictures& p) : m_(m), p_(p) {
    // Both dialog callbacks share this lambda. The first dialog of a step takes the answer, and
    // any later one gets none.
    auto answer = [this]() {
        std::optional<std::u16string> a = answer_;
        answer_.reset();  // one dialog per step
        return a;
    };
    p_.askOpen = [answer](const std::u16string&) { return answer(); };
    p_.askSave = [answer](const std::u16string&, const std::u16string&) { return answer(); };
    p_.openPrompt = [this](const std::u16string& mode, const std::u16string& text, int, const std::u16string&,
                           const std::u16string&) {
        mode_ = mode;
        text_ = text;
    };
}

void PictureSteps::step(const std::string& verb, const std::string& arg, bool& handled) {
    handled = false;
    // If the machine's input switch no longer shows this mode, another prompt has taken the box,
    // and these steps are no longer treated as the picture prompt's.
    if (!mode_.empty() && m_.tb.TInputSw != mode_) mode_.clear();  // another prompt took the box
    if (!mode_.empty() && (verb == "type" || verb == "enter" || verb == "esc")) {
        handled = true;
        if (verb == "type") {
            text_ = unescapeStep(arg);  // the selected text is replaced: one change
            p_.promptChanged(mode_, text_);
        } else if (verb == "enter") {
            m_.promptEntered();
            // promptEntered always runs; an empty text is not entered.
            if (!text_.empty()) p_.promptEnter(mode_, text_);
        } else {
            mode_.clear();
            m_.tb.TInputSw.clear();
            m_.ui.setCaption(LblId::L2, u"");
        }
        return;
    }
    if (!isPictureStep(verb, arg)) return;
    std::string rest;
    const std::string head = headOf(arg, rest);
    const PictureItem* it = verb == "menu" ? itemNamed(head) : pictureItemForKey(head);
    // Set or cleared on every step, so an answer never carries over to the next step.
    if (!rest.empty()) answer_ = unescapeStep(rest);
    else answer_.reset();
    const std::u16string before = mode_;
    handled = p_.act(it->name);
    // ARG answers the prompt that the item opened (the step prompts apply
    // it as typed, the others on Enter).
    if (handled && !rest.empty() && !mode_.empty() && (mode_ != before || answer_)) {
        text_ = unescapeStep(rest);
        if (!p_.promptChanged(mode_, text_)) p_.promptEnter(mode_, text_);
    }
    answer_.reset();
}

}  // namespace miqor
