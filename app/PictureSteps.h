// miqor-run's steps for the pictures: the menu items and keys of the
// pictures by their real names (the same list the window's menus use), the
// file dialog answered by the step's argument, and the prompt box of the
// picture modes.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pictures/Pictures.h"

namespace miqor {

class Machine;
class Files;

// Picture files and the clipboard for the runner: the Qt module is loaded
// at the first picture that needs it, so plain runs stay without Qt.
class LazyPicturePlatform : public PicturePlatform {
public:
    // Makes the platform when it is first needed; null when this build or
    // this installation has none (err says why).
    std::function<std::unique_ptr<PicturePlatform>(std::string& err)> load;
    // The runner's own clipboard text (set by the "clipboard" step).
    std::function<bool()> hasText;
    std::shared_ptr<Pixels> decode(const std::string& bytes, std::string& err) override;
    bool clipboardHasText() override;
    std::shared_ptr<Pixels> clipboardPicture() override;
    bool setClipboardPicture(const Pixels& p) override;
    std::shared_ptr<Pixels> renderPage(const PrintDoc& doc, size_t index, double pxPerMm) override;

private:
    PicturePlatform* get(std::string& err);
    std::unique_ptr<PicturePlatform> real_;
    bool tried_ = false;
    std::string loadErr_;
};

class PictureSteps {
public:
    PictureSteps(Machine& m, Pictures& p);
    // True when the step names a picture item or key (the runner then needs
    // the pictures' Qt parts).
    static bool isPictureStep(const std::string& verb, const std::string& arg);
    // One step; handled = false when it is not a picture step (also an
    // Alt+arrow with no additional picture: the text box scrolls then).
    void step(const std::string& verb, const std::string& arg, bool& handled);

private:
    Machine& m_;
    Pictures& p_;
    std::optional<std::u16string> answer_;  // the dialog's answer of the current step
    std::u16string mode_, text_;            // the open picture prompt
};

}  // namespace miqor
