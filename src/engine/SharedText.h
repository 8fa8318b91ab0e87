// Long texts held once: the joined main text, the pages around the box and
// the program text of a run are parts of one buffer instead of copies of it.
// A buffer lives as long as any part refers to it and is never changed while
// more than one holder refers to it, so a part stays what it was when cut.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace miqor {

// A whole text that its parts can share (the joined main text).
class SharedString {
public:
    using Buffer = std::shared_ptr<std::u16string>;

    SharedString() = default;
    SharedString(std::u16string s) { *this = std::move(s); }
    SharedString& operator=(std::u16string s) {
        buf_ = s.empty() ? Buffer() : std::make_shared<std::u16string>(std::move(s));
        return *this;
    }
    // The same buffer, no copy.
    void share(Buffer b) { buf_ = std::move(b); }
    const Buffer& buffer() const { return buf_; }

    operator const std::u16string&() const { return buf_ ? *buf_ : empty_(); }
    operator std::u16string_view() const { return str(); }
    const std::u16string& str() const { return *this; }
    size_t size() const { return buf_ ? buf_->size() : 0; }
    bool empty() const { return size() == 0; }
    const char16_t* data() const { return str().data(); }
    char16_t operator[](size_t i) const { return str()[i]; }
    size_t find(std::u16string_view s, size_t from = 0) const { return str().find(s, from); }
    size_t find(char16_t c, size_t from = 0) const { return str().find(c, from); }
    int compare(size_t pos, size_t n, std::u16string_view s) const { return str().compare(pos, n, s); }
    std::u16string substr(size_t pos, size_t n = std::u16string::npos) const { return str().substr(pos, n); }
    void clear() { buf_.reset(); }

private:
    static const std::u16string& empty_() {
        static const std::u16string e;
        return e;
    }
    Buffer buf_;
};

// Characters [off, off + len) of a shared buffer, or a text of its own.
class TextSlice {
public:
    TextSlice() = default;
    TextSlice(std::u16string s) { *this = std::move(s); }
    TextSlice& operator=(std::u16string s) {
        if (s.empty()) {
            clear();
            return *this;
        }
        buf_ = std::make_shared<std::u16string>(std::move(s));
        off_ = 0;
        len_ = buf_->size();
        p_ = buf_->data();
        return *this;
    }
    void assign(std::u16string_view s) { *this = std::u16string(s); }
    void assign(const SharedString::Buffer& b, size_t off, size_t len) {
        if (!b || len == 0) {
            clear();
            return;
        }
        buf_ = b;
        off_ = off;
        len_ = len;
        p_ = b->data() + off;
    }
    void clear() {
        buf_.reset();
        off_ = len_ = 0;
        p_ = nullptr;
    }
    const SharedString::Buffer& buffer() const { return buf_; }
    size_t offset() const { return off_; }

    std::u16string_view view() const { return {p_, len_}; }
    operator std::u16string_view() const { return view(); }
    size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    size_t capacity() const { return buf_ ? buf_->capacity() : 0; }
    const char16_t* data() const { return p_ ? p_ : u""; }
    char16_t operator[](size_t i) const { return p_[i]; }  // i < size()
    char16_t back() const { return p_[len_ - 1]; }
    std::u16string substr(size_t pos, size_t n = std::u16string::npos) const {
        return std::u16string(view().substr(pos, n));
    }
    size_t find(char16_t c, size_t from = 0) const { return view().find(c, from); }
    size_t find(std::u16string_view s, size_t from = 0) const { return view().find(s, from); }

private:
    SharedString::Buffer buf_;
    size_t off_ = 0, len_ = 0;
    const char16_t* p_ = nullptr;
};

inline std::u16string operator+(const TextSlice& a, std::u16string_view b) {
    std::u16string r;
    r.reserve(a.size() + b.size());
    r.append(a.view()).append(b);
    return r;
}
inline std::u16string operator+(std::u16string a, const TextSlice& b) { return std::move(a.append(b.view())); }
inline bool operator==(const TextSlice& a, std::u16string_view b) { return a.view() == b; }

}  // namespace miqor
