// Conversions between Qt strings and the standard strings and paths of the
// Qt-free layers: UTF-16 text, GB18030 stored text and file-system paths.
#pragma once

#include "storage/textcodec.h"

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline std::u16string ToU16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

inline QString FromU16(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

/// A path named by `text`, its name encoded as UTF-8 whatever the locale.
inline std::filesystem::path ToPath(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()),
                                               std::size_t(utf8.size())));
}

/// The inverse of ToPath.
inline QString FromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), qsizetype(utf8.size()));
}

/// Text as a library stores it (GB18030).
inline QString FromStored(std::string_view bytes) {
    return FromU16(storage::DecodeGb18030(bytes));
}

} // namespace platform
