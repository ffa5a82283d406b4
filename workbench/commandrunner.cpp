/*
 * Routes every bound command through one gate. bind() connects each action to run(). run() checks
 * the busy flag and then the rule before handing over to guarded(), which turns exceptions into
 * the error box. The lambdas copy the work and the rule but capture this, so the runner must stay
 * alive as long as the connections on its context do.
 */
#include "workbench/commandrunner.h"

#include "platform/prompts.h"
#include "workbench/workbenchmodel.h"

#include <QAction>
#include <exception>
#include <utility>

namespace workbench {

CommandRunner::CommandRunner(QObject* context, platform::Prompts& prompts,
                             std::function<bool()> busy)
    : m_context(context), m_prompts(prompts), m_busy(std::move(busy)) {}

void CommandRunner::bind(std::initializer_list<QAction*> items, std::function<void()> work,
                         Rule applies) const {
    for (QAction* item : items) {
        QObject::connect(item, &QAction::triggered, m_context,
                         [this, work, applies] { run(work, applies); });
    }
}

// Busy is checked first, so no rule is asked during a load; an empty rule lets the work run.
bool CommandRunner::run(const std::function<void()>& work, const Rule& applies) const {
    if (m_busy() || (applies && !applies())) {
        return false;
    }
    return guarded(work);
}

// SaveCancelled and other std::exception errors both return false, but only the latter is shown.
bool CommandRunner::guarded(const std::function<void()>& work) const {
    try {
        work();
        return true;
    } catch (const SaveCancelled&) {
        // The user chose to keep the library unsaved: nothing to report.
    } catch (const std::exception& error) {
        m_prompts.error(QString::fromUtf8(error.what()));
    }
    return false;
}

} // namespace workbench
