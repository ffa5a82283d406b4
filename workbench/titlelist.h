// The rows of the entry list and how they are filled while a library loads.
//
// A library may hold 21,000 entries. Its titles go into the list in batches:
// after each batch the status panel names the title reached and the event
// loop runs once, so the window keeps painting while the list fills. Batches
// are cut by time (about one frame each), not by count, so a small library
// is listed in one go and a large one without a pause the eye can see.
#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace workbench {

/// One title per row, read-only.
class TitleListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void clear();
    void append(const QStringList& titles);
    /// Row `row` shows `title`.
    void setTitle(int row, const QString& title);
    void remove(int row);
    /// Inserts `titles` so that titles[k] is row rows[k] afterwards (`rows`
    /// ascending, as many as titles).
    void insert(const std::vector<int>& rows, const QStringList& titles);
    /// Removes `rows` (ascending), a run of neighbouring rows at a time.
    void remove(const std::vector<int>& rows);
    /// Moves row `from` to position `to`; the rows between shift by one.
    void move(int from, int to);
    /// The titles as stored (decoded), whatever the rows show.
    const QStringList& titles() const { return m_titles; }
    /// Rows show each title through `shown` (the 显示 script); null: as
    /// stored. The rows, the selection and the current row stay.
    void setShownTitle(std::function<QString(const QString&)> shown);

private:
    QStringList m_titles;
    std::function<QString(const QString&)> m_shownTitle;
};

/// Adds titles to a TitleListModel in batches.
class TitleBatcher {
public:
    /// `showStatus` receives the status text of a batch ("装入：" and its last
    /// title); `letEventsRun` runs the event loop once.
    TitleBatcher(TitleListModel& model, std::function<void(const QString&)> showStatus,
                 std::function<void()> letEventsRun);

    /// The text put before the title in the status ("更新：" or "装入：").
    void setPrefix(const QString& prefix) { m_prefix = prefix; }
    /// Adds one title in stored form (GB18030).
    void add(const std::string& storedTitle);
    /// Lists what is pending and lets events run.
    void flush();

private:
    TitleListModel& m_model;
    std::function<void(const QString&)> m_showStatus;
    std::function<void()> m_letEventsRun;
    QString m_prefix;
    QStringList m_pending;
    QElapsedTimer m_sinceFlush;
};

} // namespace workbench
