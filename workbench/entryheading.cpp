/*
 * Builds a widget of two stacked, centered, word-wrapping plain-text labels: a larger title over a
 * smaller byline. setHeading cuts each text to kMaxHeadingUnits UTF-16 units plus an ellipsis and
 * hides each empty line. It hides the whole widget when both lines are empty, and the constructor
 * starts it that way.
 */
#include "workbench/entryheading.h"

#include "workbench/appearance.h"

#include <QLabel>
#include <QVBoxLayout>

namespace workbench {
namespace {

constexpr int kTitlePixels = 20;
constexpr int kBylinePixels = 13;

QLabel* MakeLine(QWidget* parent, const char* name) {
    auto* line = new QLabel(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    line->setWordWrap(true);
    return line;
}

// A 250-unit text becomes its first 200 units plus "…". If unit 200 is a high surrogate, only 199
// units are kept, so a surrogate pair is never split.
QString Cut(const QString& text) {
    if (text.size() <= EntryHeading::kMaxHeadingUnits) {
        return text;
    }
    qsizetype end = EntryHeading::kMaxHeadingUnits;
    if (text.at(end - 1).isHighSurrogate()) {
        --end; // no half of a character
    }
    return text.left(end) + QStringLiteral("…");
}

} // namespace

EntryHeading::EntryHeading(QWidget* parent)
    : QWidget(parent), m_title(MakeLine(this, "headingTitle")),
      m_byline(MakeLine(this, "headingByline")) {
    setObjectName(QStringLiteral("entryHeading"));
    setAttribute(Qt::WA_StyledBackground);
    // The face of the texts, a size above the main text's for the title.
    m_title->setFont(SongFont(kTitlePixels));
    m_byline->setFont(SongFont(kBylinePixels));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 12, 8, 12);
    layout->setSpacing(2);
    layout->addWidget(m_title);
    layout->addWidget(m_byline);
    setHeading({}, {});
}

void EntryHeading::setHeading(const QString& title, const QString& byline) {
    m_title->setText(Cut(title));
    m_byline->setText(Cut(byline));
    // Visibility is tested on the uncut text. title() and byline() return the cut text the labels
    // show, not the text passed in.
    m_title->setVisible(!title.isEmpty());
    m_byline->setVisible(!byline.isEmpty());
    setVisible(!title.isEmpty() || !byline.isEmpty());
}

QString EntryHeading::title() const {
    return m_title->text();
}

QString EntryHeading::byline() const {
    return m_byline->text();
}

} // namespace workbench
