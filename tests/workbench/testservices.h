// Stand-ins for the services the main window receives: prompts answered from
// a script, a desktop that records what it was asked to open or start.
#pragma once

#include "platform/desktop.h"
#include "platform/prompts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

namespace testservices {

/// Prompts that answer from a script. Every prompt must have been expected
/// with expect(); anything else is recorded as a failure, which the test
/// reports through problems().
class ScriptedPrompts final : public platform::Prompts {
public:
    enum class Kind { Input, Confirm, Choice, Information, Error };

    struct Call {
        Kind kind;
        QString title;
        QString text;
        QStringList choices; ///< the answers offered by a question with choices
    };

    /// Expects the next prompt to be of `kind`; an input box answers
    /// `answer` (or is cancelled when not `goOn`), a question goes on when
    /// `goOn`.
    void expect(Kind kind, QString answer = {}, bool goOn = true) {
        m_script.push_back({kind, std::move(answer), goOn});
    }

    /// Expects the next prompt to be a question with choices, answered with
    /// the choice at `index`.
    void expectChoice(int index) { m_script.push_back({Kind::Choice, {}, true, index}); }

    const QList<Call>& calls() const { return m_calls; }
    /// Unexpected prompts and expected prompts that never came.
    QStringList problems() const {
        QStringList all = m_problems;
        for (std::size_t i = 0; i < m_script.size(); ++i) {
            all << QStringLiteral("an expected prompt did not come");
        }
        return all;
    }
    void reset() {
        m_script.clear();
        m_calls.clear();
        m_problems.clear();
    }

    QString inputBox(const QString& title, const QString& prompt,
                     const QString& proposed) override {
        return askText(title, prompt, proposed).value_or(proposed.trimmed());
    }
    std::optional<QString> askText(const QString& title, const QString& prompt,
                                   const QString&) override {
        const Step step = next(Kind::Input, title, prompt);
        if (step.kind != Kind::Input || !step.goOn) {
            return std::nullopt;
        }
        return step.answer.trimmed();
    }
    bool confirm(const QString& text, platform::ConfirmButtons) override {
        const Step step = next(Kind::Confirm, {}, text);
        return step.kind == Kind::Confirm && step.goOn;
    }
    int choose(const QString& text, const QStringList& choices) override {
        const Step step = next(Kind::Choice, {}, text);
        m_calls.back().choices = choices;
        // Unexpected: the last choice, which cancels.
        return step.kind == Kind::Choice ? step.choice : int(choices.size()) - 1;
    }
    void information(const QString& text) override { next(Kind::Information, {}, text); }
    void error(const QString& text) override { next(Kind::Error, {}, text); }

private:
    struct Step {
        Kind kind;
        QString answer;
        bool goOn = true;
        int choice = -1;
    };

    Step next(Kind kind, const QString& title, const QString& text) {
        m_calls.append({kind, title, text, {}});
        if (m_script.empty() || m_script.front().kind != kind) {
            m_problems << QStringLiteral("unexpected prompt: ") + text;
            return {Kind(-1), {}, false, -1};
        }
        Step step = m_script.front();
        m_script.pop_front();
        return step;
    }

    std::deque<Step> m_script;
    QList<Call> m_calls;
    QStringList m_problems;
};

class RecordingDesktop final : public platform::Desktop {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };

    QString desktopFolder() const override { return folder; }
    bool openFile(const QString& path) override {
        opened << path;
        return !refuseToOpen;
    }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        started.append({program, arguments});
        return true;
    }
    void beep() override { ++beeps; }

    /// The desktop folder it gives.
    QString folder;
    /// openFile fails, as on a desktop with no program for the file.
    bool refuseToOpen = false;
    QStringList opened;
    QList<Start> started;
    int beeps = 0;
};

} // namespace testservices
