// ReaderWindow, the reader's main window. At creation (readBook) it shows
// the splash and reads the book appended to its own executable file
// (ebook/bookfile.h); at its first showing (showBook) it takes the caption,
// the frame and background pictures (decoded in memory) and the chapter list
// from the book, and shows the chapter last shown of this book (or the
// first). Without a readable book it says so. The pages zoom with Ctrl+=,
// Ctrl+- and Ctrl+0 and with the wheel while Ctrl is held. The last chapter
// of each book and the zoom are remembered in the user's configuration
// folder (readingmemory.h); the reader writes no other file.
#pragma once

#include "ebook/bookfile.h"
#include "reader/readingmemory.h"

#include <QImage>
#include <QMainWindow>
#include <QSize>
#include <QStringList>
#include <QStyle>
#include <filesystem>
#include <memory>

class QLabel;
class QMenu;
class QSplitter;
class QTimer;

namespace reader {

class ChapterList;
class PageBrowser;
class PageMessageFilter;
class PictureBox;
class Splash;

/// The window's size on a screen of `screen`: 6/7 of its width and 5/6 of
/// its height, each truncated.
QSize MainWindowSize(QSize screen);

/// Height of the last row's background bitmap: the screen height minus 80
/// minus the rows listed times the row height, or 20 when that is not above 0.
int LastRowBackgroundHeight(int screenHeight, int rows, int rowHeight);

/// What a reader shows of `lookup`: the caption (the book header's
/// description), the start message and the chapter names, decoded from
/// GB18030. No book unless the container is a readable book.
struct BookView {
    bool hasBook = false;
    QString caption;
    QString startMessage;
    QStringList chapters;
};
BookView ViewOf(const ebook::BookLookup& lookup);

/// The text shown for a file that holds no book.
inline constexpr const char* kNoBookText = "此文件中没有可以阅读的电子书。";
/// The caption of a window without a book.
inline constexpr const char* kNoBookCaption = "LumarchBook";

/// The reader's memory file: kMemoryFileName in the folder "quillmere" of
/// the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
std::filesystem::path ReadingMemoryFile();

class ReaderWindow final : public QMainWindow {
    Q_OBJECT
public:
    /// Creates the window and reads the book of `executable` (readBook).
    explicit ReaderWindow(std::filesystem::path executable, QWidget* parent = nullptr);
    /// Writes what is still to be remembered.
    ~ReaderWindow() override;

    const ebook::BookLookup& book() const { return m_book; }
    const BookView& view() const { return m_view; }
    const QImage& framePicture() const { return m_frame; }
    const QImage& backgroundPicture() const { return m_background; }

    /// The popup menu's commands (声明..., 关于...) and the chapter list's
    /// handlers: a row chosen, a row to draw, the splitter moved, the right
    /// button released over the list.
    void showNotice();
    void showAbout();
    void showChosenChapter();
    void drawChapterRow(QPainter& canvas, int row, const QRect& rect, QStyle::State state);
    void repaintChapterList();
    void openMenuAt(QPoint position);

    /// The pages' zoom in percent (kZoomLevels); zoomBy moves it by levels,
    /// resetZoom sets the book's own size.
    int zoom() const { return m_zoom; }
    void zoomBy(int levels);
    void resetZoom();
    /// Whether the last chapter and the zoom are read from and written to
    /// the memory file (on unless switched off before the window is shown:
    /// the program's check modes leave the user's memory alone).
    void setRemembering(bool remembering) { m_remembering = remembering; }
    /// Writes what is to be remembered now, when something changed.
    void saveMemory();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readBook();
    void showBook();
    void buildWindow();
    void showNoBook();
    void showChapter(int row);
    void paintSplash();
    void rememberLater();
    void rewritePages();

    std::filesystem::path m_executable;
    ebook::BookLookup m_book;
    BookView m_view;
    bool m_shown = false;
    QImage m_frame;
    QImage m_background;

    std::unique_ptr<Splash> m_splash;
    PageMessageFilter* m_filter = nullptr;

    PictureBox* m_topStrip = nullptr; // the frame picture's strips
    PictureBox* m_leftStrip = nullptr;
    PictureBox* m_rightStrip = nullptr;
    PictureBox* m_bottomStrip = nullptr;
    ChapterList* m_chapterList = nullptr;
    QSplitter* m_splitter = nullptr;
    PageBrowser* m_mainPage = nullptr;
    QWidget* m_notePanel = nullptr;
    PageBrowser* m_notePage = nullptr;
    QLabel* m_noBookText = nullptr; // the no-book notice
    QMenu* m_menu = nullptr;
    QImage m_selectedRowIcon;
    QImage m_rowIcon;
    QImage m_rowBackground;
    QImage m_lastRowBackground;
    QImage m_logo;

    bool m_remembering = true;
    std::filesystem::path m_memoryFile;
    int m_zoom = kDefaultZoom;
    int m_shownRow = -1;
    int m_wheelRest = 0; // wheel turns below one notch, kept for the next
    QTimer* m_saveTimer = nullptr;
};

} // namespace reader
