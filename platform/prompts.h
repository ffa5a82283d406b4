// The workbench's dialogs with the user: input boxes, questions, notices and
// the standard error box. Windows ask through the Prompts interface, which
// they receive in their constructor; tests hand in a scripted implementation.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace platform {

/// The buttons of a question.
enum class ConfirmButtons {
    OkCancel,    ///< 确定 / 取消; 确定 goes on
    YesNoCancel, ///< 是(&Y) / 否(&N) / 取消; only 是 goes on
};

class Prompts {
public:
    virtual ~Prompts() = default;

    /// An input box captioned `title` asking `prompt` and proposing
    /// `proposed`. Returns the answer trimmed of leading and trailing blanks;
    /// a cancelled box yields the proposed text, trimmed the same way.
    virtual QString inputBox(const QString& title, const QString& prompt,
                             const QString& proposed) = 0;
    /// The same input box, telling a cancel apart: the trimmed answer, or
    /// nothing when the user cancelled.
    virtual std::optional<QString> askText(const QString& title, const QString& prompt,
                                           const QString& proposed) = 0;
    /// A question with the confirmation icon; true when the user goes on.
    virtual bool confirm(const QString& text,
                         ConfirmButtons buttons = ConfirmButtons::OkCancel) = 0;
    /// A question with the confirmation icon and one button per text of
    /// `choices`, in that order; the last one cancels (Escape and closing the
    /// box choose it too). Returns the index of the answer chosen.
    virtual int choose(const QString& text, const QStringList& choices) = 0;
    /// A notice with the information icon and a single 确定 button.
    virtual void information(const QString& text) = 0;
    /// The standard error box: the message of a failed command.
    virtual void error(const QString& text) = 0;
};

/// The dialogs on screen, with Chinese button texts, owned by `parent` (or,
/// while it has none, by the active window).
class QtPrompts final : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    QString inputBox(const QString& title, const QString& prompt, const QString& proposed) override;
    std::optional<QString> askText(const QString& title, const QString& prompt,
                                   const QString& proposed) override;
    bool confirm(const QString& text, ConfirmButtons buttons) override;
    int choose(const QString& text, const QStringList& choices) override;
    void information(const QString& text) override;
    void error(const QString& text) override;

private:
    QWidget* owner() const;

    QPointer<QWidget> m_parent;
};

} // namespace platform
