// Qt's strings and the UTF-16 strings of the subsystems, both ways.
#pragma once
#include <QString>
#include <string>

namespace miqor {

inline QString qs(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
inline std::u16string us(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}

}  // namespace miqor
