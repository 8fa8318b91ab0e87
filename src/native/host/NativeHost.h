// The program side of the native engine: run start, the service loop that
// calls SbDl and serves its return codes, the hand-back of single commands
// to the built-in interpreter, graph segments and the native error report.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Machine.h"
#include "native/host/NativeLib.h"

namespace miqor {

// Marks the program bytes as written (the engine's decoded form of the old
// bytes is then out of date); numbers are never reused in the process.
void bytesWritten(Machine& m);

class NativeHost : public Subsystem {
public:
    // Registers itself on the machine's subsystems (start after a halt
    // release, byte copy after an edit, "@D"). The machine must outlive the
    // host.
    explicit NativeHost(Machine& m);
    NativeHost(Machine& m, std::unique_ptr<NativeLib> lib);
    ~NativeHost();
    NativeHost(const NativeHost&) = delete;
    NativeHost& operator=(const NativeHost&) = delete;

    // F12: the start command with its guards (busy, running, halt release,
    // clearing the graph area after an error).
    void StartDll();
    // Start or resume of a native run.
    void ClcStDllTr();

    // Subsystem
    bool startNative(Machine& m) override;
    void programReread(Machine& m) override;
    bool engineVersion(Machine& m, std::u16string& text) override;

    // Loads the library; false with a message when it is missing.
    bool available(std::string& err);
    NativeLib& lib() { return *lib_; }

    // The engine's own X (extended) and its decimal text with 21
    // significant digits ("nan", "inf", "-inf").
    long double extX() const;
    std::string extXText() const;

    // Last return code of SbDl and the number of calls made in this run.
    int32_t SbDlTr = 0;
    uint64_t calls = 0;

private:
    Machine& m;
    std::unique_ptr<NativeLib> lib_;
    bool VBStepSw = false;
    Long segLen_ = 0;  // bytes of GrfPgByt written by the last segment start
    Long xNote_ = 0;   // range note of the last return: X not held by the double cell
    // The number text of the engine's own X ("1E+400", "NaN") for a show.
    std::u16string extShowText() const;
    double stepsDone() const;     // native and built-in steps of this run
    bool onlyBlanksLeft() const;  // the engine's next call would end the region

    void DLLPg();
    int32_t callEngine();
    bool vbStep(Long pgPt);  // one built-in step; false when the loop must return
    bool FXPGDLL();          // false when the loop must return
    void DllTxtRc();
    void DllTxtRcGrf(int32_t code);
    void DllGrphTr(int32_t code);
    void segmentEnd();
    void colourService(int32_t code);
    void textAtPoint();
    void failService(const std::u16string& msg, Long pos);
    void ErrDLL();
    bool loadOrReport();
};

}  // namespace miqor
