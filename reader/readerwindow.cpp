/*
 * The reader's main window. The constructor builds the widgets and then reads the book from the
 * reader's own executable while a splash shows. The first showEvent calls showBook, which loads
 * the frame and background pictures, restores the remembered chapter and zoom, fills the chapter
 * list and drops the splash. Choosing a row renders that chapter's main and note pages. A chapter
 * or zoom change restarts a single-shot timer that writes the reading memory, and the destructor
 * writes any change still waiting.
 */
#include "reader/readerwindow.h"

#include "ebook/bookcontainer.h"
#include "platform/qtstrings.h"
#include "platform/waitcursor.h"
#include "reader/bookpages.h"
#include "reader/chapterlist.h"
#include "reader/messagefilter.h"
#include "reader/noticedialog.h"
#include "reader/pagebrowser.h"
#include "reader/pictures.h"
#include "reader/readeraboutdialog.h"
#include "reader/readerbook.h"
#include "reader/splash.h"
#include "storage/textcodec.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QWheelEvent>

namespace reader {
namespace {

constexpr int kStripAcross = 28; // top and bottom strips
constexpr int kStripSide = 10;   // left and right strips
constexpr int kRowHeight = 20;
constexpr int kChapterListWidth = 158;
constexpr int kChapterListMinWidth = 29;
constexpr int kChapterListMaxWidth = 280;
constexpr int kNotePanelWidth = 141;
constexpr int kSplitterWidth = 3;
constexpr QColor kSelectedRow(208, 210, 253);
constexpr int kTextIndent = 16;
constexpr int kIconDrop = 8;
/// Chapters added between two paints of the splash.
constexpr int kChaptersPerSplashPaint = 2000;
/// The popup menu's notice item, whose caption is also the notice's.
const char* const kNoticeCaption = "声明...";
/// What is to be remembered is written this long after the last change.
constexpr int kSaveDelayMs = 400;
/// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;

// Without a primary screen a 1024 x 768 desktop is assumed.
QRect desktopGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

std::filesystem::path ReadingMemoryFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty path switches remembering off; saveMemory checks for it.
    if (folder.isEmpty()) {
        return {}; // no configuration folder: nothing is remembered
    }
    return platform::ToPath(folder) / "quillmere" / std::string(kMemoryFileName);
}

QSize MainWindowSize(QSize screen) {
    // Example: a 1920 x 1080 screen gives 1645 x 900, because the integer divisions drop the
    // fractions.
    return {screen.width() * 6 / 7, screen.height() * 5 / 6};
}

int LastRowBackgroundHeight(int screenHeight, int rows, int rowHeight) {
    // Example: 1080 - 80 - 10 * 20 = 800 for ten rows; with 60 rows the result is -200, so 20 is
    // used.
    const int height = screenHeight - 80 - rows * rowHeight;
    return height > 0 ? height : 20;
}

BookView ViewOf(const ebook::BookLookup& lookup) {
    BookView view;
    // A failed lookup or a container that is not a readable book leaves the view with hasBook
    // false and no strings.
    if (lookup.state != ebook::BookState::Found || !IsReadableBook(lookup.book)) {
        return view;
    }
    view.hasBook = true;
    // Stored strings are converted for Qt here, once, so the list and caption never touch the
    // stored encoding again.
    view.caption = platform::FromStored(BookCaption(lookup.book));
    view.startMessage = platform::FromStored(StartMessage(lookup.book));
    for (const std::string& name : ebook::ChapterNames(lookup.book)) {
        view.chapters << platform::FromStored(name);
    }
    return view;
}

ReaderWindow::ReaderWindow(std::filesystem::path executable, QWidget* parent)
    : QMainWindow(parent), m_executable(std::move(executable)) {
    setObjectName(QStringLiteral("ReaderWindow"));
    // buildWindow must run first: readBook uses the logo, the pages and the menu it creates.
    buildWindow();
    readBook();
}

ReaderWindow::~ReaderWindow() {
    // An active timer means a change that has not yet been written.
    if (m_saveTimer->isActive()) {
        saveMemory();
    }
}

void ReaderWindow::buildWindow() {
    setFont(SongTi(13));
    m_selectedRowIcon = SelectedRowIcon();
    m_rowIcon = RowIcon();
    m_logo = LogoPicture();

    auto* middle = new QWidget(this);
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_splitter = new QSplitter(middle);
    m_splitter->setObjectName(QStringLiteral("ChapterSplitter"));
    m_splitter->setHandleWidth(kSplitterWidth);
    m_splitter->setChildrenCollapsible(false);
    // Each row is painted by drawChapterRow through this callback at the given row height.
    m_chapterList = new ChapterList(
        kRowHeight,
        [this](QPainter& canvas, int r, const QRect& rect, QStyle::State state) {
            drawChapterRow(canvas, r, rect, state);
        },
        m_splitter);
    m_chapterList->setObjectName(QStringLiteral("ChapterList"));
    m_chapterList->setFont(SongTi(12));
    m_chapterList->setMinimumWidth(kChapterListMinWidth);
    m_chapterList->setMaximumWidth(kChapterListMaxWidth);
    m_mainPage = new PageBrowser(m_splitter);
    m_mainPage->setObjectName(QStringLiteral("MainPage"));
    // The 1000 only starts the page wider than the list. With stretch factors 0 and 1, resizing
    // the window changes only the page.
    m_splitter->setSizes({kChapterListWidth, 1000});
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // The note panel sits outside the splitter at a fixed width, so the splitter handle never
    // moves it.
    m_notePanel = new QWidget(middle);
    m_notePanel->setObjectName(QStringLiteral("NotePanel"));
    m_notePanel->setFixedWidth(kNotePanelWidth);
    auto* note = new QHBoxLayout(m_notePanel);
    note->setContentsMargins(0, 0, 0, 0);
    m_notePage = new PageBrowser(m_notePanel);
    m_notePage->setObjectName(QStringLiteral("NotePage"));
    note->addWidget(m_notePage);
    m_noBookText = new QLabel(middle);
    m_noBookText->setObjectName(QStringLiteral("NoBookText"));
    m_noBookText->setAlignment(Qt::AlignCenter);
    m_noBookText->setWordWrap(true);
    m_noBookText->hide();
    // The splitter and the no-book text both take stretch, but only one of them is visible at a
    // time.
    row->addWidget(m_splitter, 1);
    row->addWidget(m_notePanel);
    row->addWidget(m_noBookText, 1);

    auto* frame = new QWidget(this);
    const FrameStrips strips = LayFrame(frame, middle, kStripSide, kStripAcross);
    m_topStrip = strips.top;
    m_leftStrip = strips.left;
    m_rightStrip = strips.right;
    m_bottomStrip = strips.bottom;
    m_topStrip->setObjectName(QStringLiteral("TopStrip"));
    m_leftStrip->setObjectName(QStringLiteral("LeftStrip"));
    m_rightStrip->setObjectName(QStringLiteral("RightStrip"));
    m_bottomStrip->setObjectName(QStringLiteral("BottomStrip"));
    setCentralWidget(frame);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("ReaderMenu"));
    QAction* notice =
        m_menu->addAction(QString::fromUtf8(kNoticeCaption), this, &ReaderWindow::showNotice);
    notice->setObjectName(QStringLiteral("NoticeAction"));
    m_menu->addSeparator()->setObjectName(QStringLiteral("MenuSeparator"));
    QAction* about = m_menu->addAction(QStringLiteral("关于..."), this, &ReaderWindow::showAbout);
    about->setObjectName(QStringLiteral("AboutAction"));

