// LumarchBook: the e-book reader. An e-book is a copy of this program with a
// book appended (ebook/bookfile.h); the reader reads its own file.
//
// Two arguments serve the build's tests. With --check it shows no window: it
// reads its book as at every start and prints what it found:
//   book: <caption>
//   chapters: <number>
// or "no book: <reason>" (exit status 3). With --check-window it starts as
// usual, shows its window, closes the notice if one opens at start, prints
// what --check prints and then what the window shows:
//   notice: <start message>        (only when the notice opened)
//   row: <selected chapter row>
//   page: <the main page's first line of text>
//   note: shown | hidden
//   frame: yes | no                (a frame picture was decoded)
//   background: yes | no           (the main page has the background picture)
// or, without a book, "window: <the window's text>".
#include "reader/readerwindow.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kOwnExecutable = "/proc/self/exe";

int check(const reader::ReaderWindow& window) {
    const reader::BookView& view = window.view();
    if (!view.hasBook) {
        std::printf("no book: %s\n", window.book().problem.c_str());
        return 3;
    }
    std::printf("book: %s\nchapters: %lld\n", view.caption.toUtf8().constData(),
                static_cast<long long>(view.chapters.size()));
    return 0;
}

void printLine(const char* key, const QString& value) {
    std::printf("%s: %s\n", key, value.toUtf8().constData());
}

int checkWindow(reader::ReaderWindow& window) {
    // Looks for the notice while start-up ends; it runs inside the notice's
    // own event loop once that is open.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (auto* notice = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            printLine("notice", notice->findChild<QLabel*>(QStringLiteral("Message"))->text());
            notice->reject();
        }
    });
    watch.start(10);
    window.show();
    QTimer::singleShot(300, &window, [] { QApplication::quit(); });
    QApplication::exec();
    const int status = check(window);
    if (status != 0) {
        printLine("window", window.findChild<QLabel*>(QStringLiteral("NoBookText"))->text());
        return status;
    }
    const auto* page = window.findChild<QTextBrowser*>(QStringLiteral("MainPage"));
    const QString text = page->document()->toPlainText();
    const QTextFrameFormat root = page->document()->rootFrame()->frameFormat();
    std::printf("row: %d\n",
                window.findChild<QListWidget*>(QStringLiteral("ChapterList"))->currentRow());
    printLine("page", text.section(QChar::LineSeparator, 0, 0).section(QLatin1Char('\n'), 0, 0));
    printLine("note", window.findChild<QWidget*>(QStringLiteral("NotePanel"))->isVisible()
                          ? QStringLiteral("shown")
                          : QStringLiteral("hidden"));
    printLine("frame",
              window.framePicture().isNull() ? QStringLiteral("no") : QStringLiteral("yes"));
    printLine("background", root.background().style() == Qt::TexturePattern ? QStringLiteral("yes")
                                                                            : QStringLiteral("no"));
    return 0;
}

bool NoDisplay() {
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
           qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[]) {
    const bool checkOnly = argc == 2 && std::strcmp(argv[1], "--check") == 0;
    const bool checkShown = argc == 2 && std::strcmp(argv[1], "--check-window") == 0;
    // --check opens no window: without a display (a build machine, a shell
    // over ssh) it runs on the offscreen platform instead of aborting.
    if (checkOnly && NoDisplay()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    reader::ReaderWindow window(kOwnExecutable);
    // The check modes serve the build's tests: the user's memory of books
    // and zoom is neither read nor written.
    window.setRemembering(!checkOnly && !checkShown);
    if (checkOnly) {
        return check(window);
    }
    if (checkShown) {
        return checkWindow(window);
    }
    window.show();
    return QApplication::exec();
}
