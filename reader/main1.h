// TLumarchBookSE, the reader's main window. At creation (FormCreate) it reads
// the book appended to its own executable file (ebook/bookfile.h); at its
// first showing (FormShow) it takes the caption from the book header and
// lists the chapters by the chapter rule. Without a book it says so.
#pragma once

#include "ebook/bookfile.h"

#include <QMainWindow>
#include <QSize>
#include <QStringList>
#include <filesystem>

class QLabel;
class QListWidget;
class QSplitter;

namespace reader {

/// The window's size on a screen of `screen`: 6/7 of its width and 5/6 of
/// its height, each truncated.
QSize MainWindowSize(QSize screen);

/// What a reader shows of `lookup`: the caption (the book header's
/// description) and the chapter names, decoded from GB18030.
struct BookView {
    bool hasBook = false;
    QString caption;
    QString startMessage;
    QStringList chapters;
};
BookView ViewOf(const ebook::BookLookup& lookup);

/// The text shown for a file that holds no book.
inline constexpr const char* kNoBookText = "此文件中没有可以阅读的电子书。";

class TLumarchBookSE final : public QMainWindow {
    Q_OBJECT
public:
    /// Creates the window and reads the book of `executable` (FormCreate).
    explicit TLumarchBookSE(std::filesystem::path executable, QWidget* parent = nullptr);

    const ebook::BookLookup& book() const { return m_book; }
    const BookView& view() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    std::filesystem::path m_executable;
    ebook::BookLookup m_book;
    BookView m_view;
    bool m_shown = false;

    QSplitter* Splitter1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* PageText = nullptr;
};

} // namespace reader
