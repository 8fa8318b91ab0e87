// miqor-run's steps for the editor and the search window: the texts of
// the boxes, menu items and keys of the main text box, keys of the search
// window, label clicks, and the JSON keys of the text box.
#pragma once
#include <string>

#include "search/Editor.h"
#include "search/Search.h"

namespace miqor {

class Machine;
class PlainSurface;

class EditSteps {
public:
    EditSteps(Machine& m, PlainSurface& ui);
    ~EditSteps();
    Editor editor;
    Search search;
    // Shows a text as a new main text (page 1, caret 0, not changed).
    void showNew(std::u16string text);
    // One step; false with err set for an unknown verb, name or key.
    // Verbs it does not know are left to the caller (handled = false).
    bool step(const std::string& verb, const std::string& arg, bool& handled, std::string& err);
    void json(std::string& out);

private:
    enum class Focus { Text, FindBox, ReplaceBox, Prompt };
    bool answer(const std::string& arg);  // ARG answers an opened prompt
    Machine& m_;
    PlainSurface& ui_;
    Focus focus_ = Focus::Text;
    std::u16string promptText_;
};

// Texts of steps: UTF-8 with \r \n \t \\ and \uXXXX.
std::u16string unescapeStep(const std::string& s);

}  // namespace miqor
