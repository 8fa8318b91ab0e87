// Public interface of the native calculation engine (libqor.so).
//
// The program owns eleven arrays and the program bytes and hands their
// addresses to SbDl at every call; the engine keeps nothing between calls.
// This header is all the program side needs: the entry point's type, the
// array sizes, the cells that cross the boundary, entry modes and return
// codes. It includes nothing of the engine's internals.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define QOR_EXPORT __attribute__((visibility("default")))
#else
#define QOR_EXPORT
#endif

extern "C" {

// SbDl(ignored, IntReg, StsReg, DllCallStck, ChrReg, DllLblTbl, MemM, MemF,
//      MemXE, MemN, GrfReg, OpReg, program bytes) -> return code.
// MemF and MemXE are byte arrays holding 10-byte x87 extended reals
// (little-endian, as long double is stored on x86-64).
typedef int32_t (*SbDlFn)(int32_t ignored, int32_t* IntReg, int32_t* StsReg, int32_t* DllCallStck,
                          int32_t* ChrReg, int32_t* DllLblTbl, int32_t* MemM, uint8_t* MemF,
                          uint8_t* MemXE, double* MemN, double* GrfReg, double* OpReg,
                          uint8_t* PgByt);

QOR_EXPORT int32_t SbDl(int32_t ignored, int32_t* IntReg, int32_t* StsReg, int32_t* DllCallStck,
                        int32_t* ChrReg, int32_t* DllLblTbl, int32_t* MemM, uint8_t* MemF,
                        uint8_t* MemXE, double* MemN, double* GrfReg, double* OpReg,
                        uint8_t* PgByt);
}

namespace qor {

inline constexpr const char* kEntryName = "SbDl";

// Array sizes in cells (bytes for MemF and MemXE).
inline constexpr int kIntRegCells = 202;
inline constexpr int kStsRegCells = 202;
inline constexpr int kCallStckCells = 102;
inline constexpr int kChrRegCells = 202;
inline constexpr int kLblTblCells = 10002;
inline constexpr int kMemMCells = 24002;
inline constexpr int kMemFBytes = 5012 * 4;   // 20048
inline constexpr int kMemXEBytes = 2702 * 4;  // 10808
inline constexpr int kMemNCells = 2052;
inline constexpr int kGrfRegCells = 12;
inline constexpr int kOpRegCells = 12;
// The program byte arrays hold the text and this many zero bytes after it
// (cells 0 to PgLen + kPgTail).
inline constexpr int kPgTail = 100;

// Limits of the language as the engine checks them.
inline constexpr int kMaxLabel = 10000;
inline constexpr int kMaxMemX = 1050;
inline constexpr int kMaxMemN = 2050;
inline constexpr int kMaxMemM = 20050;
inline constexpr int kMaxCallDepth = 100;
inline constexpr int kMaxBracket = 50;

// IntReg cells.
inline constexpr int kIntX = 0;
inline constexpr int kIntDigitsHi = 2;  // ">" first nine significant digits
inline constexpr int kIntDigitsLo = 3;  // ">" next nine digits
inline constexpr int kIntDecExp = 4;    // ">" decimal exponent
inline constexpr int kIntPeriod = 8;    // step period (OtCnt), set by the program
inline constexpr int kIntSteps = 9;     // steps since the last step-period return

// StsReg cells.
inline constexpr int kStsRgnStart = 101;  // first byte of the region (always 0)
inline constexpr int kStsRgnEnd = 102;    // last byte of the region
inline constexpr int kStsMode = 150;      // entry mode; the engine resets it to 0
inline constexpr int kStsPos = 152;       // offset of the last byte consumed
inline constexpr int kStsCmd = 170;       // command handed back (codes 9, 70)
inline constexpr int kStsLetter = 171;    // letter after "@", "P", "$"
inline constexpr int kStsVer1 = 172;      // "@D": 14022
inline constexpr int kStsVer2 = 173;      // "@D": 4242
inline constexpr int kStsStop = 190;      // non-zero: stop request (code 90)
// Engine: while a graph segment runs, the call depth at its start + 1; -1
// after a return to a call made before the segment left it (code 19 with
// cell 152 at the call); 0 otherwise.
inline constexpr int kStsSegCalls = 154;
// Host: a number that changes whenever it writes the program bytes, so that
// the engine knows its decoded form is current without comparing the bytes
// (0: the engine compares them).
inline constexpr int kStsPgGen = 198;

// ChrReg cells.
inline constexpr int kChrErrCode = 0;
inline constexpr int kChrErrPos = 1;
inline constexpr int kChrErrPos2 = 2;  // codes 7 and 8
inline constexpr int kChrErrC3 = 3;
inline constexpr int kChrErrC4 = 4;
inline constexpr int kChrErrC5 = 5;
inline constexpr int kChrErrC6 = 6;
inline constexpr int kChrErrC7 = 7;
inline constexpr int kChrRangeNote = 9;  // 0 none, 8 too small, 9 too large
inline constexpr int kNoteTooSmall = 8;
inline constexpr int kNoteTooLarge = 9;

// OpReg cells.
inline constexpr int kOpX = 0;
inline constexpr int kOpY = 1;
inline constexpr int kOpAdd = 2;
inline constexpr int kOpStepsHi = 10;  // steps of finished step periods

// GrfReg cells.
inline constexpr int kGrfColour = 0;
inline constexpr int kGrfColour2 = 10;

// Entry modes (StsReg cell 150).
inline constexpr int kModeKeep = 0;
inline constexpr int kModeClearOps = 1;
inline constexpr int kModeNewX = 2;
inline constexpr int kModeGrfStart = 7;
inline constexpr int kModeGrfEnd = 8;
inline constexpr int kModeHaltRelease = 9;
inline constexpr int kModeStartTop = 10;
inline constexpr int kModeStartAt = 11;

// Return codes.
inline constexpr int kRetPlot2D = 1;       // gP
inline constexpr int kRetPlot3D = 2;       // gp
inline constexpr int kRetGrfText = 3;      // gJ
inline constexpr int kRetColour = 4;       // gC
inline constexpr int kRetShow = 6;         // `
inline constexpr int kRetPrint = 7;        // '
inline constexpr int kRetData = 8;         // "
inline constexpr int kRetHandBack = 9;     // command for the built-in interpreter
inline constexpr int kRetPeriod = 10;      // step period reached
inline constexpr int kRetColour2 = 11;     // gLc
inline constexpr int kRetColour2Pal = 12;  // gLC
inline constexpr int kRetSeg2D = 15;       // gS
inline constexpr int kRetSeg2DAxes = 16;   // gSL
inline constexpr int kRetSeg3D = 17;       // gs
inline constexpr int kRetSeg3DAxes = 18;   // gsL
inline constexpr int kRetSegEnd = 19;      // gE
inline constexpr int kRetDate = 70;        // $ and a letter
inline constexpr int kRetStopped = 90;     // StsReg 190 was set
inline constexpr int kRetEnd = 91;         // E
inline constexpr int kRetRegionEnd = 99;   // end of the region
inline constexpr int kRetHalt = 501;       // ,
inline constexpr int kRetError = 900;      // error information in ChrReg

// Version numbers reported for "@D".
inline constexpr int kVersion1 = 14022;
inline constexpr int kVersion2 = 4242;

}  // namespace qor
