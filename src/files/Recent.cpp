/*
 * Keeps the recent-file captions "k path  K" in a vector, newest first, and renumbers each caption
 * whenever the order changes. parse is the only decoder of a caption, and both add and load go
 * through it. A caption parse rejects is therefore dropped by add and makes load fail.
 */
#include "files/Recent.h"

#include "engine/NumText.h"

namespace miqor {

namespace {
std::u16string caption(size_t k, const std::u16string& path, char16_t kind) {
    return longText16(static_cast<int32_t>(k)) + u" " + path + u"  " + std::u16string(1, kind);
}
}  // namespace

bool RecentList::parse(const std::u16string& c, std::u16string& path, char16_t& kind) {
    // "3 /a.txt  p" has 11 characters: the path is the 6 characters from index 2 ("/a.txt") and
    // the kind is 'p'. Index 1 must be a blank, so only one-digit numbers parse.
    if (c.size() < 6 || c[1] != u' ' || c.compare(c.size() - 3, 2, u"  ") != 0) return false;
    path = c.substr(2, c.size() - 5);
    kind = c.back();
    return !path.empty();
}

void RecentList::add(const std::u16string& path, char16_t kind) {
    std::vector<std::u16string> kept;
    for (auto& c : entries_) {
        std::u16string p;
        char16_t k = 0;
        // The equal entry is removed first, so a repeat moves to the top instead of appearing
        // twice.
        if (parse(c, p, k) && p == path && k == kind) continue;
        kept.push_back(c);
    }
    std::vector<std::u16string> out;
    out.push_back(caption(0, path, kind));
    for (auto& c : kept) {
        // The new entry plus at most nine kept ones stay within kMax, and each kept entry is
        // renumbered by its new position.
        if (out.size() == kMax) break;
        std::u16string p;
        char16_t k = 0;
        if (parse(c, p, k)) out.push_back(caption(out.size(), p, k));
    }
    entries_.swap(out);
}

bool RecentList::load(const std::vector<std::pair<std::u16string, std::u16string>>& keys, std::u16string& msg) {
    entries_.clear();
    bool has0 = false;
    for (auto& kv : keys)
        if (kv.first == u"File0") has0 = true;
    if (!has0) {
        msg = u"[File] セクション にデータがない";
        return false;
    }
    std::vector<std::u16string> got;
    size_t want = 0;
    for (auto& kv : keys) {
        if (kv.first.rfind(u"File", 0) != 0) continue;
        std::u16string num = kv.first.substr(4);
        // Keys not starting with "File" are skipped; the rest must run File0, File1, ... with no
        // gap or repeat.
        if (num != longText16(static_cast<int32_t>(want))) {
            msg = u"[File] セクション の順序が正しくない";
            return false;
        }
        std::u16string p;
        char16_t k = 0;
        const std::u16string& v = kv.second;
        // num.size() != 1 rejects File10 and beyond, and the caption's leading digit must equal
        // the key's.
        if (v.empty() || num.size() != 1 || v[0] != num[0] || !parse(v, p, k)) {
            msg = u"[File] セクション の書式が正しくない";
            return false;
        }
        if (got.size() < kMax) got.push_back(v);
        ++want;
    }
    // The list is filled only on full success; on any failure it stays as cleared at the start.
    entries_.swap(got);
    msg.clear();
    return true;
}

}  // namespace miqor
