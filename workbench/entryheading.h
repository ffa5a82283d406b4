// The heading above the main text: the title of the entry shown and, when
// its note names them, its dynasty and author (workbench/entrybyline.h), in
// the script of the 显示 choice. It is a widget of its own, not part of the
// pane's document, so nothing of it can be edited, stored or found.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace workbench {

class EntryHeading final : public QWidget {
    Q_OBJECT
public:
    explicit EntryHeading(QWidget* parent = nullptr);

    /// Shows `title` and under it `byline` (either may be empty; with both
    /// empty the heading hides). Texts are shown as plain text, cut at
    /// kMaxHeadingUnits units.
    void setHeading(const QString& title, const QString& byline);
    QString title() const;
    QString byline() const;

    /// Longest text shown in either line; a title from elsewhere may be of
    /// any length.
    static constexpr qsizetype kMaxHeadingUnits = 200;

private:
    QLabel* m_title;
    QLabel* m_byline;
};

} // namespace workbench
