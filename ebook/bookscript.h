// The script of a book's text: as stored, or converted to simplified or
// traditional Chinese (storage/scriptconvert.h) while the book is made. The
// library itself is never changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ebook {

enum class BookScript {
    Original,    ///< 原文: the text as stored
    Simplified,  ///< 简体
    Traditional, ///< 繁体
};

/// Stored text (GB18030, one line or several) in `script`; Original gives
/// it unchanged. A line that does not decode and encode back to itself is
/// kept as it is.
std::string ConvertStoredText(std::string_view gb18030, BookScript script);

/// The script named `name` on a command line: "original", "simplified" or
/// "traditional"; nothing for any other name.
std::optional<BookScript> BookScriptNamed(std::string_view name);

} // namespace ebook
