// A machine with a plain window surface, the editor and the search
// registered, and a main text shown with a small page size.
#pragma once
#include <gtest/gtest.h>

#include "engine/NumText.h"
#include "search/Editor.h"
#include "search/MainText.h"
#include "search/Search.h"
#include "search/TextSearch.h"
#include "support/TestRun.h"

namespace miqor::test {

struct EditFixture : ::testing::Test {
    TestRun r;
    Machine& m = *r.m;
    Editor ed;
    Search s;
    EditFixture() {
        m.subs.add(&ed);
        m.subs.add(&s);
    }
    void show(const std::u16string& text, long pageSize = 20100) {
        m.cfg.TxtEx = pageSize;
        m.tb.TFXAll = text;
        m.tb.Txt32K01Rc();
        m.ui.setCaret(0);
        m.tb.TFXChng = false;
    }
    std::u16string all() { return maintext::whole(m); }
    int64_t caret() { return maintext::caret(m); }
    std::string lbl(LblId id) { return u8(m.ui.caption(id)); }
    KeyChord key(const char16_t* k) {
        KeyChord c;
        parseKeyChord(k, c);
        return c;
    }
};

}  // namespace miqor::test
