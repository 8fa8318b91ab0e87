/*
 * Maps setting key indexes to pairs of accessors that read or write the copy of a setting held
 * inside a Machine, so settings code can move values between an IniValue and the machine without
 * knowing where each one lives. The table is built once, on first use, from key names passed
 * through keyIndex. machineGet and machineSet look up a key index and return false when the
 * machine holds no copy of that key. Numeric members travel through IniValue::num as a double,
 * while text members travel through IniValue::text. machineSetInitial separately fills a fixed
 * group of initial members in cfg.
 */
#include "settings/MachineCopies.h"

#include <functional>
#include <type_traits>
#include <unordered_map>

#include "engine/Machine.h"

namespace miqor {

namespace {
// One key's accessors: get fills an IniValue from the machine, and set writes an IniValue into the
// machine.
struct Access {
    std::function<void(const Machine&, IniValue&)> get;
    std::function<void(Machine&, const IniValue&)> set;
};

// f gives the machine's copy (a member of cfg, ga or the window layout).
template <class F> Access numField(F f) {
    // The get side casts away const only to call f, which returns a non-const reference, and it
    // only reads through that reference. The set side takes the member's type from that reference,
    // so a num of 3.7 stored into an integer member is truncated to 3.
    return {[f](const Machine& m, IniValue& v) { v.num = static_cast<double>(f(const_cast<Machine&>(m))); },
            [f](Machine& m, const IniValue& v) {
                using T = std::remove_reference_t<decltype(f(m))>;
                f(m) = static_cast<T>(v.num);
            }};
}
// For text members the whole u16string is copied through IniValue::text, and num is left untouched
// in both directions.
template <class F> Access textField(F f) {
    return {[f](const Machine& m, IniValue& v) { v.text = f(const_cast<Machine&>(m)); },
            [f](Machine& m, const IniValue& v) { f(m) = v.text; }};
}
// Gives a lambda that returns the named member as an lvalue, e.g. COPY(cfg.TxtEx) yields
// m.cfg.TxtEx, so the set side can assign to it.
#define COPY(path) \
    [](Machine & m) -> auto& { return m.path; }

const std::unordered_map<int, Access>& table() {
    // The function-local static fills the map on the first call only, and later calls just read
    // it. Keys are stored by their keyIndex value; emplace ignores a second add for an index
    // already present.
    static const std::unordered_map<int, Access> t = [] {
        std::unordered_map<int, Access> a;
        auto add = [&](const char16_t* key, Access x) { a.emplace(keyIndex(key), std::move(x)); };
        add(u"TxtEx", numField(COPY(cfg.TxtEx)));
        add(u"TbStp", numField(COPY(cfg.TbStp)));
        add(u"OtCnt", numField(COPY(cfg.OtCnt)));
        add(u"PgStP", numField(COPY(cfg.PgStP)));
        add(u"HltCr", numField(COPY(cfg.HltCr)));
        add(u"EndCr", numField(COPY(cfg.EndCr)));
        add(u"ClcRc", numField(COPY(cfg.ClcRc)));
        add(u"PctrR", numField(COPY(ga.PctrR)));
        add(u"ScrGX", numField(COPY(ga.ScrGX)));
        add(u"ScrGY", numField(COPY(ga.ScrGY)));
        add(u"XYPtM", numField(COPY(ga.XYPtM)));
        add(u"XYPtC", numField(COPY(ga.XYPtC)));
        add(u"MDtRc", textField(COPY(cfg.MDtRc)));
        add(u"WndSt", numField(COPY(ui.layout.WndLayout)));
        add(u"ScrMd", numField(COPY(ui.layout.ScrMd)));
        add(u"SmlSz", numField(COPY(ui.layout.SmlSz)));
        add(u"TPSzS", numField(COPY(ui.layout.TPSzS)));
        add(u"TPSz0", numField(COPY(ui.layout.TPSz0)));
        add(u"TPSzL", numField(COPY(ui.layout.TPSzL)));
        add(u"TPSzP", numField(COPY(ui.layout.TPSzP)));
        add(u"TPSzT", numField(COPY(ui.layout.TPSzT)));
        add(u"TFnNm", textField(COPY(cfg.TFnNm)));
        add(u"TFnSz", numField(COPY(cfg.TFnSz)));
        add(u"TFnOt", numField(COPY(cfg.TFnOt)));
        add(u"TFClr", numField(COPY(cfg.TFClr)));
        add(u"TBClr", numField(COPY(cfg.TBClr)));
        add(u"PFnNm", textField(COPY(ga.PFnNm)));
        add(u"PFnSz", numField(COPY(ga.PFnSz)));
        add(u"PFnOt", numField(COPY(ga.PFnOt)));
        add(u"PFClr", numField(COPY(ga.PFClr)));
        add(u"PBClr", numField(COPY(ga.PBClr)));
        add(u"PLClr", numField(COPY(ga.PLClr)));
        add(u"PXYSz", numField(COPY(ga.PXYSz)));
        add(u"PGrSz", numField(COPY(ga.PGrSz)));
        return a;
    }();
    return t;
}
}  // namespace

bool machineGet(const Machine& m, int i, IniValue& out) {
    // When the key has no machine copy, out is left as it was, so a caller can prefill it with the
    // settings copy.
    auto it = table().find(i);
    if (it == table().end()) return false;
    it->second.get(m, out);
    return true;
}

bool machineSet(Machine& m, int i, const IniValue& v) {
    auto it = table().find(i);
    if (it == table().end()) return false;
    it->second.set(m, v);
    return true;
}

// Writes the cfg members whose names end in I, including those for keys whose current copy lives
// in ga. Numbers are truncated by the casts, e.g. a PFnOt of 2.9 becomes 2.
void machineSetInitial(Machine& m, const IniValues& init) {
    auto n = [&](const char16_t* k) { return init.key[static_cast<size_t>(keyIndex(k))].num; };
    m.cfg.PFnNmI = init.key[static_cast<size_t>(keyIndex(u"PFnNm"))].text;
    m.cfg.PFnSzI = n(u"PFnSz");
    m.cfg.PFnOtI = static_cast<Long>(n(u"PFnOt"));
    m.cfg.PXYSzI = static_cast<Long>(n(u"PXYSz"));
    m.cfg.PGrSzI = static_cast<Long>(n(u"PGrSz"));
    m.cfg.PFClrI = static_cast<Color>(n(u"PFClr"));
    m.cfg.PBClrI = static_cast<Color>(n(u"PBClr"));
    m.cfg.PLClrI = static_cast<Color>(n(u"PLClr"));
}

}  // namespace miqor