    // Zoom: the keys anywhere in the window, the wheel with Ctrl over the
    // pages and the chapter list (where the pages would zoom on their own).
    const auto addZoomAction = [this](const char* name, QList<QKeySequence> keys,
                                      std::function<void()> act) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        // With a window context the keys work whichever child has focus.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, std::move(act));
        addAction(action);
    };
    addZoomAction("ZoomInAction",
                  {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)},
                  [this] { zoomBy(1); });
    addZoomAction("ZoomOutAction", {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
                  [this] { zoomBy(-1); });
    addZoomAction("ZoomResetAction", {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { resetZoom(); });
    // Wheel events reach the scroll areas' viewports, not the widgets themselves, so the filter
    // goes on each viewport.
    for (QWidget* area :
         {m_mainPage->viewport(), m_notePage->viewport(), m_chapterList->viewport()}) {
        area->installEventFilter(this);
    }
    // Each change restarts the single-shot timer, so the memory is written only after 400 ms
    // without a further change.
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &ReaderWindow::saveMemory);

    connect(m_chapterList, &QListWidget::currentRowChanged, this, &ReaderWindow::showChosenChapter);
    connect(m_chapterList, &ChapterList::rightButtonReleased, this, &ReaderWindow::openMenuAt);
    // Moving the handle changes the list width, so the rows are repainted over their backgrounds.
    connect(m_splitter, &QSplitter::splitterMoved, this, &ReaderWindow::repaintChapterList);
}

