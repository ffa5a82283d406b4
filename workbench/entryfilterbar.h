// The filter field above the entry list: typing a term hides the rows whose
// titles do not hold it (TitleFilter), in one pass over the titles and
// without reloading anything; the rows keep their order and numbers, so
// every entry command goes on working with the rows it knows. Escape clears
// the field and shows every row again; Enter or Down goes to the first row
// shown. A hidden row that becomes the current one (a bookmark, a command)
// ends the filter, so the entry shown always has its row in sight.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListView;

namespace workbench {

class EntryFilterBar final : public QWidget {
    Q_OBJECT
public:
    explicit EntryFilterBar(QWidget* parent = nullptr);

    /// Filters the rows of `list`, whose model is set and stays. The titles
    /// matched are `storedTitles()` (the titles as the library stores them,
    /// one per row; when their number differs from the rows', the rows' own
    /// texts); `foldScripts()` tells whether 繁简通搜 is on.
    void attach(QListView* list, std::function<std::vector<std::u16string>()> storedTitles,
                std::function<bool()> foldScripts);

    QLineEdit* field() const { return m_field; }
    /// Whether a term hides rows now.
    bool filtering() const { return m_filtering; }
    /// Empties the field and shows every row.
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Hides and shows the rows for the term in the field.
    void apply();
    /// Takes hidden rows out of the list's selection, so that no command
    /// acts on an entry the user cannot see.
    void deselectHiddenRows();
    /// Enter or Down: the first row shown becomes the current row.
    void goToList();
    const std::vector<std::u16string>& titles();

    QLineEdit* m_field = nullptr;
    QListView* m_list = nullptr;
    std::function<std::vector<std::u16string>()> m_storedTitles;
    std::function<bool()> m_foldScripts;
    /// The titles matched, read again after any change of the rows.
    std::vector<std::u16string> m_titles;
    bool m_titlesValid = false;
    bool m_filtering = false;
};

} // namespace workbench
