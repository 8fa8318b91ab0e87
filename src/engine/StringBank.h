// A bank of text memories addressed by number, most of them empty for the
// whole run: cells come into being a block at a time when first written,
// so a fresh machine costs a few pointers rather than every cell.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace miqor {

class StringBank {
public:
    explicit StringBank(size_t n) : n_(n), blocks_((n + kBlock - 1) / kBlock) {}

    size_t size() const { return n_; }
    std::u16string& operator[](size_t i) {
        std::unique_ptr<std::u16string[]>& b = blocks_[i / kBlock];
        if (!b) b = std::make_unique<std::u16string[]>(kBlock);
        return b[i % kBlock];
    }
    const std::u16string& operator[](size_t i) const {
        static const std::u16string none;
        const std::unique_ptr<std::u16string[]>& b = blocks_[i / kBlock];
        return b ? b[i % kBlock] : none;
    }
    // Empties every cell.
    void clearAll() {
        for (auto& b : blocks_) b.reset();
    }

    // Every cell in order (each block comes into being as it is passed).
    class iterator {
    public:
        iterator(StringBank* s, size_t i) : s_(s), i_(i) {}
        std::u16string& operator*() const { return (*s_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const iterator& o) const { return i_ != o.i_; }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        StringBank* s_;
        size_t i_;
    };
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, n_}; }

private:
    static constexpr size_t kBlock = 256;
    size_t n_;
    std::vector<std::unique_ptr<std::u16string[]>> blocks_;
};

}  // namespace miqor
