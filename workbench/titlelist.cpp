/*
 * Holds the rows of a title list as a Qt list model and fills it in timed batches. TitleListModel
 * keeps the decoded titles and wraps each change in the matching begin/end notifications. It
 * resets instead when removals or insertions come in more than kMaxRemovedRuns separate runs.
 * TitleBatcher converts stored titles and collects them. It hands them to the model in one append,
 * reports the batch's last title after the prefix, and lets events run. It reads the clock only
 * every kClockStride titles.
 */
#include "workbench/titlelist.h"

#include "platform/qtstrings.h"
#include "storage/textcodec.h"

namespace workbench {
namespace {

/// About one frame: long enough that the cost of a repaint is small against
/// the work of a batch, short enough that the window never looks stuck.
constexpr qint64 kBatchMs = 16;
/// Titles added between looks at the clock.
constexpr qsizetype kClockStride = 128;
/// More runs of removed or inserted rows than this reset the list instead.
constexpr std::size_t kMaxRemovedRuns = 16;

} // namespace

int TitleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant TitleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_titles.size()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const QString& title = m_titles.at(index.row());
        // The display function changes only what is shown; titles() still returns the stored text.
        return m_shownTitle ? m_shownTitle(title) : title;
    }
    return {};
}

void TitleListModel::setShownTitle(std::function<QString(const QString&)> shown) {
    m_shownTitle = std::move(shown);
    if (!m_titles.isEmpty()) {
        // Every row is reported changed rather than reset, so views repaint and keep their
        // selection and current row.
        emit dataChanged(index(0), index(int(m_titles.size()) - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

void TitleListModel::clear() {
    if (m_titles.isEmpty()) {
        return;
    }
    beginResetModel();
    m_titles.clear();
    endResetModel();
}

void TitleListModel::append(const QStringList& titles) {
    if (titles.isEmpty()) {
        return;
    }
    const int first = int(m_titles.size());
    beginInsertRows({}, first, first + int(titles.size()) - 1);
    m_titles.append(titles);
    endInsertRows();
}

void TitleListModel::setTitle(int row, const QString& title) {
    if (row < 0 || row >= m_titles.size()) {
        return;
    }
    m_titles[row] = title;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::ToolTipRole});
}

void TitleListModel::remove(int row) {
    if (row < 0 || row >= m_titles.size()) {
        return;
    }
    beginRemoveRows({}, row, row);
    m_titles.removeAt(row);
    endRemoveRows();
}

void TitleListModel::remove(const std::vector<int>& rows) {
    if (rows.empty()) {
        return;
    }
    // A run is a stretch of consecutive row numbers; rows 3, 4, 5, 9 make two runs.
    std::size_t runs = 1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        runs += rows[i] != rows[i - 1] + 1 ? 1 : 0;
    }
    if (runs > kMaxRemovedRuns) {
        // Many scattered rows: the list starts afresh rather than updating
        // its selection and layout once per run.
        QStringList kept;
        kept.reserve(m_titles.size() - qsizetype(rows.size()));
        // Walks the old rows and the ascending removal list together; next advances past each
        // removed row, and every other row is kept.
        for (qsizetype row = 0, next = 0; row < m_titles.size(); ++row) {
            if (next < qsizetype(rows.size()) && rows[std::size_t(next)] == row) {
                ++next;
            } else {
                kept.append(m_titles[row]);
            }
        }
        beginResetModel();
        m_titles = std::move(kept);
        endResetModel();
        return;
    }
    // From the last run to the first, so that the rows still to go keep
    // their numbers.
    std::size_t end = rows.size();
    while (end > 0) {
        std::size_t begin = end - 1;
        // Extends the run backwards while the row before is one less. Rows {2, 3, 7} remove 7
        // first, then 2–3.
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1) {
            --begin;
        }
        const int first = rows[begin];
        const int last = rows[end - 1];
        // A run outside the current rows is skipped, not clamped.
        if (first >= 0 && last < m_titles.size()) {
            beginRemoveRows({}, first, last);
            m_titles.remove(first, last - first + 1);
            endRemoveRows();
        }
        end = begin;
    }
}

void TitleListModel::insert(const std::vector<int>& rows, const QStringList& titles) {
    if (rows.empty() || qsizetype(rows.size()) != titles.size()) {
        return;
    }
    std::size_t runs = 1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        runs += rows[i] != rows[i - 1] + 1 ? 1 : 0;
    }
    if (runs > kMaxRemovedRuns) {
        QStringList all;
        all.reserve(m_titles.size() + titles.size());
        // Builds the final list position by position: a position takes the next new title if that
        // title is due there, else the next old one. With old [a, b], rows {0, 2} and titles [x,
        // y], the result is [x, a, y, b].
        for (qsizetype row = 0, next = 0, old = 0; row < m_titles.size() + titles.size(); ++row) {
            if (next < titles.size() && rows[std::size_t(next)] == row) {
                all.append(titles[next++]);
            } else if (old < m_titles.size()) {
                all.append(m_titles[old++]);
            }
        }
        beginResetModel();
        m_titles = std::move(all);
        endResetModel();
        return;
    }
    // From the first run to the last: the rows before each run already have
    // their final numbers.
    std::size_t begin = 0;
    while (begin < rows.size()) {
        std::size_t end = begin + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) {
            ++end;
        }
        const int first = rows[begin];
        const int last = rows[end - 1];
        // A run starting beyond the end stops the insertion; the runs already inserted stay.
        if (first < 0 || first > m_titles.size()) {
            return;
        }
        beginInsertRows({}, first, last);
        for (std::size_t k = begin; k < end; ++k) {
            // Each title goes in at its final number; the earlier titles of the run are already in
            // place, so it lands right after them.
            m_titles.insert(rows[k], titles[qsizetype(k)]);
        }
        endInsertRows();
        begin = end;
    }
}

void TitleListModel::move(int from, int to) {
    const int rows = int(m_titles.size());
    if (from == to || from < 0 || to < 0 || from >= rows || to >= rows) {
        return;
    }
    // beginMoveRows names the row before which the moved row lands.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_titles.move(from, to);
    endMoveRows();
}

TitleBatcher::TitleBatcher(TitleListModel& model, std::function<void(const QString&)> showStatus,
                           std::function<void()> letEventsRun)
    : m_model(model), m_showStatus(std::move(showStatus)), m_letEventsRun(std::move(letEventsRun)) {
    // The first batch is timed from construction.
    m_sinceFlush.start();
}

void TitleBatcher::add(const std::string& storedTitle) {
    m_pending.append(platform::FromStored(storedTitle));
    // A batch ends at the first multiple of kClockStride pending titles reached after kBatchMs
    // have passed. Titles still pending are listed only by an explicit flush.
    if (m_pending.size() % kClockStride == 0 && m_sinceFlush.elapsed() >= kBatchMs) {
        flush();
    }
}

void TitleBatcher::flush() {
    if (!m_pending.isEmpty()) {
        // Copied before the clear, so the status names the last title of this batch.
        const QString last = m_pending.constLast();
        m_model.append(m_pending);
        m_pending.clear();
        m_showStatus(m_prefix + last);
    }
    // Events run and the timer restarts even when nothing was pending, so every flush yields to
    // the event loop.
    m_letEventsRun();
    m_sinceFlush.restart();
}

} // namespace workbench
