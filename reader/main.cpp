// LumarchBook: the e-book reader. An e-book is a copy of this program with a
// book appended (ebook/bookfile.h); the reader reads its own file.
//
// Started with the single argument --check it shows no window: it reads its
// book as at every start and prints what it found, for the build's tests:
//   book: <caption>
//   chapters: <number>
// or "no book: <reason>" (exit status 3).
#include "reader/main1.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kOwnExecutable = "/proc/self/exe";

int check(const reader::TLumarchBookSE& window) {
    const reader::BookView& view = window.view();
    if (!view.hasBook) {
        std::printf("no book: %s\n", window.book().problem.c_str());
        return 3;
    }
    std::printf("book: %s\nchapters: %lld\n", view.caption.toUtf8().constData(),
                static_cast<long long>(view.chapters.size()));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const bool checkOnly = argc == 2 && std::strcmp(argv[1], "--check") == 0;
    QApplication app(argc, argv);
    reader::TLumarchBookSE window(kOwnExecutable);
    if (checkOnly) {
        return check(window);
    }
    window.show();
    return QApplication::exec();
}
