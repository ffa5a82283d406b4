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

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSplitter>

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

QRect desktopGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

QSize MainWindowSize(QSize screen) {
    return {screen.width() * 6 / 7, screen.height() * 5 / 6};
}

int LastRowBackgroundHeight(int screenHeight, int rows, int rowHeight) {
    const int height = screenHeight - 80 - rows * rowHeight;
    return height > 0 ? height : 20;
}

BookView ViewOf(const ebook::BookLookup& lookup) {
    BookView view;
    if (lookup.state != ebook::BookState::Found || !IsReadableBook(lookup.book)) {
        return view;
    }
    view.hasBook = true;
    view.caption = platform::FromStored(BookCaption(lookup.book));
    view.startMessage = platform::FromStored(StartMessage(lookup.book));
    for (const std::string& name : ebook::ChapterNames(lookup.book)) {
        view.chapters << platform::FromStored(name);
    }
    return view;
}

ReaderWindow::ReaderWindow(std::filesystem::path executable, QWidget* parent)
    : QMainWindow(parent), m_executable(std::move(executable)) {
    setObjectName(QStringLiteral("LumarchBookSE"));
    buildWindow();
    FormCreate();
}

ReaderWindow::~ReaderWindow() = default;

void ReaderWindow::buildWindow() {
    setFont(SongTi(13));
    ImageIco1 = SelectedRowIcon();
    ImageIco2 = RowIcon();
    ImageBZ1 = LogoPicture();

    auto* middle = new QWidget(this);
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Splitter1 = new QSplitter(middle);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(kSplitterWidth);
    Splitter1->setChildrenCollapsible(false);
    ListBox1 = new ChapterList(
        kRowHeight,
        [this](QPainter& canvas, int r, const QRect& rect, QStyle::State state) {
            ListBox1DrawItem(canvas, r, rect, state);
        },
        Splitter1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(SongTi(12));
    ListBox1->setMinimumWidth(kChapterListMinWidth);
    ListBox1->setMaximumWidth(kChapterListMaxWidth);
    CppWebBrowser1 = new PageBrowser(Splitter1);
    CppWebBrowser1->setObjectName(QStringLiteral("CppWebBrowser1"));
    Splitter1->setSizes({kChapterListWidth, 1000});
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    PanelBeiZhu1 = new QWidget(middle);
    PanelBeiZhu1->setObjectName(QStringLiteral("PanelBeiZhu1"));
    PanelBeiZhu1->setFixedWidth(kNotePanelWidth);
    auto* note = new QHBoxLayout(PanelBeiZhu1);
    note->setContentsMargins(0, 0, 0, 0);
    CppWebBrowser2 = new PageBrowser(PanelBeiZhu1);
    CppWebBrowser2->setObjectName(QStringLiteral("CppWebBrowser2"));
    note->addWidget(CppWebBrowser2);
    PageText = new QLabel(middle);
    PageText->setObjectName(QStringLiteral("PageText"));
    PageText->setAlignment(Qt::AlignCenter);
    PageText->setWordWrap(true);
    PageText->hide();
    row->addWidget(Splitter1, 1);
    row->addWidget(PanelBeiZhu1);
    row->addWidget(PageText, 1);

    auto* frame = new QWidget(this);
    const FrameStrips strips = LayFrame(frame, middle, kStripSide, kStripAcross);
    Image1 = strips.top;
    Image2 = strips.left;
    Image3 = strips.right;
    Image4 = strips.bottom;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2->setObjectName(QStringLiteral("Image2"));
    Image3->setObjectName(QStringLiteral("Image3"));
    Image4->setObjectName(QStringLiteral("Image4"));
    setCentralWidget(frame);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* SM1 =
        PopupMenu1->addAction(QString::fromUtf8(kNoticeCaption), this, &ReaderWindow::SM1Click);
    SM1->setObjectName(QStringLiteral("SM1"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    QAction* AB1 = PopupMenu1->addAction(QStringLiteral("关于..."), this, &ReaderWindow::AB1Click);
    AB1->setObjectName(QStringLiteral("AB1"));

    connect(ListBox1, &QListWidget::currentRowChanged, this, &ReaderWindow::ListBox1Click);
    connect(ListBox1, &ChapterList::rightButtonReleased, this, &ReaderWindow::ListBox1MouseUp);
    connect(Splitter1, &QSplitter::splitterMoved, this, &ReaderWindow::Splitter1Moved);
}

void ReaderWindow::paintSplash() {
    if (m_splash) {
        m_splash->paintNow();
    }
}

void ReaderWindow::FormCreate() {
    m_splash = std::make_unique<Splash>(ImageBZ1);
    m_splash->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    paintSplash();

    // The pages start empty; they fetch nothing, so there is nothing to open.
    m_filter = new PageMessageFilter(
        {CppWebBrowser1, CppWebBrowser2}, [this](QPoint at) { PopupMenu1->popup(at); },
        [this] { AB1Click(); }, this);
    qApp->installEventFilter(m_filter);

    const QRect desktop = desktopGeometry();
    resize(MainWindowSize(desktop.size()));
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
        m_book.book.Clear();
        if (m_book.problem.empty()) {
            m_book.problem = "文件中的书籍没有可以阅读的章节";
        }
    }
    paintSplash();
}

void ReaderWindow::FormShow() {
    if (!m_view.hasBook) {
        showNoBook();
        m_splash.reset();
        return;
    }
    setWindowTitle(m_view.caption);
    QGuiApplication::setApplicationDisplayName(m_view.caption);

    m_frame = BookImage(m_book.book, ebook::kFramePictureItem);
    m_background = BookImage(m_book.book, ebook::kBackgroundPictureItem);
    paintSplash();
    for (PictureBox* strip : {Image1, Image2, Image3, Image4}) {
        strip->setPicture(m_frame);
    }

    ImageListBox1 = TiledImage(m_background, {kChapterListMaxWidth, kRowHeight});
    ImageListBox2 =
        TiledImage(m_background,
                   {kChapterListMaxWidth, LastRowBackgroundHeight(desktopGeometry().height(),
                                                                  ListBox1->count(), kRowHeight)});

    ListBox1->clear();
    for (qsizetype from = 0; from < m_view.chapters.size(); from += kChaptersPerSplashPaint) {
        ListBox1->addItems(m_view.chapters.mid(from, kChaptersPerSplashPaint));
        paintSplash();
    }
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0);
    }
    paintSplash();
    m_splash.reset();
    if (!m_view.startMessage.isEmpty()) {
        QMetaObject::invokeMethod(this, &ReaderWindow::SM1Click, Qt::QueuedConnection);
    }
}

