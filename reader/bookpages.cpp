/*
 * Builds the HTML pages of a chapter from stored GB18030 lines and turns a stored page into the
 * form the view shows. PageText joins a head line and the lines with "<br>" and CRLF.
 * ChapterPagesOf does this for the main text and, when NotePanelShown allows, for the notes.
 * ViewFormOf splits a page into its head line and body, and takes the four margins out of the
 * head's style block when all are present. It then uses BoundedViewLength to cut the body at a
 * byte, line, nesting or table limit and appends a cut note.
 */
#include "reader/bookpages.h"

#include "storage/textcodec.h"

#include <array>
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
    // The first occurrence of the name is used, even inside a longer name; the declaration ends at
    // the next ';'. Example: "body{ margin-top: 12px; color:red}" returns 12 and leaves "body{
    // color:red}".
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
    // Whatever follows the number up to ';' must be exactly "px", so "12 px" or "12px " gives
    // nothing and leaves style untouched.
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
    // Works on a copy, so that a missing margin leaves style unchanged. Only when all four parse
    // is the stripped copy kept.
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

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// Whether a start tag named `name` opens an element the depth counts.
/// Elements without content never nest; those whose end tag HTML lets one
/// leave out (paragraphs, list items, table rows and cells, …) are closed by
/// the next of their kind, so counting them would cut ordinary pages.
bool opensNesting(std::string_view name) {
    static constexpr std::array<std::string_view, 23> kFlat = {
        "br",  "img",    "hr",    "meta",  "input",  "link",  "area",    "base",
        "col", "wbr",    "p",     "li",    "td",     "th",    "tr",      "dt",
        "dd",  "option", "embed", "param", "source", "track", "colgroup"};
    std::string lower(name);
    for (char& c : lower) {
        // Lowercases ASCII only; GB18030 bytes are at least 0x80 and pass unchanged.
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    for (const std::string_view flat : kFlat) {
        if (lower == flat) {
            return false;
        }
    }
    return true;
}

/// Whether the five letters `name` spell "table" in any case.
bool opensTable(std::string_view name) {
    static constexpr std::string_view kTable = "table";
    if (name.size() != kTable.size()) {
        return false;
    }
    for (std::size_t k = 0; k < kTable.size(); ++k) {
        const char c = name[k];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != kTable[k]) {
            return false;
        }
    }
    return true;
}

/// The end of the last whole GB18030 character of text[from, limit), `from`
/// being a character boundary (single bytes are ASCII; a lead byte 0x81-0xFE
/// starts two bytes, or four when the second is a digit).
std::size_t characterBoundary(std::string_view text, std::size_t from, std::size_t limit) {
    // Steps one character at a time and stops before one that would end past limit. Example: "a"
    // plus a two-byte character, from 0, limit 2: the 'a' ends at 1, and the next character would
    // end at 3, so 1 is returned. A lead byte as the very last byte counts as one byte.
    std::size_t j = from;
    while (j < text.size()) {
        const auto b = static_cast<unsigned char>(text[j]);
        std::size_t width = 1;
        if (b >= 0x81 && b <= 0xFE && j + 1 < text.size()) {
            const auto b2 = static_cast<unsigned char>(text[j + 1]);
            width = (b2 >= 0x30 && b2 <= 0x39) ? 4 : 2;
        }
        if (j + width > limit) {
            break;
        }
        j += width;
    }
    return j;
}

} // namespace

