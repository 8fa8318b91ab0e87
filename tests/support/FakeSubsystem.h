// A subsystem whose answers the test sets: registers itself on the machine
// for its lifetime.
#pragma once
#include <functional>

#include "engine/Machine.h"

namespace miqor {

struct FakeSubsystem : Subsystem {
    explicit FakeSubsystem(Machine& mach) : m(mach) { m.subs.add(this); }
    ~FakeSubsystem() override { m.subs.remove(this); }

    std::function<bool(int mode, BitmapInfo&, std::u16string& err)> picture;
    std::function<void(const std::u16string& dest)> sent;

    bool pictureInfo(Machine&, int mode, BitmapInfo& bi, std::u16string& err, bool& ok) override {
        if (!picture) return false;
        ok = picture(mode, bi, err);
        return true;
    }
    bool sendCalcData(Machine&, const std::u16string& dest) override {
        if (!sent) return false;
        sent(dest);
        return true;
    }

    Machine& m;
};

}  // namespace miqor
