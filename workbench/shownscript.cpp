/*
 * Turns stored texts into the script of the chosen display option, with a cache for short texts
 * keyed by their stored form. setChoice empties that cache when the choice changes, so cached
 * results of one script never serve another. When target gives no script (none chosen, or script
 * support unavailable), both text paths return their input unchanged. ShownTextDelegate passes the
 * base display text through an optional function.
 */
#include "workbench/shownscript.h"

#include "platform/qtstrings.h"

#include <QAbstractItemView>

namespace workbench {
namespace {

/// Conversions kept by ShownScript::shortText before the cache starts
/// afresh: more than the titles of the largest library.
constexpr qsizetype kMaxCachedTexts = 100000;

} // namespace

void ShownScript::setChoice(ScriptChoice choice) {
    // Setting the same choice again keeps the cached conversions.
    if (choice != m_choice) {
        m_choice = choice;
        m_shortTexts.clear();
    }
}

std::optional<storage::Script> ShownScript::target() const {
    const std::optional<storage::Script> script = TargetScript(m_choice);
    if (!script || !storage::ScriptSupportAvailable()) {
        return std::nullopt;
    }
    return script;
}

QString ShownScript::shortText(const QString& stored) const {
    const std::optional<storage::Script> script = target();
    // Empty texts return early and are never cached.
    if (!script || stored.isEmpty()) {
        return stored;
    }
    if (const auto found = m_shortTexts.constFind(stored); found != m_shortTexts.constEnd()) {
        return found.value();
    }
    // At the bound the whole cache is dropped, not pruned: the 100000th distinct text clears
    // everything and becomes the first entry.
    if (m_shortTexts.size() >= kMaxCachedTexts) {
        m_shortTexts.clear();
    }
    const QString shown =
        platform::FromU16(storage::ConvertScript(platform::ToU16(stored), *script));
    m_shortTexts.insert(stored, shown);
    return shown;
}

std::u16string ShownScript::text(std::u16string_view stored) const {
    const std::optional<storage::Script> script = target();
    if (!script) {
        return std::u16string(stored);
    }
    return storage::ConvertScript(stored, *script);
}

std::function<QString(const QString&)> ShownScript::shortTextFunction() const {
    // The function captures this, so this ShownScript must outlive whatever holds it.
    return [this](const QString& stored) { return shortText(stored); };
}

QString ShownTextDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    const QString text = QStyledItemDelegate::displayText(value, locale);
    return m_shown ? m_shown(text) : text;
}

} // namespace workbench
