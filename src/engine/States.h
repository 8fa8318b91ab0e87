// The typed states of a run. The short names are the system's own; the
// texts the windows show are made from them only where they are shown.
#pragma once
#include <cstdint>

namespace miqor {

// PgON, the run state.
enum class Pg : int16_t {
    Idle = 0,        // no run
    On = 1,          // running (or halted)
    Timer = 2,       // running with an interval timer armed
    TimerEnded = 3,  // the run ended while its timer is still armed
};

// HLTON, the halt asked for, and HltOff, the halt being released.
enum class Hlt : uint8_t {
    None,       // "0": not halted
    VBCode,     // "," in the built-in interpreter
    FrmKey,     // Esc during a built-in run
    DllCode,    // "," in the native engine
    DllKey,     // the native engine waits for keyboard input
    DllFrmKey,  // Esc during a native run
};

// CallName (the engine that started the run) and VBDLLTr (the engine
// carrying out the current command).
enum class Eng : uint8_t {
    VB,     // the built-in interpreter
    DLL,    // the native engine
    DLLVB,  // a command the native engine handed back to the built-in one
};

// AbortCd, the abort code the step loops test at every step end.
constexpr int32_t kAbortNone = 0;
constexpr int32_t kAbortReported = 10000;  // an error was reported; the run is over
constexpr int32_t kErrCancel = 32755;      // a dialog was cancelled (platform error number)

// Texts shown for the states ("0", "VBCode", ...; "VB", "DLL", "DLL+VB").
inline const char16_t* hltText(Hlt h) {
    switch (h) {
        case Hlt::None: return u"0";
        case Hlt::VBCode: return u"VBCode";
        case Hlt::FrmKey: return u"FrmKey";
        case Hlt::DllCode: return u"DllCode";
        case Hlt::DllKey: return u"DllKey";
        case Hlt::DllFrmKey: return u"DllFrmKey";
    }
    return u"0";
}

inline const char16_t* engText(Eng e) {
    switch (e) {
        case Eng::VB: return u"VB";
        case Eng::DLL: return u"DLL";
        case Eng::DLLVB: return u"DLL+VB";
    }
    return u"VB";
}

// A halt by a key: Esc, or the native engine waiting for keyboard input.
inline bool keyHalt(Hlt h) { return h == Hlt::DllKey || h == Hlt::DllFrmKey || h == Hlt::FrmKey; }
// A halt by the halt command "," of either engine.
inline bool codeHalt(Hlt h) { return h == Hlt::VBCode || h == Hlt::DllCode; }

}  // namespace miqor
