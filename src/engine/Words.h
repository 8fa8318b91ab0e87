// The word readers: read a text parameter from the program text up to a
// terminator (ChrTr1, ChrTr2) or up to the end of the line (ChrTrL). Each
// leaves PgPt on the terminator. Errors go through the error report; with
// the end modes "N" and "E" an empty word only shows its message in Lbl4.
#pragma once
#include <string>

namespace miqor {

class Machine;

// What a reader found. ok is false when an error was reported (AbortCd set).
struct Word {
    std::u16string text;
    bool ok = true;
    bool atEnd = false;  // the text ended before a terminator
};

// Line-end modes: "Sr" a line end ends the word, "Er" it is an error, any
// other ("N") it belongs to the word. End modes: "ED"/"E" the end of the
// text is an error; "N"/"E" an empty word is no error.
Word ChrTr1(Machine& m, int skip, int blanks, char16_t t, const char16_t* lineEnd, const char16_t* endMode);
Word ChrTr2(Machine& m, int skip, int blanks, char16_t t1, char16_t t2, const char16_t* lineEnd,
            const char16_t* endMode);
Word ChrTrL(Machine& m, int skip, int blanks, const char16_t* endMode);

// How a message names a terminator ("空白", "タブ", ...).
std::u16string terminatorName(char16_t t);

}  // namespace miqor
