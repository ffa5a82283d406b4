// The reader's pages: the generated text of a chapter's two pages, the note
// panel rule, and the form of a page the rich-text view is given.
#include "reader/bookpages.h"
#include "storage/textcodec.h"

#include <gtest/gtest.h>

namespace {

std::string gb(const char* utf8) {
    return storage::Utf8ToGb18030(utf8);
}

const std::string kMainHead =
    "<html><head><title id=\"ridTitle\">Pie Charts</title> <style><!-- body  { font-family: '', "
    "Helvetica; font-size: 12pt; color: #00; margin-top: 30px; margin-left: 60px; margin-right: "
    "60px; margin-bottom: 30px; } --></style> </head> <body id=\"ridBody\" background=\"";
const std::string kNoteHead =
    "<html><head><title id=\"ridTitle\">Pie Charts</title> <style><!-- body  { font-family: '', "
    "Helvetica; font-size: 10pt; color: #00; margin-top: 3px; margin-left: 6px; margin-right: "
    "6px; margin-bottom: 3px; } --></style> </head> <body id=\"ridBody\" background=\"";

TEST(BookPages, PagesOfAChapterAreTheGeneratedText) {
    const storage::Lines main = {gb("床前明月光"), gb("疑是<b>地上</b>霜 & 月")};
    const storage::Lines note = {gb("李白"), ""};
    const reader::ChapterPages pages = reader::ChapterPagesOf(main, note, "lumarch:background");
    EXPECT_EQ(pages.mainPage, kMainHead + "lumarch:background\"></body> </html>\r\n" +
                                  gb("床前明月光") + "<br>\r\n" + gb("疑是<b>地上</b>霜 & 月") +
                                  "<br>\r\n");
    EXPECT_TRUE(pages.noteShown);
    EXPECT_EQ(pages.notePage, kNoteHead + "lumarch:background\"></body> </html>\r\n" + gb("李白") +
                                  "<br>\r\n<br>\r\n");
}

TEST(BookPages, WithoutBackgroundTheAttributeIsEmpty) {
    const reader::ChapterPages pages = reader::ChapterPagesOf({}, {}, "");
    EXPECT_EQ(pages.mainPage, kMainHead + "\"></body> </html>\r\n"); // only the background
}

TEST(BookPages, NotePanelNeedsTwoLines) {
    const struct {
        storage::Lines note;
        bool shown;
    } cases[] = {
        {{}, false},      {{""}, false},           {{gb("一行注释")}, false},
        {{"", ""}, true}, {{"a", "b", "c"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note.size());
        const reader::ChapterPages pages = reader::ChapterPagesOf({"x"}, c.note, "bg");
        EXPECT_EQ(pages.noteShown, c.shown);
        EXPECT_EQ(reader::NotePanelShown(c.note), c.shown);
        if (!c.shown) {
            EXPECT_EQ(pages.notePage, "\r\n"); // an empty head line and no text lines
        } else {
            EXPECT_TRUE(pages.notePage.starts_with(kNoteHead + "bg\""));
        }
    }
}

TEST(BookPages, ViewFormMovesTheTextIntoTheBodyAndTheMarginsOut) {
    const reader::ChapterPages pages =
        reader::ChapterPagesOf({gb("床前<i>明月</i>光"), ""}, {"a", "b"}, "lumarch:background");

    const reader::ViewPage main = reader::ViewFormOf(pages.mainPage);
    EXPECT_EQ(main.html, "<html><head><title id=\"ridTitle\">Pie Charts</title> <style> body  { "
                         "font-family: '', Helvetica; font-size: 12pt; color: #00; } </style> "
                         "</head> <body id=\"ridBody\" background=\"lumarch:background\">\r\n" +
                             gb("床前<i>明月</i>光") + "<br>\r\n<br>\r\n</body> </html>");
    ASSERT_TRUE(main.margins);
    EXPECT_EQ(*main.margins, (reader::PageMargins{30, 60, 60, 30}));

    const reader::ViewPage note = reader::ViewFormOf(pages.notePage);
    EXPECT_EQ(note.html, "<html><head><title id=\"ridTitle\">Pie Charts</title> <style> body  { "
                         "font-family: '', Helvetica; font-size: 10pt; color: #00; } </style> "
                         "</head> <body id=\"ridBody\" background=\"lumarch:background\">\r\n"
                         "a<br>\r\nb<br>\r\n</body> </html>");
    EXPECT_EQ(*note.margins, (reader::PageMargins{3, 6, 6, 3}));
}

TEST(BookPages, ViewFormLeavesOtherTextAlone) {
    for (const std::string& text :
         {std::string("\r\n"), std::string(""), std::string("<p>no head</p>\r\n"),
          std::string("<html><style><!-- x --></style>\r\n")}) {
        const reader::ViewPage view = reader::ViewFormOf(text);
        EXPECT_EQ(view.html, text);
        EXPECT_FALSE(view.margins);
    }
}

} // namespace
