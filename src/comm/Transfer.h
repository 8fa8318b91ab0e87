// The transfer format on the line: the 8-character header, the file
// trailer, the control message frame, the receiver's header recognition and
// size text, received file names, and a CP932 decoder that carries a split
// double-byte character from one read to the next.
#pragma once
#include <cstdint>
#include <string>

namespace miqor {

constexpr char kEod = 26;  // end-of-data character

// "|" kind "|_" first digit, size code "_". The size code counts the
// decimal digits of n (0 to 9, A to F, G for 17 digits and more).
std::string transferHeader(const std::string& kind, uint64_t n);
// CR LF "|" name "|_" bytes "B"; a blank stands for an empty name.
std::string fileTrailer(const std::string& name, uint64_t bytes);
// CR LF text CR LF 26 (the abort message has one more 26 in front).
std::string controlFrame(const std::string& cp932Text, bool abortFrame = false);

bool isFileKind(const std::u16string& kind);  // binary kinds and "TF"
bool isBinaryKind(const std::u16string& kind);
bool isCipherKind(const std::u16string& kind);

// Header recognition on the first characters of a reception. Returns the
// kind ("T" when there is no header) and sets p (1-based position of the
// first "|_"), 0 when none.
std::u16string recogniseHeader(const std::u16string& text, size_t& p);
// The header's size for Lbl2: kind, two blanks, size, unit, "(K=1000, M=1000K)".
std::u16string headerSizeText(const std::u16string& kind, const std::u16string& header);

// The name part of a trailer ("|name|_123B" or "\r\n|name|_123B"): between
// the first "|" and the next "|_"; empty when none.
std::u16string trailerName(const std::u16string& trailer);
// The declared byte count: digits between the first "_" and the next "B"
// (either case); -1 when none.
long long trailerBytes(const std::u16string& trailer);
// A received name as a base name in the work folder, or "" when it cannot
// be used (then the kind's default name applies).
std::u16string safeReceivedName(const std::u16string& name);

// Decodes CP932 bytes as they arrive: a lead byte at the end of one piece
// is completed by the next. Bytes that are not CP932 become U+FFFD.
class Cp932Stream {
public:
    std::u16string feed(const std::string& bytes);
    std::u16string finish();  // a dangling lead byte
    void reset() { pending_.clear(); }

private:
    std::string pending_;
};
std::u16string decodeCp932Lenient(const std::string& bytes);

}  // namespace miqor