// Counts line ends, open counted elements and open tables while scanning. It returns the length to
// keep and whether it cut: before a unit ending past kMaxViewBytes, after the line end reaching
// kMaxViewLines, or before a tag exceeding kMaxViewDepth or kMaxViewTables.
ViewCut BoundedViewLength(std::string_view lines) {
    std::size_t lineCount = 0;
    int depth = 0;
    int tables = 0; // tables open inside one another
    std::size_t i = 0;
    while (i < lines.size()) {
        // One unit at a time: a line end, a tag, or text up to either.
        const char c = lines[i];
        std::size_t end = 0;
        if (c == '\n') {
            end = i + 1;
        } else if (c == '<') {
            const std::size_t close = lines.find('>', i);
            // A '<' with no '>' after it makes the rest of the text a single tag.
            end = close == std::string_view::npos ? lines.size() : close + 1;
        } else {
            end = std::min(lines.find_first_of("<\n", i), lines.size());
        }
        // A unit is kept only if it ends within the byte limit. A tag or line end is cut before
        // its start, while text is cut at the last whole GB18030 character that fits.
        if (end > kMaxViewBytes) {
            return {c == '<' || c == '\n' ? i : characterBoundary(lines, i, kMaxViewBytes), true};
        }
        if (c == '\n') {
            // The cut follows the line end that reaches the limit, unless that line end is the
            // last byte; the whole text then fits and no cut is reported.
            if (++lineCount == kMaxViewLines && end < lines.size()) {
                return {end, true};
            }
        } else if (c == '<') {
            const std::string_view tag = lines.substr(i + 1, end - i - 1);
            const bool closing = !tag.empty() && tag.front() == '/';
            const std::string_view body = closing ? tag.substr(1) : tag;
            std::size_t nameEnd = 0;
            while (nameEnd < body.size() && (isAsciiLetter(body[nameEnd]) ||
                                             (body[nameEnd] >= '0' && body[nameEnd] <= '9'))) {
                ++nameEnd;
            }
            const std::string_view name = body.substr(0, nameEnd);
            const bool table = opensTable(name);
            if (closing) {
                // Depth and table count are floored at zero, so stray closing tags never make them
                // negative.
                depth = std::max(0, depth - 1);
                if (table) {
                    tables = std::max(0, tables - 1);
                }
            } else if (!name.empty() && isAsciiLetter(name.front())) {
                const bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
                if (!selfClosing && opensNesting(name) &&
                    (++depth > kMaxViewDepth || (table && ++tables > kMaxViewTables))) {
                    return {i, true};
                }
            }
        }
        i = end;
    }
    return {lines.size(), false};
}

std::string PageHeadLine(std::string_view head, std::string_view background) {
    std::string line;
    line.reserve(head.size() + background.size() + kPageTail.size());
    line.append(head).append(background).append(kPageTail);
    return line;
}

std::string PageText(std::string_view headLine, const storage::Lines& lines) {
    // The size is summed first so one reservation covers the text. Head "H" and lines {"a","bc"}
    // give "H\r\na<br>\r\nbc<br>\r\n".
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
    // Hidden notes give PageText("", {}), which is just CRLF, so the note page text is never
    // empty.
    pages.notePage = pages.noteShown ? PageText(PageHeadLine(kNotePageHead, background), note)
                                     : PageText("", {});
    return pages;
}

ViewPage ViewFormOf(std::string_view pageText) {
    // The head is everything before the first CRLF; the rest keeps that CRLF at its start.
    const std::size_t headEnd = pageText.find(kLineEnd);
    std::string head(pageText.substr(0, headEnd));
    const std::string_view rest =
        headEnd == std::string_view::npos ? std::string_view() : pageText.substr(headEnd);
    const std::size_t styleAt = head.find(kStyleOpen);
    const std::size_t styleEnd = head.find(kStyleClose);
    // A page without a style block in this order, or whose head does not end with kBodyEnd, is
    // treated as plain text. The whole page, head included, is bounded and has no margins.
    if (styleAt == std::string::npos || styleEnd == std::string::npos || styleEnd < styleAt ||
        !head.ends_with(kBodyEnd)) {
        const ViewCut cut = BoundedViewLength(pageText);
        ViewPage page{std::string(pageText.substr(0, cut.length)), std::nullopt, cut.cut};
        if (cut.cut) {
            page.html.append(storage::Utf8ToGb18030(kCutNote));
        }
        return page;
    }
    const std::size_t ruleAt = styleAt + kStyleOpen.size();
    std::string rule = head.substr(ruleAt, styleEnd - ruleAt);
    const std::optional<PageMargins> margins = takeMargins(rule);
    // Rewrites the style block without its comment markers and with the margins taken out. The
    // resize removes the closing body and html tags, so the bounded body and the cut note land
    // inside them before kBodyEnd is appended again.
    head.replace(styleAt, styleEnd + kStyleClose.size() - styleAt, "<style>" + rule + "</style>");
    head.resize(head.size() - kBodyEnd.size());

    ViewPage page;
    page.margins = margins;
    const ViewCut cut = BoundedViewLength(rest);
    page.cut = cut.cut;
    page.html.reserve(head.size() + cut.length + kBodyEnd.size() + 64);
    page.html.append(head).append(rest.substr(0, cut.length));
    if (cut.cut) {
        // The note is converted from UTF-8 to GB18030 so that it matches the encoding of the rest
        // of the page.
        page.html.append("<br>").append(storage::Utf8ToGb18030(kCutNote)).append(kBreak);
    }
    page.html.append(kBodyEnd);
    return page;
}

} // namespace reader
