#include "workbench/shownscript.h"

#include "platform/qtstrings.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace workbench {
namespace {

/// Conversions kept by ShownScript::shortText before the cache starts
/// afresh: more than the titles of the largest library.
constexpr qsizetype kMaxCachedTexts = 100000;

} // namespace

void ShownScript::setChoice(ScriptChoice choice) {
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
    if (!script || stored.isEmpty()) {
        return stored;
    }
    if (const auto found = m_shortTexts.constFind(stored); found != m_shortTexts.constEnd()) {
        return found.value();
    }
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
    return [this](const QString& stored) { return shortText(stored); };
}

QString ShownTextDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    const QString text = QStyledItemDelegate::displayText(value, locale);
    return m_shown ? m_shown(text) : text;
}

ShownTextComboBox::ShownTextComboBox(QWidget* parent)
    : QComboBox(parent), m_delegate(new ShownTextDelegate(this)) {
    setItemDelegate(m_delegate);
}

void ShownTextComboBox::setShownText(std::function<QString(const QString&)> shown) {
    m_shown = std::move(shown);
    m_delegate->setShownText(m_shown);
    update();
    view()->viewport()->update();
}

QString ShownTextComboBox::shownItemText(int index) const {
    const QString text = itemText(index);
    return m_shown ? m_shown(text) : text;
}

QString ShownTextComboBox::shownCurrentText() const {
    return shownItemText(currentIndex());
}

void ShownTextComboBox::paintEvent(QPaintEvent*) {
    // QComboBox's own painting, with the text of the box shown through the
    // function.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (currentIndex() >= 0) {
        option.currentText = shownCurrentText();
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace workbench
