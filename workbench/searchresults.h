// The results of the full-text search as the entry list shows them in the
// search view: SearchResultModel holds one row per result (where it comes
// from, its title, author and source line, and the query that found it),
// SearchResultDelegate draws a row as its title with the author and the
// library beside it, dimmer. The marking of the hits in the panes is here
// too (MarkSearchHits).
#pragma once

#include "workbench/fulltextsearch.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <vector>

class QPalette;
class QTextEdit;

namespace workbench {

/// What a result row shows.
struct SearchResultTexts {
    QString title;
    /// The author its note names, or empty.
    QString author;
    QString library;
    /// The whole source line (the row's tooltip).
    QString sourceLine;
};

class SearchResultModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        AuthorRole = Qt::UserRole + 1, ///< QString, empty without an author
        LibraryRole,                   ///< QString
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    /// Qt::DisplayRole: the title; Qt::ToolTipRole: the source line;
    /// AuthorRole, LibraryRole.
    QVariant data(const QModelIndex& index, int role) const override;

    /// The rows := `hits`, found by `query`.
    void setResults(std::vector<SearchHit> hits, SearchQuery query);
    /// No rows and no query.
    void clear();

    /// The strings row `row` shows. Every shown string of a row is made here,
    /// through the function of setShownText when there is one.
    SearchResultTexts rowTexts(int row) const;
    /// Shows every string of the rows through `shown` (the 显示 script; null:
    /// as found).
    void setShownText(std::function<QString(const QString&)> shown);
    /// Where the result of row `row` comes from; `row` must be a row.
    const SearchHit& hit(int row) const { return m_hits.at(std::size_t(row)); }
    /// The query of the results, or null when there are none.
    const SearchQuery* query() const { return m_query ? &*m_query : nullptr; }

private:
    std::vector<SearchHit> m_hits;
    std::optional<SearchQuery> m_query;
    std::function<QString(const QString&)> m_shown;
};

/// Draws a result row: the title, then, dimmer, the author and the library.
class SearchResultDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    /// The text beside the title: author and library, or the library alone.
    static QString detailText(const QString& author, const QString& library);
};

/// A mark is never drawn for more occurrences than this in one pane: a
/// huge text full of the term stays quick to show and to scroll.
inline constexpr std::size_t kMaxMarkedHits = 5000;

/// The colour of the marks: the selection colour of `palette`, softened
/// towards its base colour so that a real selection stands out from it.
QColor SearchHitColour(const QPalette& palette);

/// Marks every occurrence `query` finds in the text of `pane` (up to
/// kMaxMarkedHits) as the pane's extra selections, in SearchHitColour; the
/// text itself is not changed. The marks in view and a few lines after them
/// are in on return, the rest follow a few thousand characters at a time
/// from the event loop (MarkingSearchHits), so that a long text shows at
/// once. Returns the occurrences (all of them).
std::vector<TextRange> MarkSearchHits(QTextEdit* pane, const SearchQuery& query);
/// Drops the marks of `pane`, also those still to come.
void ClearSearchHits(QTextEdit* pane);
/// Whether marks of `pane` are still to come.
bool MarkingSearchHits(QTextEdit* pane);

} // namespace workbench
