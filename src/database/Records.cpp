/*
 * Holds the grid's records in one of two modes. setAll keeps a whole result in rows_. openPaged
 * keeps only the keys, read through the data source's each callback into a KeyList, and page then
 * fetches kPage records at a time by key into a cache of at most kCachedPages pages, ordered by
 * lru_. Grid edits go through set into changed_, indexed by key text and field, and are laid over
 * every page fetched later and over columnTexts. paged() is true only between a successful
 * openPaged and the next clear.
 */
#include "database/Records.h"

#include <algorithm>

#include "database/Sql.h"

namespace miqor::db {

// Keys stay packed as integers until the first key of another kind arrives. At that point every
// packed integer is moved into other as a Value, and the list stays in value mode until clear.
// Example: pushing 1, 2 and then the text "a" turns ints [1, 2] into other [Int 1, Int 2, Text
// "a"], and size() becomes 3.
void KeyList::push(const Value& v) {
    if (allInt && v.kind == Value::Int) {
        ints.push_back(v.i);
        return;
    }
    if (allInt) {
        other.reserve(ints.size() + 1);
        for (int64_t i : ints) other.push_back(Value::ofInt(i));
        // Once allInt is false the packed vector is never read again, so its storage is released.
        ints.clear();
        ints.shrink_to_fit();
        allInt = false;
    }
    other.push_back(v);
}

// The kind letter in front keeps keys of different kinds apart: Int 5 gives "i5" but Text "5"
// gives "t5". Blob bytes are widened one byte per char16_t. A null or any other kind gives "n", so
// all such keys share one index.
std::u16string keyString(const Value& v) {
    switch (v.kind) {
        case Value::Int: return u"i" + cellText(v);
        case Value::Real: return u"r" + cellText(v);
        case Value::Text: return u"t" + v.s;
        case Value::Blob: return u"b" + std::u16string(v.b.begin(), v.b.end());
        default: return u"n";
    }
}

// Resets both modes; setting src_ to null is what makes paged() false.
void Records::clear() {
    fields.clear();
    rows_.clear();
    keysAll_.clear();
    src_ = nullptr;
    key_.clear();
    table_.clear();
    from_.clear();
    params_.clear();
    keys_.clear();
    forget();
    changed_.clear();
}

// Keys are kept only as the result brings them; keyed() then needs exactly one key per row.
void Records::setAll(ResultSet&& rs) {
    clear();
    fields = std::move(rs.fields);
    rows_ = std::move(rs.rows);
    keysAll_ = std::move(rs.keys);
}

// The statement must be keyed and begin with exactly "SELECT key, * FROM ". The text after that
// head is kept in from_ and reused for every key-only read. Example: with key "id" and text SELECT
// "id", * FROM "T" WHERE x > 1, from_ becomes "T" WHERE x > 1.
bool Records::openPaged(DataSource& src, const Statement& st, const std::u16string& key, const std::u16string& table,
                        std::u16string& err, const bool* cancel) {
    clear();
    const std::u16string head = u"SELECT " + key + u", * FROM ";
    if (!st.keyFirst || key.empty() || st.text.rfind(head, 0) != 0) {
        err = u"paged record sets need a keyed statement";
        return false;
    }
    ResultSet none;
    // The fields are taken from a read on the table that returns no records.
    if (!src.query({head + table + u" WHERE 1 = 0", {}, true}, none, err)) return false;
    src_ = &src;
    key_ = key;
    table_ = table;
    from_ = st.text.substr(head.size());
    params_ = st.params;
    fields = std::move(none.fields);
    // One key is read per record, in the statement's order and with its parameters. An empty
    // result row is stored as a null key.
    if (!src.each(
            {u"SELECT " + key_ + u" FROM " + from_, params_, false},
            [&](std::vector<Value>& r) {
                keys_.push(r.empty() ? Value{} : r[0]);
                // The cancel flag is looked at only when the key count is a multiple of 4096;
                // returning false stops the read. On any failure the set is cleared, leaving it
                // empty and not paged.
                return !(cancel && *cancel && (keys_.size() & 4095) == 0);
            },
            err, cancel)) {
        clear();
        return false;
    }
    return true;
}

// The keys are read into a separate list, so a failed read leaves the current order in place.
// Cached pages are dropped only after success, because page numbers then point at other keys.
// changed_ is indexed by key and so stays valid.
bool Records::reorder(const std::u16string& orderBy, std::u16string& err) {
    if (!paged()) return false;
    KeyList k;
    if (!src_->each(
            {u"SELECT " + key_ + u" FROM " + from_ + (orderBy.empty() ? u"" : u" ORDER BY " + orderBy), params_, false},
            [&](std::vector<Value>& r) {
                k.push(r.empty() ? Value{} : r[0]);
                return true;
            },
            err))
        return false;
    keys_ = std::move(k);
    forget();
    return true;
}

// A cache hit moves p to the front of lru_. On a miss, page p covers keys first..last-1. Example:
// with kPage 512, p = 2 gives first 1024 and last min(size, 1536). Every row starts as nulls, so a
// key whose record has vanished shows nulls.
const std::vector<std::vector<Value>>& Records::page(size_t p) const {
    auto hit = pages_.find(p);
    if (hit != pages_.end()) {
        if (lru_.front() != p) {
            lru_.remove(p);
            lru_.push_front(p);
        }
        return hit->second;
    }
    const size_t first = p * kPage, last = std::min(keys_.size(), first + kPage);
    std::vector<std::vector<Value>> rows(last - first, std::vector<Value>(fields.size()));
    // Where each key of the page goes.
    std::unordered_map<std::u16string, size_t> slotOf;
    std::unordered_map<int64_t, size_t> slotOfInt;
    Statement st{u"SELECT " + key_ + u", * FROM " + table_ + u" WHERE ", {}, true};
    // For integer keys the smallest and largest key are found, and each key is mapped to its slot
    // on the page.
    if (keys_.allInt && last > first) {
        int64_t lo = keys_.ints[first], hi = lo;
        for (size_t i = first; i < last; ++i) {
            lo = std::min(lo, keys_.ints[i]);
            hi = std::max(hi, keys_.ints[i]);
            slotOfInt[keys_.ints[i]] = i - first;
        }
        // Dense keys (a table in its own order) come by range, others by list.
        if (static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) < 2 * (last - first)) {
            st.text += key_ + u" BETWEEN ? AND ?";
            st.params = {Value::ofInt(lo), Value::ofInt(hi)};
        }
    }
    // Otherwise one placeholder is added per key. slotOf is filled only for non-integer keys,
    // because integer keys were already mapped in slotOfInt.
    if (st.params.empty()) {
        st.text += key_ + u" IN (";
        for (size_t i = first; i < last; ++i) {
            st.text += i > first ? u", ?" : u"?";
            Value k = keys_.at(i);
            if (!keys_.allInt) slotOf[keyString(k)] = i - first;
            st.params.push_back(std::move(k));
        }
        st.text += u")";
    }
    std::u16string err;
    // A failed read is not reported; its page keeps its null rows and is still cached.
    if (last > first)
        src_->each(
            st,
            [&](std::vector<Value>& r) {
                // Column 0 is the key and is used only to find the slot; the fields are copied
                // from column 1 on. Rows with an unknown key are ignored.
                if (r.empty()) return true;
                size_t slot;
                if (keys_.allInt) {
                    if (r[0].kind != Value::Int) return true;
                    auto it = slotOfInt.find(r[0].i);
                    if (it == slotOfInt.end()) return true;
                    slot = it->second;
                } else {
                    auto it = slotOf.find(keyString(r[0]));
                    if (it == slotOf.end()) return true;
                    slot = it->second;
                }
                std::vector<Value>& to = rows[slot];
                for (size_t f = 0; f < to.size() && f + 1 < r.size(); ++f) to[f] = std::move(r[f + 1]);
                return true;
            },
            err);
    // For each key on the page, lower_bound on (key, 0) reaches the first changed field of that
    // key, and the loop walks all of its changes.
    if (!changed_.empty())
        for (size_t i = first; i < last; ++i) {
            const std::u16string ks = keyString(keys_.at(i));
            for (auto it = changed_.lower_bound({ks, 0}); it != changed_.end() && it->first.first == ks; ++it)
                if (it->first.second < rows[i - first].size()) rows[i - first][it->first.second] = it->second;
        }
    // The least recently used pages are evicted until there is room, so the cache never exceeds
    // kCachedPages.
    while (pages_.size() >= kCachedPages && !lru_.empty()) {
        pages_.erase(lru_.back());
        lru_.pop_back();
    }
    lru_.push_front(p);
    return pages_[p] = std::move(rows);
}