void ReaderWindow::showNoBook() {
    setWindowTitle(QString::fromUtf8(kNoBookCaption));
    Splitter1->hide();
    PanelBeiZhu1->hide();
    PageText->setText(QString::fromUtf8(kNoBookText));
    PageText->show();
}

void ReaderWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void ReaderWindow::ListBox1Click() {
    const platform::WaitCursor wait;
    const int row = ListBox1->currentRow();
    if (row >= 0 && row < ListBox1->count()) {
        showChapter(row);
    }
}

void ReaderWindow::showChapter(int row) {
    const ChapterLines lines = ChapterLinesOf(m_book.book, std::size_t(row));
    const ChapterPages pages = ChapterPagesOf(
        lines.main, lines.note, m_background.isNull() ? std::string_view() : kBackgroundName);
    WritePage(*CppWebBrowser1, pages.mainPage, m_background);
    WritePage(*CppWebBrowser2, pages.notePage, m_background);
    PanelBeiZhu1->setVisible(pages.noteShown);
}

void ReaderWindow::ListBox1DrawItem(QPainter& canvas, int row, const QRect& rect,
                                    QStyle::State state) {
    canvas.setBrush(Qt::white);
    canvas.setPen(Qt::black);
    canvas.setFont(ListBox1->font());
    const QImage& background = row == ListBox1->count() - 1 ? ImageListBox2 : ImageListBox1;
    if (!background.isNull()) {
        canvas.drawImage(rect.topLeft(), background);
    }
    canvas.setBrush(Qt::NoBrush);
    const bool selected = state.testFlag(QStyle::State_Selected);
    if (selected) {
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
    const QImage& icon = selected ? ImageIco1 : ImageIco2;
    canvas.drawImage(rect.left(), rect.top() + kIconDrop + (rect.height() - icon.height()) / 2,
                     icon);
    canvas.setPen(Qt::black);
    QRect text;
    text.setCoords(rect.left() + kTextIndent, rect.top(), rect.right() - rect.left(),
                   rect.bottom());
    canvas.drawText(text,
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs,
                    ListBox1->item(row)->text());
}

void ReaderWindow::Splitter1Moved() {
    ListBox1->viewport()->update();
}

void ReaderWindow::ListBox1MouseUp(QPoint position) {
    PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(position));
}

void ReaderWindow::SM1Click() {
    try {
        NoticeDialog notice(QString::fromUtf8(kNoticeCaption), m_view.startMessage, m_frame,
                            m_background);
        notice.exec();
    } catch (const std::exception&) {
        // a notice that cannot be made is not shown
    }
}

void ReaderWindow::AB1Click() {
    try {
        ReaderAboutDialog about(m_frame, m_background, ImageBZ1, this);
        about.exec();
    } catch (const std::exception&) {
        // an about box that cannot be made is not shown
    }
}

} // namespace reader
