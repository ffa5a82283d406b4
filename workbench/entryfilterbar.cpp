/*
 * Builds the filter field for the entry list and keeps the list's hidden rows in line with the
 * field's term. attach connects the list model's row, data, layout and reset signals to drop the
 * cached titles and reapply the term, and connects the current-row signal to end the filter when a
 * hidden row becomes current. apply builds a TitleFilter from the text and the script-folding
 * switch, hides each row that does not match, and removes hidden rows from the selection; titles()
 * caches the titles until the rows change. apply does nothing until attach has set the list.
 */
#include "workbench/entryfilterbar.h"

#include "platform/qtstrings.h"
#include "workbench/titlefilter.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

namespace workbench {

EntryFilterBar::EntryFilterBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("entryFilterBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("entryFilter"));
    m_field->setPlaceholderText(QStringLiteral("筛选标题"));
    m_field->setStatusTip(QStringLiteral("输入文字只显示含有它的标题（Esc 清除）"));
    m_field->setClearButtonEnabled(true);
    // The bar watches its own field's key presses, which eventFilter handles for Escape, Return,
    // Enter and Down.
    m_field->installEventFilter(this);
    layout->addWidget(m_field);
    // Each edit reapplies the whole term; an empty term shows every row again.
    connect(m_field, &QLineEdit::textChanged, this, [this] { apply(); });
}

void EntryFilterBar::attach(QListView* list,
                            std::function<std::vector<std::u16string>()> storedTitles,
                            std::function<bool()> foldScripts) {
    m_list = list;
    m_storedTitles = std::move(storedTitles);
    m_foldScripts = std::move(foldScripts);
    // Connections go to the model present now, which the header requires to stay.
    QAbstractItemModel* model = list->model();
    // Any change of the rows: the titles are read again, and a term in
    // force applies to the rows as they now are.
    const auto changed = [this] {
        m_titlesValid = false;
        if (m_filtering) {
            apply();
        }
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    // A reset (another library) shows every row again (the view forgets the
    // hidden ones); the field is cleared by the window before a load.
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    // An entry the filter hides that becomes the current one (a bookmark,
    // a command showing another entry) ends the filter: the row of the
    // entry shown is always in sight.
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Clearing the field, and with it the filter, brings the new current row back into
                // sight.
                if (m_filtering && current.isValid() && m_list->isRowHidden(current.row())) {
                    clear();
                }
            });
}

void EntryFilterBar::clear() {
    m_field->clear(); // textChanged shows every row when a term was in force
    // Set after clearing so that the next term reads the titles afresh, even when no term was in
    // force.
    m_titlesValid = false;
}

const std::vector<std::u16string>& EntryFilterBar::titles() {
    if (!m_titlesValid) {
        const int rows = m_list->model()->rowCount();
        m_titles = m_storedTitles ? m_storedTitles() : std::vector<std::u16string>();
        // The stored titles are used only when there is one per row; otherwise each row's display
        // text is read instead.
        if (m_titles.size() != std::size_t(rows)) {
            m_titles.clear();
            m_titles.reserve(std::size_t(rows));
            for (int row = 0; row < rows; ++row) {
                m_titles.push_back(
                    platform::ToU16(m_list->model()->index(row, 0).data().toString()));
            }
        }
        m_titlesValid = true;
    }
    return m_titles;
}

void EntryFilterBar::apply() {
    if (m_list == nullptr) {
        return;
    }
    const TitleFilter filter(platform::ToU16(m_field->text()),
                             m_foldScripts ? m_foldScripts() : false);
    const int rows = m_list->model()->rowCount();
    if (filter.empty()) {
        // Rows are unhidden only after a term was in force, so an empty field over an unfiltered
        // list costs no pass over the rows.
        if (m_filtering) {
            for (int row = 0; row < rows; ++row) {
                if (m_list->isRowHidden(row)) {
                    m_list->setRowHidden(row, false);
                }
            }
            m_filtering = false;
            // Leaving the filter centres the current row among the rows shown again.
            if (m_list->currentIndex().isValid()) {
                m_list->scrollTo(m_list->currentIndex(), QAbstractItemView::PositionAtCenter);
            }
        }
        return;
    }
    // Indexed by row, which relies on titles() having one title per model row.
    const std::vector<bool> matching = MatchingTitles(titles(), filter);
    for (int row = 0; row < rows; ++row) {
        const bool hide = !matching[std::size_t(row)];
        // Only rows whose state differs are touched, which keeps repeated keystrokes cheap on long
        // lists.
        if (m_list->isRowHidden(row) != hide) {
            m_list->setRowHidden(row, hide);
        }
    }
    m_filtering = true;
    deselectHiddenRows();
    const QModelIndex current = m_list->currentIndex();
    if (current.isValid() && !m_list->isRowHidden(current.row())) {
        m_list->scrollTo(current, QAbstractItemView::PositionAtCenter);
    } else {
        // When the current row is hidden or there is none, the list goes to its top so the first
        // matches are in sight.
        m_list->scrollToTop();
    }
}

void EntryFilterBar::deselectHiddenRows() {
    QItemSelectionModel* selection = m_list->selectionModel();
    if (selection == nullptr || !selection->hasSelection()) {
        return;
    }
    QItemSelection kept;
    bool dropped = false;
    for (const QItemSelectionRange& range : selection->selection()) {
        int runStart = -1;
        // The loop runs one past the range's bottom so that a run of shown rows reaching the
        // bottom is closed. A range 2–6 with row 4 hidden keeps 2–3 and 5–6.
        for (int row = range.top(); row <= range.bottom() + 1; ++row) {
            const bool shown = row <= range.bottom() && !m_list->isRowHidden(row);
            if (shown && runStart < 0) {
                runStart = row;
            } else if (!shown && runStart >= 0) {
                kept.select(m_list->model()->index(runStart, 0),
                            m_list->model()->index(row - 1, 0));
                runStart = -1;
            }
            dropped = dropped || (!shown && row <= range.bottom());
        }
    }
    // The selection is replaced only when some row was hidden; otherwise it is left as it is.
    if (dropped) {
        selection->select(kept, QItemSelectionModel::ClearAndSelect);
    }
}

void EntryFilterBar::goToList() {
    if (m_list == nullptr) {
        return;
    }
    const QModelIndex current = m_list->currentIndex();
    // Focus moves to the list even when the current row is already shown.
    m_list->setFocus(Qt::ShortcutFocusReason);
    if (current.isValid() && !m_list->isRowHidden(current.row())) {
        return;
    }
    const int rows = m_list->model()->rowCount();
    // Otherwise the first shown row becomes current; with every row hidden, only the focus
    // changes.
    for (int row = 0; row < rows; ++row) {
        if (!m_list->isRowHidden(row)) {
            m_list->setCurrentIndex(m_list->model()->index(row, 0));
            return;
        }
    }
}

bool EntryFilterBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier other than the keypad's, as in Ctrl+Down, passes the key on; the keypad's
        // Enter still counts.
        if (key->modifiers() & ~Qt::KeypadModifier) {
            return QWidget::eventFilter(watched, event);
        }
        switch (key->key()) {
        case Qt::Key_Escape:
            // Escape on an empty field falls through to the default handling.
            if (!m_field->text().isEmpty()) {
                clear();
                return true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            // Return, Enter and Down are consumed here, so the field never receives them.
            goToList();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace workbench