// An index out of range or a missing field yields a null Value. Record i lives on page i / kPage
// at slot i % kPage.
Value Records::at(size_t i, size_t f) const {
    if (i >= size()) return {};
    if (!paged()) return f < rows_[i].size() ? rows_[i][f] : Value{};
    const auto& r = page(i / kPage)[i % kPage];
    return f < r.size() ? r[f] : Value{};
}

std::vector<Value> Records::row(size_t i) const {
    if (i >= size()) return {};
    if (!paged()) return rows_[i];
    return page(i / kPage)[i % kPage];
}

// In whole mode the row is written directly. In paged mode a cached page is patched in place, and
// the change is also kept in changed_ so that it survives eviction and is laid over the page when
// it is fetched again.
void Records::set(size_t i, size_t f, Value v) {
    if (i >= size()) return;
    if (!paged()) {
        if (f < rows_[i].size()) rows_[i][f] = std::move(v);
        return;
    }
    auto hit = pages_.find(i / kPage);
    if (hit != pages_.end() && f < hit->second[i % kPage].size()) hit->second[i % kPage][f] = v;
    changed_[{keyString(keys_.at(i)), f}] = std::move(v);
}

// out gets one row per record, each with one text per entry of fis. In paged mode a single read
// fetches the key and the chosen columns. Its rows are expected in keys_ order, tracked by n. A
// row out of place is looked up through byKey, which is built only on the first mismatch. Records
// that get no row keep empty texts.
bool Records::columnTexts(const std::vector<int>& fis, std::vector<std::vector<std::u16string>>& out,
                          std::u16string& err) const {
    out.assign(size(), std::vector<std::u16string>(fis.size()));
    if (!paged()) {
        for (size_t i = 0; i < rows_.size(); ++i)
            for (size_t c = 0; c < fis.size(); ++c) out[i][c] = cellText(rows_[i][static_cast<size_t>(fis[c])]);
        return true;
    }
    std::u16string cols;
    for (int fi : fis) cols += u", " + quoteIdent(fields[static_cast<size_t>(fi)].name);
    // The same statement gives the same order; a record out of place is
    // found by its key.
    std::unordered_map<std::u16string, size_t> byKey;
    size_t n = 0;
    bool ok = src_->each(
        {u"SELECT " + key_ + cols + u" FROM " + from_, params_, false},
        [&](std::vector<Value>& r) {
            // A row with the wrong column count returns false and so stops the read.
            if (r.size() != fis.size() + 1) return false;
            size_t at = n;
            if (at >= keys_.size() || !(keys_.at(at) == r[0])) {
                if (byKey.empty())
                    for (size_t i = 0; i < keys_.size(); ++i) byKey[keyString(keys_.at(i))] = i;
                auto it = byKey.find(keyString(r[0]));
                if (it == byKey.end()) {
                    ++n;
                    return true;
                }
                at = it->second;
            }
            for (size_t c = 0; c < fis.size(); ++c) out[at][c] = cellText(r[c + 1]);
            ++n;
            return true;
        },
        err);
    if (!ok) return false;
    // Edited values replace the texts read for the same key and field.
    for (const auto& [k, v] : changed_)
        for (size_t c = 0; c < fis.size(); ++c)
            if (k.second == static_cast<size_t>(fis[c])) {
                if (byKey.empty())
                    for (size_t i = 0; i < keys_.size(); ++i) byKey[keyString(keys_.at(i))] = i;
                auto it = byKey.find(k.first);
                if (it != byKey.end()) out[it->second][c] = cellText(v);
            }
    return true;
}

}  // namespace miqor::db
