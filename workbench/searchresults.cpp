#include "workbench/searchresults.h"

#include "platform/qtstrings.h"

#include <QApplication>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

namespace workbench {
namespace {

/// How much of the selection colour a mark keeps over the base colour: the
/// panes' selection colours are soft already.
constexpr double kMarkStrength = 0.7;
/// How much of the text colour the detail beside a title keeps.
constexpr double kDetailStrength = 0.55;

QColor Blend(const QColor& front, const QColor& back, double strength) {
    return QColor::fromRgbF(float(front.redF() * strength + back.redF() * (1 - strength)),
                            float(front.greenF() * strength + back.greenF() * (1 - strength)),
                            float(front.blueF() * strength + back.blueF() * (1 - strength)));
}

/// Puts the marks of a pane's hits in: at once those the pane shows and a
/// few lines after them, then the rest a step at a time. Marks make the pane
/// lay out the text up to the last of them before it can show anything;
/// stepping keeps a long text from waiting for the layout of all of it and
/// leaves the window responsive meanwhile. One per pane, its child.
class HitMarker final : public QObject {
public:
    static HitMarker& of(QTextEdit* pane) {
        for (QObject* child : pane->children()) {
            if (auto* marker = dynamic_cast<HitMarker*>(child)) {
                return *marker;
            }
        }
        return *new HitMarker(pane);
    }

    /// Starts marking `hits` in `format`, dropping the marks there were.
    void start(std::vector<TextRange> hits, const QTextCharFormat& format) {
        forget(); // the first step replaces the marks there were
        m_hits = std::move(hits);
        if (m_hits.size() > kMaxMarkedHits) {
            m_hits.resize(kMaxMarkedHits);
        }
        m_format = format;
        m_selections.reserve(qsizetype(m_hits.size()));
        m_markedUpTo = VisibleEnd(m_pane) + kMarkStepChars;
        markUpTo(m_markedUpTo);
        if (m_marked < m_hits.size()) {
            m_timer.start();
        }
    }

    /// Drops the marks, also those still to come.
    void stop() {
        forget();
        m_pane->setExtraSelections({});
    }

    bool marking() const { return m_timer.isActive(); }

private:
    /// Characters marked per step after the first, and after the part in
    /// view in the first: the text they cover is laid out in a millisecond
    /// or two.
    static constexpr int kMarkStepChars = 1500;

    explicit HitMarker(QTextEdit* pane) : QObject(pane), m_pane(pane) {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_markedUpTo += kMarkStepChars;
            markUpTo(m_markedUpTo);
            if (m_marked == m_hits.size()) {
                m_timer.stop();
            }
        });
        // Another text: the marks still to come belong to the text before.
        connect(pane->document(), &QTextDocument::contentsChanged, &m_timer, &QTimer::stop);
    }

    /// No hits, none marked, no step to come; the pane keeps its marks.
    void forget() {
        m_timer.stop();
        m_hits.clear();
        m_selections.clear();
        m_marked = 0;
    }

    /// The position of the last character the pane shows.
    static int VisibleEnd(const QTextEdit* pane) {
        const QRect area = pane->viewport()->rect();
        return pane->cursorForPosition(area.bottomRight()).position();
    }

    void markUpTo(int end) {
        const std::size_t first = m_marked;
        QTextCursor cursor(m_pane->document());
        while (m_marked < m_hits.size() && int(m_hits[m_marked].start) < end) {
            const TextRange& hit = m_hits[m_marked++];
            cursor.setPosition(int(hit.start));
            cursor.setPosition(int(hit.start + hit.length), QTextCursor::KeepAnchor);
            m_selections.append({cursor, m_format});
        }
        if (m_marked != first || first == 0) {
            m_pane->setExtraSelections(m_selections);
        }
    }

    QTextEdit* m_pane;
    std::vector<TextRange> m_hits;
    std::size_t m_marked = 0;
    int m_markedUpTo = 0;
    QTextCharFormat m_format;
    QList<QTextEdit::ExtraSelection> m_selections;
    QTimer m_timer;
};

} // namespace

int SearchResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_hits.size());
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return rowTexts(index.row()).title;
    case Qt::ToolTipRole:
        return rowTexts(index.row()).sourceLine;
    case AuthorRole:
        return rowTexts(index.row()).author;
    case LibraryRole:
        return rowTexts(index.row()).library;
    default:
        return {};
    }
}

void SearchResultModel::setResults(std::vector<SearchHit> hits, SearchQuery query) {
    beginResetModel();
    m_hits = std::move(hits);
    m_query.emplace(std::move(query));
    endResetModel();
}

void SearchResultModel::clear() {
    beginResetModel();
    m_hits.clear();
    m_query.reset();
    endResetModel();
}

SearchResultTexts SearchResultModel::rowTexts(int row) const {
    const SearchHit& h = hit(row);
    SearchResultTexts texts{platform::FromStored(h.title), QString::fromStdString(h.author),
                            QString::fromStdString(h.libraryName),
                            platform::FromStored(h.sourceLine)};
    if (m_shown) {
        for (QString* text : {&texts.title, &texts.author, &texts.library, &texts.sourceLine}) {
            *text = m_shown(*text);
        }
    }
    return texts;
}

void SearchResultModel::setShownText(std::function<QString(const QString&)> shown) {
    m_shown = std::move(shown);
    if (!m_hits.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1));
    }
}

QString SearchResultDelegate::detailText(const QString& author, const QString& library) {
    return author.isEmpty() ? library : author + QStringLiteral(" · ") + library;
}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString title = item.text;
    const QString detail = detailText(index.data(SearchResultModel::AuthorRole).toString(),
                                      index.data(SearchResultModel::LibraryRole).toString());
    // The background, focus and selection as for any row; the texts are
    // drawn here.
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect area =
        style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(2, 0, -2, 0);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group =
        (option.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
    const QColor textColour =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor backColour =
        option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    const QFontMetrics metrics(item.font);
    const QString shownTitle = metrics.elidedText(title, Qt::ElideRight, area.width());
    const int titleWidth = metrics.horizontalAdvance(shownTitle);
    painter->save();
    painter->setFont(item.font);
    painter->setPen(textColour);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle);
    const int gap = metrics.horizontalAdvance(QLatin1Char(' ')) * 2;
    const QRect detailArea = area.adjusted(titleWidth + gap, 0, 0, 0);
    if (!detail.isEmpty() && detailArea.width() > metrics.horizontalAdvance(QLatin1Char('x'))) {
        painter->setPen(Blend(textColour, backColour, kDetailStrength));
        painter->drawText(detailArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(detail, Qt::ElideRight, detailArea.width()));
    }
    painter->restore();
}

QColor SearchHitColour(const QPalette& palette) {
    return Blend(palette.color(QPalette::Highlight), palette.color(QPalette::Base), kMarkStrength);
}

std::vector<TextRange> MarkSearchHits(QTextEdit* pane, const SearchQuery& query) {
    std::vector<TextRange> hits = query.Occurrences(platform::ToU16(pane->toPlainText()));
    QTextCharFormat mark;
    mark.setBackground(SearchHitColour(pane->palette()));
    HitMarker::of(pane).start(hits, mark);
    return hits;
}

void ClearSearchHits(QTextEdit* pane) {
    HitMarker::of(pane).stop();
}

bool MarkingSearchHits(QTextEdit* pane) {
    return HitMarker::of(pane).marking();
}

} // namespace workbench
