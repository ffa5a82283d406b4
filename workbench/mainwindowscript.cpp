// The main window's 显示 choice (设置 ▸ 显示: 原文, 简体, 繁体): the entry
// list's titles, the library selector's names, the heading above the main
// text and the panes' texts while they cannot be edited are shown in the
// script chosen. What is stored never changes: conversion runs only on the
// way to the screen, and wherever the window reads text back (storing a
// pane's edits, renaming, the catalog) it reads stored text, because a pane
// that can be edited always shows the stored text.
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

void MainWindow::connectScriptHandlers() {
    connect(m_ui.scriptGroup, &QActionGroup::triggered, this, &MainWindow::onScriptItemTriggered);
    // A renamed entry, or rows listed anew: the heading follows its title.
    connect(&m_titles, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                if (m_headingRow >= first.row() && m_headingRow <= last.row()) {
                    refreshHeading();
                }
            });
}

void MainWindow::onScriptItemTriggered(QAction* item) {
    const ScriptChoice choice = item == m_ui.actionShowSimplified    ? ScriptChoice::Simplified
                                : item == m_ui.actionShowTraditional ? ScriptChoice::Traditional
                                                                     : ScriptChoice::Original;
    changeScriptChoice(choice);
}

void MainWindow::changeScriptChoice(ScriptChoice choice) {
    applyScriptChoice(choice);
    // Kept for the next start; when it cannot be written the choice still
    // applies for this run.
    try {
        m_settings.SettingsAccess("w", kSetSection, kScriptChoiceKey, ScriptChoiceSetting(choice));
    } catch (const std::exception&) {
    }
}

void MainWindow::applyScriptChoice(ScriptChoice choice) {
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
    m_searchView->results().setShownText(shown);
    m_ui.librarySelector->setShownText(shown);
    refreshHeading();
    reshowPaneTexts();
    syncScriptNotice();
}

bool MainWindow::panesShowConverted() const {
    return m_model.mode() == Mode::ReadOnly || !IsCategory(m_model.currentCategory());
}

PaneTexts MainWindow::shownPaneTexts(const PaneTexts& texts) const {
    if (!panesShowConverted() || !m_shownScript.converting()) {
        return texts;
    }
    return {m_shownScript.text(texts.mainText), m_shownScript.text(texts.note)};
}

void MainWindow::reshowPaneTexts() {
    // Only text no one is editing is shown again: a modified pane keeps its
    // edit (read-write mode never converts, so it needs no new text).
    if (m_loading || m_ui.mainText->document()->isModified() ||
        m_ui.noteText->document()->isModified()) {
        return;
    }
    PaneTexts texts;
    if (IsCategory(m_model.currentCategory())) {
        if (!m_model.libraryLoaded()) {
            return; // the panes are empty
        }
        texts = m_model.EntryTexts(m_model.entryIndex());
    } else if (m_shownRow >= 0) {
        texts = m_model.ResultTexts(m_shownRow);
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
    setPaneText(m_ui.mainText, shown.mainText);
    setPaneText(m_ui.noteText, shown.note);
    restore(m_ui.mainText, main);
    restore(m_ui.noteText, note);
}

void MainWindow::showHeading(int row, std::u16string_view note) {
    m_headingRow = row;
    m_headingNote.assign(note);
    refreshHeading();
}

void MainWindow::refreshHeading() {
    QString title;
    QString byline;
    if (m_headingRow == -1) {
        title = SelectedLibraryName(m_ui.librarySelector);
    } else if (!IsCategory(m_model.currentCategory())) {
        // The search view: the row is a result.
        const SearchResultModel& results = m_searchView->results();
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

void MainWindow::syncScriptNotice() {
    const bool chosen = m_shownScript.choice() != ScriptChoice::Original;
    m_ui.scriptNotice->setVisible(chosen && m_shownScript.converting() &&
                                  m_model.mode() == Mode::ReadWrite &&
                                  IsCategory(m_model.currentCategory()));
    // Said once the window is on screen, after start-up's own status texts.
    if (chosen && !m_shownScript.converting() && !m_scriptErrorReported && m_shown) {
        m_scriptErrorReported = true;
        showFeedback(QString::fromStdString(storage::ScriptSupportError()) +
                     QStringLiteral("；按原文显示"));
    }
}

} // namespace workbench
