// ScriptDisplay: the workbench's 显示 choice (设置 ▸ 显示: 原文, 简体, 繁体).
// The entry list's titles, the library selector's names, the heading above
// the main text and the panes' texts while they cannot be edited are shown in
// the script chosen. What is stored never changes: conversion runs only on
// the way to the screen, and wherever the window reads text back (storing a
// pane's edits, renaming, the catalog) it reads stored text, because a pane
// that can be edited always shows the stored text.
#pragma once

#include "workbench/scriptchoice.h"
#include "workbench/shownscript.h"
#include "workbench/workbenchmodel.h"

#include <QObject>
#include <string>
#include <string_view>

class QAction;

namespace workbench {

class MainWindow;
struct MainWindowUi;
class TitleListModel;

class ScriptDisplay final : public QObject {
    Q_OBJECT
public:
    explicit ScriptDisplay(MainWindow& window);

    const ShownScript& shownScript() const { return m_shownScript; }
    /// Makes `choice` the 显示 choice: checks its item, records SET/XianShi
    /// and shows the titles, the names, the heading and (unless they are
    /// being edited) the panes in its script.
    void change(ScriptChoice choice);
    /// Puts `choice` in force without recording it (start-up).
    void apply(ScriptChoice choice);
    /// `texts` as the panes show them now.
    PaneTexts shownPaneTexts(const PaneTexts& texts) const;
    /// Shows the entry shown once more, in the script now in force, keeping
    /// the caret and the scrolling; only when the panes hold no edit.
    void reshowPaneTexts();
    /// The heading for `row` of the entry list (-1: the preface, headed by
    /// the library's name; below -1: none), with the byline of `note`.
    void showHeading(int row, std::u16string_view note);
    /// 编辑时显示原文 in the status bar while read-write mode shows the
    /// panes' stored text under a converting choice; the missing
    /// dictionaries once the window is on screen.
    void syncNotice();

private:
    void onItemTriggered(QAction* item);
    /// The heading again, in the script now in force.
    void refreshHeading();

    MainWindow& m_window;
    MainWindowUi& m_ui;
    WorkbenchModel& m_model;
    TitleListModel& m_titles;
    ShownScript m_shownScript;
    /// What the heading was made of, kept to show it again in another script.
    int m_headingRow = -2;
    std::u16string m_headingNote;
    bool m_errorReported = false;
    /// The missing dictionaries are reported once the window is on screen,
    /// after start-up's own status texts.
    bool m_onScreen = false;
};

} // namespace workbench
