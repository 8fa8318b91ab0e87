// The record set the window shows. A result of typed SQL, or of a table
// whose records have no key, is held whole. A table's records with a key
// are paged: only the keys are read in the statement's order (integers
// packed), and the records are fetched by key a page at a time into a
// small cache, so a table of millions of records opens at once and takes
// little memory.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

#include "database/DataSource.h"

namespace miqor::db {

// The keys of a record set in order: integers packed while every key is an
// integer, else values.
struct KeyList {
    std::vector<int64_t> ints;
    std::vector<Value> other;
    bool allInt = true;
    size_t size() const { return allInt ? ints.size() : other.size(); }
    Value at(size_t i) const { return allInt ? Value::ofInt(ints[i]) : other[i]; }
    void clear() {
        ints.clear();
        other.clear();
        allInt = true;
    }
    void push(const Value& v);
};

// A key as a map index.
std::u16string keyString(const Value& v);

class Records {
public:
    static constexpr size_t kPage = 512;
    static constexpr size_t kCachedPages = 32;

    std::vector<FieldInfo> fields;

    void clear();
    // Whole: the result of any statement (keys when it was keyed).
    void setAll(ResultSet&& rs);
    // Paged: `st` is "SELECT key, * FROM "T" ..." (keyFirst); `key` the key
    // expression, `table` the quoted table name. The fields come from an
    // empty read; the keys are read in the statement's order.
    bool openPaged(DataSource& src, const Statement& st, const std::u16string& key, const std::u16string& table,
                   std::u16string& err, const bool* cancel);
    // Paged sets only: the keys read again in the order of `orderBy` (an
    // ORDER BY list; empty: the statement's own order).
    bool reorder(const std::u16string& orderBy, std::u16string& err);

    bool paged() const { return src_ != nullptr; }
    size_t size() const { return paged() ? keys_.size() : rows_.size(); }
    bool empty() const { return size() == 0; }
    // Every record has its key.
    bool keyed() const { return paged() || (!keysAll_.empty() && keysAll_.size() == rows_.size()); }
    Value key(size_t i) const { return paged() ? keys_.at(i) : keysAll_[i]; }
    // The value of field f of record i; a record that has vanished since its
    // key was read shows nulls.
    Value at(size_t i, size_t f) const;
    std::vector<Value> row(size_t i) const;
    // The grid's own copy changes (a paste that is not written, or one that
    // was): kept over what the source returns.
    void set(size_t i, size_t f, Value v);
    // The texts of some fields of every record in order (for the grid's
    // own sort); false when the read failed.
    bool columnTexts(const std::vector<int>& fis, std::vector<std::vector<std::u16string>>& out,
                     std::u16string& err) const;
    // Drops the cached pages (after the source changed).
    void forget() const {
        pages_.clear();
        lru_.clear();
    }
    size_t cachedPages() const { return pages_.size(); }

private:
    const std::vector<std::vector<Value>>& page(size_t p) const;

    // whole
    std::vector<std::vector<Value>> rows_;
    std::vector<Value> keysAll_;
    // paged
    DataSource* src_ = nullptr;
    std::u16string key_, table_, from_;  // from_: what follows "FROM " in the statement
    std::vector<Value> params_;
    KeyList keys_;
    mutable std::unordered_map<size_t, std::vector<std::vector<Value>>> pages_;
    mutable std::list<size_t> lru_;
    std::map<std::pair<std::u16string, size_t>, Value> changed_;  // by key and field
};

}  // namespace miqor::db
