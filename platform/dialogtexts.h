// The texts of the standard dialogs (message, input, font, colour, open and
// save) and of the text controls' own menus, in Chinese: one table of
// key=text pairs, and a translator that puts them in place of Qt's English
// texts in every window of the application at once.
#pragma once

#include <QString>
#include <QTranslator>
#include <string_view>
#include <vector>

namespace platform {

struct DialogText {
    const char* key;
    const char* text; // UTF-8
};

/// Every key of the table with its text, in table order.
const std::vector<DialogText>& DialogTextTable();

/// The text of `key`; the key itself when the table has no such key.
QString DialogTextOf(std::string_view key);

/// Qt's own dialog and menu texts answered from the table (and, for the few
/// fields the table has no key for, with Chinese texts of the same kind).
class DialogTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

/// Installs the translator once for the running application and makes every
/// standard dialog one of Qt's own (not the desktop's), so that all of them
/// show these texts and follow the application's look.
void InstallDialogTexts();

} // namespace platform
