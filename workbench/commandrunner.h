// CommandRunner: how the workbench's menu items reach their commands. One
// place holds the three rules every command follows: it is ignored while a
// library is being listed, it is ignored where it does not apply (no category
// shown, no library loaded …), and an error it throws is shown in the
// standard error box and ends it.
#pragma once

#include <QObject>
#include <functional>
#include <initializer_list>

class QAction;

namespace platform {
class Prompts;
}

namespace workbench {

class CommandRunner {
public:
    /// Whether a command applies now; an empty rule: always.
    using Rule = std::function<bool()>;

    /// `busy` says whether a load runs; connections live as long as `context`.
    CommandRunner(QObject* context, platform::Prompts& prompts, std::function<bool()> busy);

    /// Connects every item of `items` to `work`, run as run() runs it.
    void bind(std::initializer_list<QAction*> items, std::function<void()> work,
              Rule applies = {}) const;
    /// Runs `work` unless a load runs or `applies` says no; an error is
    /// reported as guarded() does. Returns whether the work ran to its end.
    bool run(const std::function<void()>& work, const Rule& applies = {}) const;
    /// Runs `work` at the user-interface boundary: an error is shown in the
    /// standard error box, a save the user cancelled is not. Returns whether
    /// the work ran to its end.
    bool guarded(const std::function<void()>& work) const;
    bool busy() const { return m_busy(); }

private:
    QObject* m_context;
    platform::Prompts& m_prompts;
    std::function<bool()> m_busy;
};

} // namespace workbench
