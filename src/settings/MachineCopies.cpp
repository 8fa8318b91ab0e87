#include "settings/MachineCopies.h"

#include <functional>
#include <unordered_map>

#include "engine/Machine.h"

namespace miqor {

namespace {
struct Access {
    std::function<void(const Machine&, IniValue&)> get;
    std::function<void(Machine&, const IniValue&)> set;
};

template <class T>
Access numField(T Machine::*f) {
    return {[f](const Machine& m, IniValue& v) { v.num = static_cast<double>(m.*f); },
            [f](Machine& m, const IniValue& v) { m.*f = static_cast<T>(v.num); }};
}
Access textField(std::u16string Machine::*f) {
    return {[f](const Machine& m, IniValue& v) { v.text = m.*f; },
            [f](Machine& m, const IniValue& v) { m.*f = v.text; }};
}

const std::unordered_map<int, Access>& table() {
    static const std::unordered_map<int, Access> t = [] {
        std::unordered_map<int, Access> a;
        auto add = [&](const char16_t* key, Access x) { a.emplace(keyIndex(key), std::move(x)); };
        add(u"TxtEx", numField(&Machine::TxtEx));
        add(u"TbStp", numField(&Machine::TbStp));
        add(u"OtCnt", numField(&Machine::OtCnt));
        add(u"PgStP", numField(&Machine::PgStP));
        add(u"HltCr", numField(&Machine::HltCr));
        add(u"EndCr", numField(&Machine::EndCr));
        add(u"ClcRc", numField(&Machine::ClcRc));
        add(u"PctrR", numField(&Machine::PctrR));
        add(u"ScrGX", numField(&Machine::ScrGX));
        add(u"ScrGY", numField(&Machine::ScrGY));
        add(u"XYPtM", numField(&Machine::XYPtM));
        add(u"XYPtC", numField(&Machine::XYPtC));
        add(u"MDtRc", textField(&Machine::MDtRc));
        add(u"WndSt", numField(&Machine::WndLayout));
        add(u"ScrMd", numField(&Machine::ScrMd));
        add(u"SmlSz", numField(&Machine::SmlSz));
        add(u"TPSzS", numField(&Machine::TPSzS));
        add(u"TPSz0", numField(&Machine::TPSz0));
        add(u"TPSzL", numField(&Machine::TPSzL));
        add(u"TPSzP", numField(&Machine::TPSzP));
        add(u"TPSzT", numField(&Machine::TPSzT));
        add(u"TFnNm", textField(&Machine::TFnNm));
        add(u"TFnSz", numField(&Machine::TFnSz));
        add(u"TFnOt", numField(&Machine::TFnOt));
        add(u"TFClr", numField(&Machine::TFClr));
        add(u"TBClr", numField(&Machine::TBClr));
        add(u"PFnNm", textField(&Machine::PFnNm));
        add(u"PFnSz", numField(&Machine::PFnSz));
        add(u"PFnOt", numField(&Machine::PFnOt));
        add(u"PFClr", numField(&Machine::PFClr));
        add(u"PBClr", numField(&Machine::PBClr));
        add(u"PLClr", numField(&Machine::PLClr));
        add(u"PXYSz", numField(&Machine::PXYSz));
        add(u"PGrSz", numField(&Machine::PGrSz));
        return a;
    }();
    return t;
}
}  // namespace

bool machineGet(const Machine& m, int i, IniValue& out) {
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

void machineSetInitial(Machine& m, const IniValues& init) {
    auto n = [&](const char16_t* k) { return init.key[static_cast<size_t>(keyIndex(k))].num; };
    m.PFnNmI = init.key[static_cast<size_t>(keyIndex(u"PFnNm"))].text;
    m.PFnSzI = n(u"PFnSz");
    m.PFnOtI = static_cast<Long>(n(u"PFnOt"));
    m.PXYSzI = static_cast<Long>(n(u"PXYSz"));
    m.PGrSzI = static_cast<Long>(n(u"PGrSz"));
    m.PFClrI = static_cast<Color>(n(u"PFClr"));
    m.PBClrI = static_cast<Color>(n(u"PBClr"));
    m.PLClrI = static_cast<Color>(n(u"PLClr"));
}

}  // namespace miqor
