/*
 * Builds the main window as a splitter holding the chapter list and a centred, wrapping label.
 * Construction sizes and centres the window on the primary screen, then reads the book from the
 * executable; a storage::Error becomes an empty lookup whose problem holds the error text. ViewOf
 * turns the lookup into a BookView of GB18030-decoded caption, start message and chapter names.
 * The widgets are filled from that view only at the first showEvent.
 */
#include "reader/main1.h"

#include "ebook/bookcontainer.h"
#include "storage/errors.h"
#include "storage/textcodec.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QStyle>

namespace reader {
namespace {

constexpr int kChapterListWidth = 158;
constexpr int kChapterListMinWidth = 29;
constexpr int kChapterListMaxWidth = 280;

QString fromStored(const std::string& bytes) {
    const std::u16string text = storage::DecodeGb18030(bytes);
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

} // namespace

QSize MainWindowSize(QSize screen) {
    // Integer division truncates: a 1920x1080 screen gives 11520/7 = 1645 by 5400/6 = 900.
    return {screen.width() * 6 / 7, screen.height() * 5 / 6};
}

BookView ViewOf(const ebook::BookLookup& lookup) {
    BookView view;
    // A lookup that is not Found, or a book with no items, leaves hasBook false and everything
    // else empty.
    if (lookup.state != ebook::BookState::Found || lookup.book.GetCount() == 0) {
        return view;
    }
    view.hasBook = true;
    const storage::TLMDStringListItem& header = lookup.book.GetArrayItem(ebook::kBookHeaderItem);
    view.caption = fromStored(header.Description);
    // The start message is the header list's first string; an empty list leaves it empty.
    if (!header.GetList().empty()) {
        view.startMessage = fromStored(header.GetList().front());
    }
    for (const std::string& name : ebook::ChapterNames(lookup.book)) {
        view.chapters << fromStored(name);
    }
    return view;
}

TLumarchBookSE::TLumarchBookSE(std::filesystem::path executable, QWidget* parent)
    : QMainWindow(parent), m_executable(std::move(executable)) {
    setObjectName(QStringLiteral("LumarchBookSE"));
    Splitter1 = new QSplitter(this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    ListBox1 = new QListWidget(Splitter1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setMinimumWidth(kChapterListMinWidth);
    ListBox1->setMaximumWidth(kChapterListMaxWidth);
    PageText = new QLabel(Splitter1);
    PageText->setObjectName(QStringLiteral("PageText"));
    PageText->setAlignment(Qt::AlignCenter);
    PageText->setWordWrap(true);
    // The list starts 158 pixels wide; stretch factor 1 on the label sends later width changes to
    // the page side.
    Splitter1->setSizes({kChapterListWidth, 1000});
    Splitter1->setStretchFactor(1, 1);
    setCentralWidget(Splitter1);
    FormCreate();
}

void TLumarchBookSE::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a 1024x768 desktop is assumed and the window is centred within it.
    const QRect desktop = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    resize(MainWindowSize(desktop.size()));
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    screen != nullptr ? screen->availableGeometry() : desktop));
    try {
        m_book = ebook::ReadBookFile(m_executable);
    } catch (const storage::Error& error) {
        // Resetting first drops anything a failed read left behind, so only problem carries
        // information.
        m_book = {};
        m_book.problem = error.what();
    }
    m_view = ViewOf(m_book);
}

void TLumarchBookSE::FormShow() {
    // Clearing first leaves the list empty when there is no book.
    ListBox1->clear();
    if (!m_view.hasBook) {
        setWindowTitle(QStringLiteral("LumarchBook"));
        ListBox1->hide();
        PageText->setText(QString::fromUtf8(kNoBookText));
        return;
    }
    setWindowTitle(m_view.caption);
    ListBox1->addItems(m_view.chapters);
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0);
    }
}

void TLumarchBookSE::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events come again after the window is hidden and shown; the flag makes FormShow run
    // once.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

} // namespace reader
