#include "workbench/libraryselector.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace workbench {

LibrarySelector::LibrarySelector(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    auto* completer = new QCompleter(model(), this);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(18);
    setCompleter(completer);
    // The field's own edit menu would hide the library menu of the selector.
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
}

void LibrarySelector::revertText() {
    const QString name = itemText(currentIndex());
    if (lineEdit()->text() != name) {
        lineEdit()->setText(name);
    }
}

void LibrarySelector::selectTyped() {
    const QString typed = lineEdit()->text();
    int row = findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (row < 0 && !typed.trimmed().isEmpty()) {
        QCompleter* names = completer();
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
        if (lineEdit()->text() != itemText(currentIndex())) {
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
    return selector->itemText(selector->currentIndex());
}

} // namespace workbench
