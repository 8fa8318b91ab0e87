// The prompt box: a one-line input opened by a menu command with a mode
// word. Enter hands its text to the mode's handler; the areas of the
// program register their modes here.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace miqor {

class PromptModes {
public:
    using Handler = std::function<void(const std::u16string& text)>;
    void add(const std::u16string& mode, Handler h) { modes_[mode] = std::move(h); }
    bool has(const std::u16string& mode) const { return modes_.count(mode) != 0; }
    // Runs the mode's handler; false when the mode is unknown.
    bool apply(const std::u16string& mode, const std::u16string& text) const;

private:
    std::map<std::u16string, Handler> modes_;
};

// Numbers typed into the prompt: absolute values of the decimal values of
// comma-separated fields (blanks before a field skipped; the last field
// ends at a blank). A field that is no number gives 0.
std::vector<double> promptNumbers(const std::u16string& text);
// The number of a text memory typed into the prompt: |value| rounded, at
// most 3.
int promptMemoryNo(const std::u16string& text);

}  // namespace miqor
