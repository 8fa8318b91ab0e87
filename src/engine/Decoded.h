// The built-in engine's decoded program: the commands of the program text
// decoded once, at the cursor the step loop reaches them from, into a small
// instruction the step loop runs without reading the text again.
//
// Only the commands whose outcome the instruction fixes completely are
// decoded for running here (plain literals, memory commands on a numbered
// cell, loop heads, compares, jumps, calls and returns); every other command
// keeps its character handler, which the step loop then enters at the
// command itself, after the blanks. A decoded command that finds it cannot
// finish (an overflow, a missing label, a full call stack) changes nothing
// and is handed to its character handler as well, so every result, error,
// position and step count stays the character loop's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace miqor {

class Machine;

class DecodedProgram {
public:
    enum Op : uint8_t {
        kNone,    // the character handler runs the command
        kLit,     // Y = X, X = v (a plain run of digits)
        kRclN,    // N k
        kStoN,    // n k
        kAddN,    // ni k
        kRclM,    // M k
        kStoM,    // m k
        kAddM,    // mi k
        kIncM,    // mI k
        kMemN,    // N n on a numbered cell with a modifier (mod: i d I D C)
        kMemX,    // X x, also without one
        kMemM,    // M m
        kLoopNI,  // L N k I
        kLoopMI,  // L M k I
        kLoopN,   // L N cell step exit
        kLoopX,
        kLoopM,
        kCond,  // Z (kind 0) and z N/X/M cell, comparison in mod
        kJmp,   // G label
        kCall,  // C label
        kRet,   // R
        // The same through memory: the cell or label is the value of cell k
        // of memory `via` (N X M), found when the command runs.
        kMemInd,   // a memory command of bank `kind`
        kLoopInd,  // a loop head on bank `kind`
        kCondInd,  // z on bank `kind`
        kJmpInd,
        kCallInd,
        kArith,  // + - * / = with the pending operators
        kOpCount
    };
    struct Ins {
        uint8_t op = kNone;
        uint8_t c = 0;        // command letter
        uint8_t mod = 0;      // modifier, loop step, comparison
        uint8_t kind = 0;     // memory kind of a compare, a loop or a command through memory
        uint8_t via = 0;      // the memory holding the cell or label (0: the digits are it)
        int32_t k = 0;        // cell or label
        int32_t src = 0;      // 1-based position of the command letter
        int32_t end = 0;      // position of its last character
        int32_t exitAt = -1;  // position after leaving a loop or compare (-1: the handler reports)
        // Found while running: the instruction (index + 1, 0 not yet) after
        // this one, at its exit, and at the last jump target jt.
        int32_t nx = 0, ex = 0, jx = 0, jt = 0;
        double v = 0;  // literal value
    };

    explicit DecodedProgram(Machine& m);
    ~DecodedProgram();

    // The instruction for the command after position p (the cursor of the
    // step loop); null where the step loop reads the text itself (the end
    // of the text).
    const Ins* at(int32_t p) {
        const int32_t e = find(p);
        return e > 0 ? &code_[static_cast<size_t>(e - 1)] : nullptr;
    }

    // Runs up to n decoded commands from the cursor PgPt on, one step each,
    // and stops before the first that its character handler must run (PgPt
    // is then the cursor before it). Returns how many ran.
    int32_t runBatch(int32_t n);

    // After a character handler ran: a handler that replaced the program
    // text leaves a form that starts afresh.
    void sync() {
        if (!fresh()) reset();
    }

private:
    static constexpr int kPageBits = 12;
    static constexpr uint32_t kPageMask = (1u << kPageBits) - 1;
    bool fresh() const;
    void reset();
    // Index + 1 of the instruction after cursor p, decoded when first met;
    // 0 where the step loop reads the text itself.
    int32_t find(int32_t p) {
        const uint32_t u = static_cast<uint32_t>(p);
        if (u < static_cast<uint32_t>(len_)) {
            const int32_t* page = pages_[u >> kPageBits].get();
            if (page) {
                const int32_t e = page[u & kPageMask];
                if (e != 0) return e < 0 ? 0 : e;
            }
        }
        return decode(p);
    }
    int32_t decode(int32_t p);

    Machine& m_;
    const char16_t* text_ = nullptr;
    int32_t len_ = 0;  // cursors 0 .. PgLen - 1
    uint64_t gen_ = 0;
    uint32_t epoch_ = 0;                             // counts the fresh starts of the form
    std::vector<std::unique_ptr<int32_t[]>> pages_;  // cursor -> instruction + 1, -1 none, 0 not decoded
    std::vector<Ins> code_;
    size_t cap_ = 0;  // instructions kept before the form starts afresh
};

// Every new program text passes here (the decoded forms made before are
// then out of date).
void programTextChanged();

// Whether the F11 engine runs decoded programs (on by default). Off, it
// reads every command from the text: the reference the decoded runs are
// checked against.
bool decodedRuns();
void setDecodedRuns(bool on);

}  // namespace miqor