void ReaderWindow::paintSplash() {
    // The splash exists only from readBook to the end of showBook, and the call does nothing at
    // other times.
    if (m_splash) {
        m_splash->paintNow();
    }
}

void ReaderWindow::readBook() {
    m_splash = std::make_unique<Splash>(m_logo);
    m_splash->show();
    // Lets the splash appear before the blocking read while keeping clicks and keys from being
    // handled yet.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    paintSplash();

    // The pages start empty; they fetch nothing, so there is nothing to open.
    m_filter = new PageMessageFilter(
        {m_mainPage, m_notePage}, [this](QPoint at) { m_menu->popup(at); }, [this] { showAbout(); },
        this);
    // The filter is installed on the whole application and is given both pages, the menu popup and
    // the about box to call.
    qApp->installEventFilter(m_filter);

    const QRect desktop = desktopGeometry();
    resize(MainWindowSize(desktop.size()));
    // The window is sized and centred on the desktop before it is first shown.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), desktop));

    try {
        m_book = ebook::ReadBookFile(m_executable);
    } catch (const std::exception& error) {
        m_book = {};
        m_book.problem = error.what();
    }
    paintSplash();
    m_view = ViewOf(m_book);
    if (!m_view.hasBook) {
        // Content that cannot be read is dropped; an earlier problem message from the read is kept
        // over this generic one.
        m_book.book.Clear();
        if (m_book.problem.empty()) {
            m_book.problem = "文件中的书籍没有可以阅读的章节";
        }
    }
    paintSplash();
}

void ReaderWindow::showBook() {
    // The no-book page replaces the splitter, and the splash is dropped here as well, since the
    // rest of showBook is skipped.
    if (!m_view.hasBook) {
        showNoBook();
        m_splash.reset();
        return;
    }
    setWindowTitle(m_view.caption);
    QGuiApplication::setApplicationDisplayName(m_view.caption);

    // Either picture may be null, and later drawing and page writing check for that.
    m_frame = BookImage(m_book.book, ebook::kFramePictureItem);
    m_background = BookImage(m_book.book, ebook::kBackgroundPictureItem);
    paintSplash();
    for (PictureBox* strip : {m_topStrip, m_leftStrip, m_rightStrip, m_bottomStrip}) {
        strip->setPicture(m_frame);
    }

    // 280 pixels, the list's maximum width, so one row tile covers the list at any splitter
    // position.
    m_rowBackground = TiledImage(m_background, {kChapterListMaxWidth, kRowHeight});
    m_lastRowBackground = TiledImage(
        m_background,
        {kChapterListMaxWidth,
         LastRowBackgroundHeight(desktopGeometry().height(), m_chapterList->count(), kRowHeight)});

    // The chapter last shown of this book, when it is one of its chapters
    // (a stale or damaged memory is not followed), and the zoom.
    std::size_t startRow = 0;
    if (m_remembering) {
        m_memoryFile = ReadingMemoryFile();
        const ReadingMemory memory = ReadingMemory::Load(m_memoryFile);
        m_zoom = memory.Zoom();
        const std::optional<std::size_t> remembered = memory.Chapter(m_book.contentKey);
        // A remembered row beyond this book's chapter count is ignored, and the first chapter is
        // used instead.
        if (remembered && *remembered < std::size_t(m_view.chapters.size())) {
            startRow = *remembered;
        }
    }

    m_chapterList->clear();
    // Example: 4500 chapters are added as 2000, 2000 and 500, with a splash paint after each
    // batch.
    for (qsizetype from = 0; from < m_view.chapters.size(); from += kChaptersPerSplashPaint) {
        m_chapterList->addItems(m_view.chapters.mid(from, kChaptersPerSplashPaint));
        paintSplash();
    }
    if (m_chapterList->count() > 0) {
        // The list's currentRowChanged signal is connected to showChosenChapter, so a change of
        // row here renders that chapter.
        m_chapterList->setCurrentRow(int(startRow));
    }
    paintSplash();
    m_splash.reset();
    if (!m_view.startMessage.isEmpty()) {
        // Queued, so the modal notice opens only after showEvent has returned and the window is on
        // screen.
        QMetaObject::invokeMethod(this, &ReaderWindow::showNotice, Qt::QueuedConnection);
    }
}

