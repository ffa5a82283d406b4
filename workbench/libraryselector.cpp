/*
 * Implements the library selector as an editable combo box whose items hold stored names, while
 * the field, the drop-down list and the completion popup show each name through the function set
 * by setShownText. Two delegates share that function, one for the list and one for the completer's
 * popup, and revertText rewrites the field after every selection or item-data change. Enter goes
 * through selectTyped, which matches the typed text against stored names, then shown names, then
 * falls back to the first completion. Escape and losing focus put back the selected name.
 */
#include "workbench/libraryselector.h"

#include "workbench/controls.h"
#include "workbench/shownscript.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace workbench {

LibrarySelector::LibrarySelector(QWidget* parent)
    : QComboBox(parent), m_listDelegate(new ShownTextDelegate(this)),
      m_completionDelegate(new ShownTextDelegate(this)) {
    setEditable(true);
    // NoInsert keeps Enter from adding the typed text as a new item, so typed text can only select
    // an existing row.
    setInsertPolicy(QComboBox::NoInsert);
    // The completer works on the combo box's own model, so completions are stored names.
    // MatchContains with case insensitivity offers any name that contains the typed text.
    auto* completer = new QCompleter(model(), this);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(18);
    setCompleter(completer);
    // The field's own edit menu would hide the library menu of the selector.
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    setItemDelegate(m_listDelegate);
    completer->popup()->setItemDelegate(m_completionDelegate);
    // QComboBox puts the stored name into the field whenever the selection or
    // the selected name changes; these run after it and show it converted.
    connect(this, &QComboBox::currentIndexChanged, this, &LibrarySelector::revertText);
    // dataChanged also covers a change of the selected item's text, which leaves currentIndex
    // unchanged.
    connect(model(), &QAbstractItemModel::dataChanged, this, &LibrarySelector::revertText);
}

void LibrarySelector::revertText() {
    const QString name = shownCurrentText();
    // The comparison skips a setText when the field already shows the name, since setText would
    // move the cursor.
    if (lineEdit() != nullptr && lineEdit()->text() != name) {
        lineEdit()->setText(name);
    }
}

void LibrarySelector::setShownText(std::function<QString(const QString&)> shown) {
    m_shown = std::move(shown);
    m_listDelegate->setShownText(m_shown);
    m_completionDelegate->setShownText(m_shown);
    revertText();
    // The delegates paint the drop-down list, so its viewport is repainted to show the new
    // conversion.
    view()->viewport()->update();
}

QString LibrarySelector::shownItemText(int index) const {
    const QString text = itemText(index);
    // With no function set, the stored name is shown. An index of -1 gives an empty itemText.
    return m_shown ? m_shown(text) : text;
}

QString LibrarySelector::shownCurrentText() const {
    return shownItemText(currentIndex());
}

int LibrarySelector::rowNamed(const QString& typed) const {
    // MatchFixedString with MatchCaseSensitive is an exact comparison with stored names. Shown
    // names are searched only when a conversion is set, and the first match in row order wins.
    const int stored = findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (stored >= 0 || !m_shown) {
        return stored;
    }
    for (int row = 0; row < count(); ++row) {
        if (shownItemText(row) == typed) {
            return row;
        }
    }
    return -1;
}

void LibrarySelector::selectTyped() {
    const QString typed = lineEdit()->text();
    int row = rowNamed(typed);
    // Blank text gets no completion, so Enter on an empty field only restores the selected name.
    if (row < 0 && !typed.trimmed().isEmpty()) {
        QCompleter* names = completer();
        // The completion list is rebuilt for the typed text and its first entry is taken. Because
        // the completer uses the combo's model, that entry is a stored name and findText gives its
        // row.
        names->setCompletionPrefix(typed);
        if (names->completionCount() > 0) {
            names->setCurrentRow(0);
            row =
                findText(names->currentCompletion(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        }
    }
    if (completer()->popup() != nullptr) {
        completer()->popup()->hide();
    }
    if (row >= 0) {
        setCurrentIndex(row);
    }
    // This runs even after setCurrentIndex, because selecting the row already selected emits no
    // currentIndexChanged.
    revertText();
}

void LibrarySelector::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        selectTyped();
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape is swallowed only when there is typing to drop; otherwise QComboBox handles it as
        // usual.
        if (lineEdit()->text() != shownCurrentText()) {
            revertText();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QComboBox::keyPressEvent(event);
}

void LibrarySelector::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Leaving for the completion list or a menu is no leaving of the typing.
    if (event->reason() != Qt::PopupFocusReason) {
        revertText();
    }
}

QString SelectedLibraryName(const QComboBox* selector) {
    // This reads itemText rather than the field, so typed text never counts as the selection.
    return selector->itemText(selector->currentIndex());
}

QStringList SelectorItems(const QComboBox* selector) {
    QStringList items;
    for (int row = 0; row < selector->count(); ++row) {
        items << selector->itemText(row);
    }
    return items;
}

std::vector<std::string> SelectorNames(const QComboBox* selector) {
    std::vector<std::string> names;
    for (const QString& item : SelectorItems(selector)) {
        names.push_back(item.toStdString());
    }
    return names;
}

void SetSelectorNames(QComboBox* selector, PageArrows* arrows, const QStringList& names,
                      int current) {
    {
        // The blocker stops clear, addItems and setCurrentIndex from emitting currentIndexChanged.
        // It ends at the closing brace, before the sizing below.
        const QSignalBlocker blocker(selector);
        selector->clear();
        selector->addItems(names);
        selector->setCurrentIndex(current);
    }
    // The drop-down is made at least as wide as the widest name plus the scroll bar and 8 pixels.
    selector->view()->setMinimumWidth(selector->view()->sizeHintForColumn(0) +
                                      selector->view()->verticalScrollBar()->sizeHint().width() +
                                      8);
    // Example: 5 names give positions 0 to 4. With no names the maximum is -1, and a current of -1
    // is raised to position 0.
    arrows->setMaximum(int(names.size()) - 1);
    arrows->setPosition(std::max(current, 0));
    selector->update();
}

} // namespace workbench
