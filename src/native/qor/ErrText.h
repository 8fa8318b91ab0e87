// Messages and report text of the native engine's errors, built from the
// error information that the engine leaves in ChrReg (cells 0 to 7) with
// return code 900. Standard C++ only; texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

// Message for the error information in chrReg[0..7]. Code 200 (a failed
// service of the program) returns svcMsg, the message the service set.
// Cells 5 to 7 that are 0 show as "_".
std::string errDllMessage(const int32_t* chrReg, const std::string& svcMsg = {});

// Position P of the error: cell 1, or cell 2 for codes 7 and 8; inside a
// graph segment the segment's start position grfStDll is added.
int32_t errDllPos(const int32_t* chrReg, bool grfTr, int32_t grfStDll);

// Report text: "エラー    ", the message, CR LF, the platform error line
// (usually empty), "ErPt=", P, "  [DLL]".
std::string errDllReport(const std::string& msg, const std::string& dtl, int32_t pos);

// The character shown for a byte code of the program (ASCII, and the
// half-width katakana of the Japanese code page for A1 to DF).
std::string errDllChar(int32_t code);

}  // namespace qor
