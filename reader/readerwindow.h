// ReaderWindow, the reader's main window. At creation (FormCreate) it shows
// the splash and reads the book appended to its own executable file
// (ebook/bookfile.h); at its first showing (FormShow) it takes the caption,
// the frame and background pictures (decoded in memory) and the chapter list
// from the book, and shows the first chapter. Without a readable book it
// says so. The reader writes no file.
#pragma once

#include "ebook/bookfile.h"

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

class ReaderWindow final : public QMainWindow {
    Q_OBJECT
public:
    /// Creates the window and reads the book of `executable` (FormCreate).
    explicit ReaderWindow(std::filesystem::path executable, QWidget* parent = nullptr);
    ~ReaderWindow() override;

    const ebook::BookLookup& book() const { return m_book; }
    const BookView& view() const { return m_view; }
    const QImage& framePicture() const { return m_frame; }
    const QImage& backgroundPicture() const { return m_background; }

    /// The popup menu's commands and the chapter list's handlers.
    void SM1Click();
    void AB1Click();
    void ListBox1Click();
    void ListBox1DrawItem(QPainter& canvas, int row, const QRect& rect, QStyle::State state);
    void Splitter1Moved();
    void ListBox1MouseUp(QPoint position);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void buildWindow();
    void showNoBook();
    void showChapter(int row);
    void paintSplash();

    std::filesystem::path m_executable;
    ebook::BookLookup m_book;
    BookView m_view;
    bool m_shown = false;
    QImage m_frame;
    QImage m_background;

    std::unique_ptr<Splash> m_splash;
    PageMessageFilter* m_filter = nullptr;

    PictureBox* Image1 = nullptr; // top strip
    PictureBox* Image2 = nullptr; // left strip
    PictureBox* Image3 = nullptr; // right strip
    PictureBox* Image4 = nullptr; // bottom strip
    ChapterList* ListBox1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    PageBrowser* CppWebBrowser1 = nullptr;
    QWidget* PanelBeiZhu1 = nullptr;
    PageBrowser* CppWebBrowser2 = nullptr;
    QLabel* PageText = nullptr; // the no-book notice
    QMenu* PopupMenu1 = nullptr;
    QImage ImageIco1;
    QImage ImageIco2;
    QImage ImageListBox1;
    QImage ImageListBox2;
    QImage ImageBZ1;
};

} // namespace reader
