/*
 * A fixed-size about box, 331 x 212, whose central area is framed by 8-pixel side strips and
 * 24-pixel top and bottom strips from LayFrame. Inside it are the book's background tiled to the
 * area, the logo at (12, 10) and four texts, three beside the logo and the motto below. A click on
 * the background, the logo or any text accepts the dialog.
 */
#include "reader/readeraboutdialog.h"

namespace reader {
namespace {

constexpr QSize kClientSize(331, 212);
constexpr int kSideStrip = 8;
constexpr int kEndStrip = 24;

} // namespace

ReaderAboutDialog::ReaderAboutDialog(const QImage& frame, const QImage& background,
                                     const QImage& logo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("ReaderAboutDialog"));
    setWindowTitle(QString::fromUtf8(kMakerName));
    setFixedSize(kClientSize);
    // 331 - 2 * 8 = 315 wide and 212 - 2 * 24 = 164 high.
    const QSize inside(kClientSize.width() - 2 * kSideStrip, kClientSize.height() - 2 * kEndStrip);
    auto* centre = new QWidget(this);
    centre->setFixedSize(inside);
    // Created before the logo and the labels, so as their earlier sibling it is drawn beneath
    // them.
    m_background = new PictureBox(PictureBox::Fit::TopLeft, centre);
    m_background->setObjectName(QStringLiteral("Background"));
    m_background->setGeometry(QRect(QPoint(), inside));
    m_background->setPicture(TiledImage(background, inside));
    m_logo = new PictureBox(PictureBox::Fit::TopLeft, centre);
    m_logo->setObjectName(QStringLiteral("Logo"));
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logo->setPicture(logo);
    m_logo->setGeometry(QRect(QPoint(12, 10), logo.size()));
    connect(m_background, &PictureBox::clicked, this, &ReaderAboutDialog::closeOnClick);
    connect(m_logo, &PictureBox::clicked, this, &ReaderAboutDialog::closeOnClick);

    // With the 64-pixel built-in logo the text starts at x = 88 and is 315 - 88 - 8 = 219 pixels
    // wide.
    const int textLeft = 12 + logo.width() + 12;
    const struct {
        const char* name;
        const char* text;
        QRect place;
        bool bold;
        bool wrap;
    } labels[] = {
        {"ToolName", kToolName, {textLeft, 14, inside.width() - textLeft - 8, 20}, true, false},
        {"AuthorLine",
         kAuthorLine,
         {textLeft, 40, inside.width() - textLeft - 8, 18},
         false,
         false},
        {"Slogan", kSlogan, {textLeft, 62, inside.width() - textLeft - 8, 18}, false, false},
        {"Motto", kMotto, {12, 96, inside.width() - 24, 52}, false, true},
    };
    for (const auto& entry : labels) {
        auto* label = new ClickLabel(centre);
        label->setObjectName(QString::fromLatin1(entry.name));
        // Bold lines use a 14-pixel font, the others 13.
        QFont font = SongTi(entry.bold ? 14 : 13);
        font.setBold(entry.bold);
        label->setFont(font);
        label->setWordWrap(entry.wrap);
        label->setText(QString::fromUtf8(entry.text));
        label->setGeometry(entry.place);
        connect(label, &ClickLabel::clicked, this, &ReaderAboutDialog::closeOnClick);
    }
    // The centre is filled first; LayFrame then puts the grid layout on the dialog with the centre
    // in its middle cell.
    const FrameStrips strips = LayFrame(this, centre, kSideStrip, kEndStrip);
    strips.left->setObjectName(QStringLiteral("LeftStrip"));
    strips.top->setObjectName(QStringLiteral("TopStrip"));
    strips.right->setObjectName(QStringLiteral("RightStrip"));
    strips.bottom->setObjectName(QStringLiteral("BottomStrip"));
    strips.setPicture(frame);
}

void ReaderAboutDialog::closeOnClick() {
    accept();
}

} // namespace reader
