#include "platform/prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

const QString kOk = QStringLiteral("确定");
const QString kCancel = QStringLiteral("取消");

} // namespace

QWidget* QtPrompts::owner() const {
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

QString QtPrompts::inputBox(const QString& title, const QString& prompt, const QString& proposed) {
    QInputDialog dialog(owner());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposed);
    dialog.setOkButtonText(kOk);
    dialog.setCancelButtonText(kCancel);
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted) {
        return proposed.trimmed();
    }
    return dialog.textValue().trimmed();
}

bool QtPrompts::confirm(const QString& text, ConfirmButtons buttons) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("确定"), text, QMessageBox::NoButton,
                    owner());
    QAbstractButton* goOn = nullptr;
    if (buttons == ConfirmButtons::YesNoCancel) {
        goOn = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setEscapeButton(box.addButton(kCancel, QMessageBox::RejectRole));
    } else {
        goOn = box.addButton(kOk, QMessageBox::AcceptRole);
        box.setEscapeButton(box.addButton(kCancel, QMessageBox::RejectRole));
    }
    box.exec();
    return box.clickedButton() == goOn;
}

void QtPrompts::information(const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("信息"), text, QMessageBox::NoButton,
                    owner());
    box.addButton(kOk, QMessageBox::AcceptRole);
    box.exec();
}

void QtPrompts::error(const QString& text) {
    QWidget* parent = owner();
    const QString caption =
        parent && !parent->windowTitle().isEmpty() ? parent->windowTitle() : QStringLiteral("错误");
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::NoButton, parent);
    box.addButton(kOk, QMessageBox::AcceptRole);
    box.exec();
}

} // namespace platform
