// The list of recently opened files: at most ten captions "k path  K",
// newest first, where K is the kind ("T" text, "P" picture in the graph
// area, "p" picture in the additional picture box).
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace miqor {

class RecentList {
public:
    static constexpr size_t kMax = 10;
    // Adds a path of a kind at the top; an equal entry moves up; the oldest
    // of eleven is dropped.
    void add(const std::u16string& path, char16_t kind);
    void clear() { entries_.clear(); }
    const std::vector<std::u16string>& captions() const { return entries_; }
    // Path and kind of a caption ("0 /a.txt  T" gives "/a.txt" and 'T').
    static bool parse(const std::u16string& caption, std::u16string& path, char16_t& kind);
    // Loads "File0", "File1", ... values in their order. The first
    // character of each value must be the digit of its key and the keys
    // must run from 0; on failure the list is left empty and the message
    // says why ("[File] セクション の書式が正しくない", ...).
    bool load(const std::vector<std::pair<std::u16string, std::u16string>>& keys, std::u16string& msg);

private:
    std::vector<std::u16string> entries_;
};

}  // namespace miqor