void ReaderWindow::showNoBook() {
    setWindowTitle(QString::fromUtf8(kNoBookCaption));
    m_splitter->hide();
    m_notePanel->hide();
    m_noBookText->setText(QString::fromUtf8(kNoBookText));
    m_noBookText->show();
}

void ReaderWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        showBook();
    }
}

void ReaderWindow::showChosenChapter() {
    const platform::WaitCursor wait;
    const int row = m_chapterList->currentRow();
    // A row of -1 (an empty or cleared list) renders nothing.
    if (row >= 0 && row < m_chapterList->count()) {
        showChapter(row);
        // Only a real change of chapter starts a save.
        if (row != m_shownRow) {
            m_shownRow = row;
            rememberLater();
        }
    }
}

void ReaderWindow::rememberLater() {
    if (m_remembering && m_view.hasBook) {
        m_saveTimer->start();
    }
}

void ReaderWindow::saveMemory() {
    // Stopping the timer keeps a timeout from writing a second time right after a direct call from
    // the destructor.
    m_saveTimer->stop();
    if (!m_remembering || !m_view.hasBook || m_memoryFile.empty()) {
        return;
    }
    // Read again first: another reader may have remembered its book since.
    ReadingMemory memory = ReadingMemory::Load(m_memoryFile);
    if (m_shownRow >= 0) {
        memory.Remember(m_book.contentKey, std::size_t(m_shownRow));
    }
    memory.SetZoom(m_zoom);
    try {
        // Any std::exception thrown while writing is dropped.
        memory.Save(m_memoryFile);
    } catch (const std::exception&) {
        // A memory that cannot be written is not worth an interruption: the
        // book opens at its first chapter next time.
    }
}

void ReaderWindow::zoomBy(int levels) {
    // At a limit of ZoomStep the zoom is unchanged, and nothing is re-rendered or saved.
    const int zoom = ZoomStep(m_zoom, levels);
    if (zoom != m_zoom) {
        m_zoom = zoom;
        rewritePages();
        rememberLater();
    }
}

void ReaderWindow::resetZoom() {
    if (m_zoom != kDefaultZoom) {
        m_zoom = kDefaultZoom;
        rewritePages();
        rememberLater();
    }
}

void ReaderWindow::rewritePages() {
    const int row = m_chapterList->currentRow();
    if (!m_view.hasBook || row < 0 || row >= m_chapterList->count()) {
        return;
    }
    // The same place of the chapter stays in view, as near as the new
    // sizes allow.
    QScrollBar* bar = m_mainPage->verticalScrollBar();
    // Keeps the relative position: a value of 300 of a maximum of 1200 is 0.25, which after a
    // re-render with a maximum of 1600 becomes 400.
    const double at = bar->maximum() > 0 ? double(bar->value()) / bar->maximum() : 0.0;
    showChapter(row);
    bar->setValue(qRound(at * bar->maximum()));
}

