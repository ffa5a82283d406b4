#include "reader/bookpages.h"

#include <charconv>

namespace reader {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBreak = "<br>";
constexpr std::string_view kStyleOpen = "<style><!--";
constexpr std::string_view kStyleClose = "--></style>";
constexpr std::string_view kBodyEnd = "</body> </html>";

/// Takes the declaration "`name`: N px;" out of `style` and returns N.
std::optional<int> takePixels(std::string& style, std::string_view name) {
    const std::size_t at = style.find(name);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t end = style.find(';', at);
    if (end == std::string::npos) {
        return std::nullopt;
    }
    std::size_t digits = at + name.size();
    while (digits < end && (style[digits] == ' ' || style[digits] == ':')) {
        ++digits;
    }
    int value = 0;
    const auto [rest, error] = std::from_chars(style.data() + digits, style.data() + end, value);
    if (error != std::errc() || std::string_view(rest, style.data() + end) != "px") {
        return std::nullopt;
    }
    std::size_t from = at;
    while (from > 0 && style[from - 1] == ' ') {
        --from; // the blank before the declaration goes with it
    }
    style.erase(from, end + 1 - from);
    return value;
}

/// Takes the four margins out of `style`; nothing unless all four are there.
std::optional<PageMargins> takeMargins(std::string& style) {
    std::string rest = style;
    const auto top = takePixels(rest, "margin-top");
    const auto left = takePixels(rest, "margin-left");
    const auto right = takePixels(rest, "margin-right");
    const auto bottom = takePixels(rest, "margin-bottom");
    if (!top || !left || !right || !bottom) {
        return std::nullopt;
    }
    style = std::move(rest);
    return PageMargins{*top, *left, *right, *bottom};
}

} // namespace

std::string PageHeadLine(std::string_view head, std::string_view background) {
    std::string line;
    line.reserve(head.size() + background.size() + kPageTail.size());
    line.append(head).append(background).append(kPageTail);
    return line;
}

std::string PageText(std::string_view headLine, const storage::Lines& lines) {
    std::size_t size = headLine.size() + kLineEnd.size();
    for (const std::string& line : lines) {
        size += line.size() + kBreak.size() + kLineEnd.size();
    }
    std::string text;
    text.reserve(size);
    text.append(headLine).append(kLineEnd);
    for (const std::string& line : lines) {
        text.append(line).append(kBreak).append(kLineEnd);
    }
    return text;
}

ChapterPages ChapterPagesOf(const storage::Lines& main, const storage::Lines& note,
                            std::string_view background) {
    ChapterPages pages;
    pages.mainPage = PageText(PageHeadLine(kMainPageHead, background), main);
    pages.noteShown = NotePanelShown(note);
    pages.notePage = pages.noteShown ? PageText(PageHeadLine(kNotePageHead, background), note)
                                     : PageText("", {});
    return pages;
}

ViewPage ViewFormOf(std::string_view pageText) {
    const std::size_t headEnd = pageText.find(kLineEnd);
    std::string head(pageText.substr(0, headEnd));
    const std::string_view rest =
        headEnd == std::string_view::npos ? std::string_view() : pageText.substr(headEnd);
    const std::size_t styleAt = head.find(kStyleOpen);
    const std::size_t styleEnd = head.find(kStyleClose);
    if (styleAt == std::string::npos || styleEnd == std::string::npos || styleEnd < styleAt ||
        !head.ends_with(kBodyEnd)) {
        return {std::string(pageText), std::nullopt};
    }
    const std::size_t ruleAt = styleAt + kStyleOpen.size();
    std::string rule = head.substr(ruleAt, styleEnd - ruleAt);
    const std::optional<PageMargins> margins = takeMargins(rule);
    head.replace(styleAt, styleEnd + kStyleClose.size() - styleAt, "<style>" + rule + "</style>");
    head.resize(head.size() - kBodyEnd.size());

    ViewPage page;
    page.margins = margins;
    page.html.reserve(head.size() + rest.size() + kBodyEnd.size());
    page.html.append(head).append(rest).append(kBodyEnd);
    return page;
}

} // namespace reader
