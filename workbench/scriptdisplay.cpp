// The 显示 choice: the titles, names, heading and read-only panes shown in
// the script chosen (see scriptdisplay.h).
#include "workbench/scriptdisplay.h"

#include "platform/qtstrings.h"
#include "workbench/entrybyline.h"
#include "workbench/entryheading.h"
#include "workbench/libraryselector.h"
#include "workbench/mainwindow.h"
#include "workbench/searchview.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace workbench {

ScriptDisplay::ScriptDisplay(MainWindow& window)
    : QObject(&window), m_window(window), m_ui(window.ui()), m_model(window.model()),
      m_titles(window.titles()) {
    // Said once the window is on screen, after start-up's own status texts.
    connect(&window, &MainWindow::firstShown, this, [this] {
        m_onScreen = true;
        syncNotice(); // a 显示 choice the missing dictionaries cannot show
    });
    connect(m_ui.scriptGroup, &QActionGroup::triggered, this, &ScriptDisplay::onItemTriggered);
    // A renamed entry, or rows listed anew: the heading follows its title.
    connect(&m_titles, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                if (m_headingRow >= first.row() && m_headingRow <= last.row()) {
                    refreshHeading();
                }
            });
}

void ScriptDisplay::onItemTriggered(QAction* item) {
    const ScriptChoice choice = item == m_ui.actionShowSimplified    ? ScriptChoice::Simplified
                                : item == m_ui.actionShowTraditional ? ScriptChoice::Traditional
                                                                     : ScriptChoice::Original;
    change(choice);
}

void ScriptDisplay::change(ScriptChoice choice) {
    apply(choice);
    // Kept for the next start; when it cannot be written the choice still
    // applies for this run.
    try {
        m_window.settings().SettingsAccess("w", kSetSection, kScriptChoiceKey,
                                           ScriptChoiceSetting(choice));
    } catch (const std::exception&) {
    }
}

void ScriptDisplay::apply(ScriptChoice choice) {
    QAction* items[] = {m_ui.actionShowOriginal, m_ui.actionShowSimplified,
                        m_ui.actionShowTraditional};
    items[int(choice)]->setChecked(true);
    m_shownScript.setChoice(choice);
    const bool converting = m_shownScript.converting();
    std::function<QString(const QString&)> shown;
    if (converting) {
        shown = m_shownScript.shortTextFunction();
    }
    m_titles.setShownTitle(shown);
    m_window.searchView().results().setShownText(shown);
    m_ui.librarySelector->setShownText(shown);
    refreshHeading();
    reshowPaneTexts();
    syncNotice();
}

PaneTexts ScriptDisplay::shownPaneTexts(const PaneTexts& texts) const {
    if (!m_window.panesShowConverted() || !m_shownScript.converting()) {
        return texts;
    }
    return {m_shownScript.text(texts.mainText), m_shownScript.text(texts.note)};
}

void ScriptDisplay::reshowPaneTexts() {
    // Only text no one is editing is shown again: a modified pane keeps its
    // edit (read-write mode never converts, so it needs no new text).
    if (m_window.isLoading() || m_ui.mainText->document()->isModified() ||
        m_ui.noteText->document()->isModified()) {
        return;
    }
    PaneTexts texts;
    if (IsCategory(m_model.currentCategory())) {
        if (!m_model.libraryLoaded()) {
            return; // the panes are empty
        }
        texts = m_model.EntryTexts(m_model.entryIndex());
    } else if (m_window.shownRow() >= 0) {
        texts = m_model.ResultTexts(m_window.shownRow());
    } else {
        return;
    }
    struct PanePlace {
        int anchor;
        int position;
        int scroll;
    };
    auto placeOf = [](const QTextEdit* pane) {
        const QTextCursor cursor = pane->textCursor();
        return PanePlace{cursor.anchor(), cursor.position(), pane->verticalScrollBar()->value()};
    };
    auto restore = [](QTextEdit* pane, const PanePlace& place) {
        const int end = std::max(0, pane->document()->characterCount() - 1);
        QTextCursor cursor = pane->textCursor();
        cursor.setPosition(std::clamp(place.anchor, 0, end));
        cursor.setPosition(std::clamp(place.position, 0, end), QTextCursor::KeepAnchor);
        pane->setTextCursor(cursor);
        pane->verticalScrollBar()->setValue(place.scroll);
    };
    const PanePlace main = placeOf(m_ui.mainText);
    const PanePlace note = placeOf(m_ui.noteText);
    const PaneTexts shown = shownPaneTexts(texts);
    m_window.setPaneText(m_ui.mainText, shown.mainText);
    m_window.setPaneText(m_ui.noteText, shown.note);
    restore(m_ui.mainText, main);
    restore(m_ui.noteText, note);
}

void ScriptDisplay::showHeading(int row, std::u16string_view note) {
    m_headingRow = row;
    m_headingNote.assign(note);
    refreshHeading();
}

void ScriptDisplay::refreshHeading() {
    QString title;
    QString byline;
    if (m_headingRow == -1) {
        title = SelectedLibraryName(m_ui.librarySelector);
    } else if (!IsCategory(m_model.currentCategory())) {
        // The search view: the row is a result.
        const SearchResultModel& results = m_window.searchView().results();
        if (m_headingRow >= 0 && m_headingRow < results.rowCount()) {
            title = platform::FromStored(results.hit(m_headingRow).title);
            byline = platform::FromU16(FormatByline(ReadByline(m_headingNote)));
        }
    } else if (m_headingRow >= 0 && m_headingRow < m_titles.titles().size()) {
        title = m_titles.titles().at(m_headingRow);
        byline = platform::FromU16(FormatByline(ReadByline(m_headingNote)));
    }
    m_ui.entryHeading->setHeading(m_shownScript.shortText(title), m_shownScript.shortText(byline));
}

void ScriptDisplay::syncNotice() {
    const bool chosen = m_shownScript.choice() != ScriptChoice::Original;
    m_ui.scriptNotice->setVisible(chosen && m_shownScript.converting() &&
                                  m_model.mode() == Mode::ReadWrite &&
                                  IsCategory(m_model.currentCategory()));
    // Said once the window is on screen, after start-up's own status texts.
    if (chosen && !m_shownScript.converting() && !m_errorReported && m_onScreen) {
        m_errorReported = true;
        m_window.showFeedback(QString::fromStdString(storage::ScriptSupportError()) +
                              QStringLiteral("；按原文显示"));
    }
}

} // namespace workbench
