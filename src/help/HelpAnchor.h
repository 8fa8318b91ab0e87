// The anchor of the manual for a word of the language: the contract
// between F1 and the manual's sections.
#pragma once
#include <string>
#include <vector>

namespace miqor {

// The anchor for a word taken at the caret (see memory/WordAt.h).
std::u16string helpAnchor(const std::u16string& word);

// Every anchor helpAnchor can give (for the manual's own check).
std::vector<std::u16string> allHelpAnchors();

}  // namespace miqor
