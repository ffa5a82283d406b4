// The library selector: a drop-down list of the category's libraries that
// also takes typing. What is typed is completed from the names listed (any
// part of a name: 全宋 offers 全宋诗·第001册 … and 全宋词); Enter or a click on
// a completion selects that library. Typed text that names no library never
// becomes one: it only ever selects a listed library, and the field shows
// the selected library's name again when the typing is left.
//
// The items keep the stored names (itemText); the field, the drop-down list
// and the completions show them through a function (the 显示 script), so a
// converted name is never taken for a library's name.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace workbench {

class PageArrows;
class ShownTextDelegate;

class LibrarySelector final : public QComboBox {
    Q_OBJECT
public:
    explicit LibrarySelector(QWidget* parent = nullptr);

    /// Shows the selected library's name in the field, dropping what was
    /// typed.
    void revertText();

    /// Shows every name through `shown` (null: as stored) and repaints.
    void setShownText(std::function<QString(const QString&)> shown);
    /// The name shown for item `index`.
    QString shownItemText(int index) const;
    /// The name shown for the selected library.
    QString shownCurrentText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// Enter: the library whose name was typed, else the first completion;
    /// with neither the field shows the selected name again.
    void selectTyped();
    /// The row whose stored or shown name is `typed`, else -1.
    int rowNamed(const QString& typed) const;

    std::function<QString(const QString&)> m_shown;
    ShownTextDelegate* m_listDelegate;
    ShownTextDelegate* m_completionDelegate;
};

/// The name of the library chosen in `selector`: its selected item, never
/// the text being typed into it (empty when none is selected).
QString SelectedLibraryName(const QComboBox* selector);

/// The items of `selector`, in its order.
QStringList SelectorItems(const QComboBox* selector);
/// The same as the catalog stores them (UTF-8).
std::vector<std::string> SelectorNames(const QComboBox* selector);
/// `selector` := `names` with row `current` selected, without loading
/// anything (no signal is sent); `arrows` follow.
void SetSelectorNames(QComboBox* selector, PageArrows* arrows, const QStringList& names,
                      int current);

} // namespace workbench
