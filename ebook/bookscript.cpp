// The script of a book's text (bookscript.h).
#include "ebook/bookscript.h"

#include "storage/scriptconvert.h"

namespace ebook {

// Original leaves the switch and falls through to the plain copy at the end, so any value other
// than the two converting ones returns the stored bytes unchanged.
std::string ConvertStoredText(std::string_view gb18030, BookScript script) {
    switch (script) {
    case BookScript::Simplified:
        return storage::ConvertScriptGb18030(gb18030, storage::Script::Simplified);
    case BookScript::Traditional:
        return storage::ConvertScriptGb18030(gb18030, storage::Script::Traditional);
    case BookScript::Original:
        break;
    }
    return std::string(gb18030);
}

// The comparison is exact and case-sensitive: "Simplified" or " original" give nothing.
std::optional<BookScript> BookScriptNamed(std::string_view name) {
    if (name == "original") {
        return BookScript::Original;
    }
    if (name == "simplified") {
        return BookScript::Simplified;
    }
    if (name == "traditional") {
        return BookScript::Traditional;
    }
    return std::nullopt;
}

} // namespace ebook