bool ReaderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
            // Deltas add up across events, so a fine-stepping wheel sending 40 per event zooms
            // once every three events. Division truncates toward zero, so -250 gives -2 notches
            // and a remainder of -10.
            m_wheelRest += wheel->angleDelta().y();
            const int notches = m_wheelRest / kWheelNotch;
            m_wheelRest -= notches * kWheelNotch;
            if (notches != 0) {
                zoomBy(notches);
            }
            // Ctrl+wheel is swallowed even before a full notch has built up; any other wheel event
            // goes on to the page.
            return true; // the page does not zoom on its own
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void ReaderWindow::showChapter(int row) {
    const ChapterLines lines = ChapterLinesOf(m_book.book, std::size_t(row));
    const ChapterPages pages = ChapterPagesOf(
        lines.main, lines.note, m_background.isNull() ? std::string_view() : kBackgroundName);
    WritePage(*m_mainPage, pages.mainPage, m_background, m_zoom);
    WritePage(*m_notePage, pages.notePage, m_background, m_zoom);
    // The note panel is shown only when the chapter's pages call for it.
    m_notePanel->setVisible(pages.noteShown);
}

void ReaderWindow::drawChapterRow(QPainter& canvas, int row, const QRect& rect,
                                  QStyle::State state) {
    canvas.setBrush(Qt::white);
    canvas.setPen(Qt::black);
    canvas.setFont(m_chapterList->font());
    // The last row uses its own, taller tile.
    const QImage& background =
        row == m_chapterList->count() - 1 ? m_lastRowBackground : m_rowBackground;
    if (!background.isNull()) {
        canvas.drawImage(rect.topLeft(), background);
    }
    canvas.setBrush(Qt::NoBrush);
    const bool selected = state.testFlag(QStyle::State_Selected);
    if (selected) {
        // A hatched rounded rectangle inset one pixel marks the selected row; a dotted outline
        // over the whole row is added when it also has focus.
        canvas.setBrush(QBrush(kSelectedRow, Qt::DiagCrossPattern));
        canvas.setPen(Qt::black);
        canvas.drawRoundedRect(QRect(QPoint(rect.left() + 1, rect.top() + 1),
                                     QPoint(rect.right() - 1, rect.bottom() - 1)),
                               4, 4);
        if (state.testFlag(QStyle::State_HasFocus)) {
            canvas.setBrush(Qt::NoBrush);
            canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
            canvas.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
    const QImage& icon = selected ? m_selectedRowIcon : m_rowIcon;
    // For a 32-pixel icon in a 20-pixel row: (20 - 32) / 2 = -6, plus the 8-pixel drop, puts the
    // icon's top 2 pixels below the row's top.
    canvas.drawImage(rect.left(), rect.top() + kIconDrop + (rect.height() - icon.height()) / 2,
                     icon);
    canvas.setPen(Qt::black);
    QRect text;
    text.setCoords(rect.left() + kTextIndent, rect.top(), rect.right() - rect.left(),
                   rect.bottom());
    canvas.drawText(text,
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs,
                    m_chapterList->item(row)->text());
}

void ReaderWindow::repaintChapterList() {
    // Repaints the rows through the viewport, where the list draws them.
    m_chapterList->viewport()->update();
}

void ReaderWindow::openMenuAt(QPoint position) {
    // The position comes in viewport coordinates and is turned into a screen position for the
    // popup.
    m_menu->popup(m_chapterList->viewport()->mapToGlobal(position));
}

void ReaderWindow::showNotice() {
    // If building or running the notice throws a std::exception, nothing is shown.
    try {
        NoticeDialog notice(QString::fromUtf8(kNoticeCaption), m_view.startMessage, m_frame,
                            m_background);
        notice.exec();
    } catch (const std::exception&) {
        // a notice that cannot be made is not shown
    }
}

void ReaderWindow::showAbout() {
    try {
        ReaderAboutDialog about(m_frame, m_background, m_logo, this);
        about.exec();
    } catch (const std::exception&) {
        // an about box that cannot be made is not shown
    }
}

} // namespace reader
