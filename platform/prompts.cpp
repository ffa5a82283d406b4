#include "platform/prompts.h"

#include "platform/dialogtexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
QWidget* QtPrompts::owner() const {
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

QString QtPrompts::inputBox(const QString& title, const QString& prompt, const QString& proposed) {
    QInputDialog dialog(owner());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposed);
    dialog.setOkButtonText(DialogTextOf("MSG_BTN_OK"));
    dialog.setCancelButtonText(DialogTextOf("MSG_BTN_CANCEL"));
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted) {
        return proposed.trimmed();
    }
    return dialog.textValue().trimmed();
}

bool QtPrompts::confirm(const QString& text, ConfirmButtons buttons) {
    QMessageBox box(QMessageBox::Question, DialogTextOf("MSG_CAP_CONFIRM"), text,
                    QMessageBox::NoButton, owner());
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
    return box.clickedButton() == goOn;
}

void QtPrompts::information(const QString& text) {
    QMessageBox box(QMessageBox::Information, DialogTextOf("MSG_CAP_INFORMATION"), text,
                    QMessageBox::NoButton, owner());
    box.addButton(DialogTextOf("MSG_BTN_OK"), QMessageBox::AcceptRole);
    box.exec();
}

void QtPrompts::error(const QString& text) {
    QWidget* parent = owner();
    const QString caption = parent && !parent->windowTitle().isEmpty()
                                ? parent->windowTitle()
                                : DialogTextOf("MSG_CAP_ERROR");
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::NoButton, parent);
    box.addButton(DialogTextOf("MSG_BTN_OK"), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace platform
