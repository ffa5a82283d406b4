/*
 * Puts the Prompts questions on screen as modal Qt dialogs, each created on the stack and run with
 * exec. Every dialog is owned by owner(): the widget given at construction or by setParentWidget
 * while it is alive, else the active window. Captions and button texts come from DialogTextOf by
 * key, and every message box shows its text as plain text through showPlain. inputBox is built on
 * askText. confirm and choose decide their result by which button was clicked, not by exec's
 * return value.
 */
#include "platform/prompts.h"

#include "platform/dialogtexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

// Texts in these dialogs name libraries and files and quote their content,
// which come from files made by anyone. Shown as rich text, "<img src=…>"
// would make the label open that file (a FIFO would freeze the program);
// as plain text it shows as written.
void showPlain(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
}

} // namespace

QWidget* QtPrompts::owner() const {
    // The QPointer turns null when the parent is destroyed. The fallback, the active window, is
    // itself null when no window is active, and the dialog then has no owner.
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

QString QtPrompts::inputBox(const QString& title, const QString& prompt, const QString& proposed) {
    // A cancel gives nullopt, which value_or turns into the proposed text, trimmed the same way as
    // an answer.
    return askText(title, prompt, proposed).value_or(proposed.trimmed());
}

std::optional<QString> QtPrompts::askText(const QString& title, const QString& prompt,
                                          const QString& proposed) {
    QInputDialog dialog(owner());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    // This runs after setLabelText, so the label holding the prompt is among the children found
    // and switched to plain text.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText); // see showPlain
    }
    dialog.setTextValue(proposed);
    dialog.setOkButtonText(DialogTextOf("MSG_BTN_OK"));
    dialog.setCancelButtonText(DialogTextOf("MSG_BTN_CANCEL"));
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // trimmed strips white space at both ends: "  a b  " returns "a b".
    return dialog.textValue().trimmed();
}

bool QtPrompts::confirm(const QString& text, ConfirmButtons buttons) {
    QMessageBox box(QMessageBox::Question, DialogTextOf("MSG_CAP_CONFIRM"), text,
                    QMessageBox::NoButton, owner());
    showPlain(box);
    // Only the button stored here counts as going on. No, Cancel, Escape and closing the box all
    // leave clickedButton different, so confirm returns false.
    QAbstractButton* goOn = nullptr;
    if (buttons == ConfirmButtons::YesNoCancel) {
        goOn = box.addButton(DialogTextOf("MSG_BTN_YES"), QMessageBox::YesRole);
        box.addButton(DialogTextOf("MSG_BTN_NO"), QMessageBox::NoRole);
        box.setEscapeButton(box.addButton(DialogTextOf("MSG_BTN_CANCEL"), QMessageBox::RejectRole));
    } else {
        goOn = box.addButton(DialogTextOf("MSG_BTN_OK"), QMessageBox::AcceptRole);
        box.setEscapeButton(box.addButton(DialogTextOf("MSG_BTN_CANCEL"), QMessageBox::RejectRole));
    }
    box.exec();
    // The buttons are compared by pointer; a box closed without a click never matches goOn.
    return box.clickedButton() == goOn;
}

int QtPrompts::choose(const QString& text, const QStringList& choices) {
    // With no choices there would be no cancelling button, so -1 is returned without showing a
    // box.
    if (choices.isEmpty()) {
        return -1;
    }
    QMessageBox box(QMessageBox::Question, DialogTextOf("MSG_CAP_CONFIRM"), text,
                    QMessageBox::NoButton, owner());
    showPlain(box);
    QList<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const bool last = i + 1 == choices.size();
        // With three choices the roles are Accept, Action, Reject. A single choice is both first
        // and last; the last test comes first, so it gets RejectRole.
        buttons << box.addButton(choices[i], last     ? QMessageBox::RejectRole
                                             : i == 0 ? QMessageBox::AcceptRole
                                                      : QMessageBox::ActionRole);
    }
    // Escape and Enter both pick the last, cancelling choice, so a stray keypress never goes on.
    box.setEscapeButton(buttons.back());
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.back()));
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    // A clicked button not in the list, or none at all, counts as the last choice. With three
    // choices that returns 2.
    return int(chosen < 0 ? choices.size() - 1 : chosen);
}

void QtPrompts::information(const QString& text) {
    QMessageBox box(QMessageBox::Information, DialogTextOf("MSG_CAP_INFORMATION"), text,
                    QMessageBox::NoButton, owner());
    showPlain(box);
    box.addButton(DialogTextOf("MSG_BTN_OK"), QMessageBox::AcceptRole);
    box.exec();
}

void QtPrompts::error(const QString& text) {
    QWidget* parent = owner();
    // The caption is the owning window's title, or the standard error caption when there is no
    // owner or its title is empty.
    const QString caption = parent && !parent->windowTitle().isEmpty()
                                ? parent->windowTitle()
                                : DialogTextOf("MSG_CAP_ERROR");
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::NoButton, parent);
    showPlain(box);
    box.addButton(DialogTextOf("MSG_BTN_OK"), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace platform
