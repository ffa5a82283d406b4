/*
 * Builds the find and replace dialogs as non-modal windows. The base constructor makes the shared
 * search field, the two option boxes, the 下一个 and 关闭 buttons and the hidden direction group, and
 * wires them to signals. Each subclass constructor then adds its own widgets and calls build to
 * lay everything out. The accessors read and write the widgets directly, so texts and options last
 * as long as the dialog does.
 */
#include "workbench/finddialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace workbench {
namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// autoDefault is off, so a focused button does not take over Enter; Enter stays with 下一个, which
// the base constructor sets as the default.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text) {
    auto* button = new QPushButton(Text(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

FindDialogBase::FindDialogBase(QWidget* owner, const char* name, const char* caption)
    : QDialog(owner) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(Text(caption));
    // The main window stays usable while the dialog is shown.
    setModal(false);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    MatchCase = new QCheckBox(Text(kMatchCaseText), this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    WholeWord = new QCheckBox(Text(kWholeWordText), this);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    FindNext = MakeButton(this, "FindNext", kFindNextText);
    FindNext->setDefault(true);
    Close = MakeButton(this, "Close", kCloseText);

    // The search goes forward only: the direction choice is hidden and
    // cannot be used.
    Direction = new QGroupBox(Text(kDirectionText), this);
    Direction->setObjectName(QStringLiteral("Direction"));
    auto* directions = new QHBoxLayout(Direction);
    auto* up = new QRadioButton(Text(kDirectionUpText), Direction);
    auto* down = new QRadioButton(Text(kDirectionDownText), Direction);
    // Down is checked because forward is the only direction the search runs.
    down->setChecked(true);
    directions->addWidget(up);
    directions->addWidget(down);
    Direction->setEnabled(false);
    Direction->hide();

    connect(FindNext, &QPushButton::clicked, this, &FindDialogBase::findNextClicked);
    connect(Close, &QPushButton::clicked, this, &QDialog::close);
    // Nothing to look for, nothing to click.
    connect(FindEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { FindNext->setEnabled(!text.isEmpty()); });
    // The field starts empty and textChanged has not fired yet, so 下一个 must be disabled by hand. A
    // later setFindText with non-empty text enables it through the handler above.
    FindNext->setEnabled(false);
}

// The layout is built from widgets that already exist, so a subclass must create its fields and
// buttons before calling this. The trailing stretches keep the options and the buttons at the top.
void FindDialogBase::build(const QList<QPair<QString, QWidget*>>& extraRows,
                           const QList<QPushButton*>& extraButtons) {
    auto* fields = new QFormLayout;
    auto* findLabel = new QLabel(Text(kFindWhatLabel), this);
    findLabel->setBuddy(FindEdit);
    fields->addRow(findLabel, FindEdit);
    for (const auto& [label, field] : extraRows) {
        auto* extraLabel = new QLabel(label, this);
        extraLabel->setBuddy(field);
        fields->addRow(extraLabel, field);
    }
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(MatchCase);
    left->addWidget(WholeWord);
    left->addWidget(Direction);
    left->addStretch(1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FindNext);
    for (QPushButton* button : extraButtons) {
        buttons->addWidget(button);
    }
    buttons->addWidget(Close);
    buttons->addStretch(1);

    // Creating the layout with the dialog as its parent makes it the dialog's layout. The left
    // column takes all spare width, so the buttons keep their natural size.
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

QString FindDialogBase::findText() const {
    return FindEdit->text();
}

void FindDialogBase::setFindText(const QString& text) {
    FindEdit->setText(text);
}

// foldScripts stays false here because the dialogs have no box for it.
FindOptions FindDialogBase::options() const {
    return {MatchCase->isChecked(), WholeWord->isChecked()};
}

// foldScripts in `options` is ignored.
void FindDialogBase::setOptions(FindOptions options) {
    MatchCase->setChecked(options.matchCase);
    WholeWord->setChecked(options.wholeWord);
}

FindDialog::FindDialog(QWidget* owner) : FindDialogBase(owner, "FindDialog", kFindCaption) {
    build({}, {});
}

ReplaceDialog::ReplaceDialog(QWidget* owner)
    : FindDialogBase(owner, "ReplaceDialog", kReplaceCaption) {
    ReplaceEdit = new QLineEdit(this);
    ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
    Replace = MakeButton(this, "Replace", kReplaceText);
    ReplaceAll = MakeButton(this, "ReplaceAll", kReplaceAllText);
    connect(Replace, &QPushButton::clicked, this, [this] { emit replaceClicked(false); });
    connect(ReplaceAll, &QPushButton::clicked, this, [this] { emit replaceClicked(true); });
    // The base constructor's handler on the same signal still enables 下一个; both handlers run on
    // each edit.
    connect(FindEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        Replace->setEnabled(!text.isEmpty());
        ReplaceAll->setEnabled(!text.isEmpty());
    });
    // Disabled for the same reason as 下一个: the field starts empty.
    Replace->setEnabled(false);
    ReplaceAll->setEnabled(false);
    // The resulting button column reads 下一个, 替换, 替换全部, 关闭.
    build({{Text(kReplaceWithLabel), ReplaceEdit}}, {Replace, ReplaceAll});
    // The replacement field is made after the options, so Tab would reach it
    // last; it belongs right after the search field, as laid out.
    setTabOrder(FindEdit, ReplaceEdit);
}

QString ReplaceDialog::replaceText() const {
    return ReplaceEdit->text();
}

void ReplaceDialog::setReplaceText(const QString& text) {
    ReplaceEdit->setText(text);
}

} // namespace workbench
