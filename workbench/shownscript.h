// Texts on their way to the screen in the script of the 显示 choice
// (workbench/scriptchoice.h): the titles of the entry list, the names of
// the library selector, the panes' texts when they are not being edited and
// the heading above the main text.
//
// Only what is shown passes through here. Nothing that comes back from the
// screen (a pane's text, a selector's item) is ever taken for stored text
// while a conversion is in force; the window shows stored text whenever a
// pane can be edited.
#pragma once

#include "workbench/scriptchoice.h"

#include <QComboBox>
#include <QHash>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace workbench {

/// The 显示 choice and the conversion it asks for.
class ShownScript {
public:
    ScriptChoice choice() const { return m_choice; }
    /// Sets the choice; cached conversions of the former one are dropped.
    void setChoice(ScriptChoice choice);

    /// The script texts are converted to, or none: 原文, or the dictionaries
    /// are missing (then texts are shown as stored).
    std::optional<storage::Script> target() const;
    /// Whether shown texts differ from stored ones: a script is chosen and the
    /// dictionaries were read.
    bool converting() const { return target().has_value(); }

    /// A short text (a title, a name) as shown; conversions are kept, so a
    /// list that paints the same rows again converts each once.
    QString shortText(const QString& stored) const;
    /// A long text (a pane's) as shown; nothing is kept.
    std::u16string text(std::u16string_view stored) const;
    /// shortText as a function, for lists that show titles.
    std::function<QString(const QString&)> shortTextFunction() const;

private:
    ScriptChoice m_choice = ScriptChoice::Original;
    /// Stored short text → shown; cleared when it grows past a bound.
    mutable QHash<QString, QString> m_shortTexts;
};

/// Shows each item's text through a function (the library selector's list
/// and its completions).
class ShownTextDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setShownText(std::function<QString(const QString&)> shown) { m_shown = std::move(shown); }
    QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
    std::function<QString(const QString&)> m_shown;
};

} // namespace workbench
