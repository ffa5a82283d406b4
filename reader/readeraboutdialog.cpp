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
    setObjectName(QStringLiteral("ABST1"));
    setWindowTitle(QString::fromUtf8(kMakerName));
    setFixedSize(kClientSize);
    const QSize inside(kClientSize.width() - 2 * kSideStrip, kClientSize.height() - 2 * kEndStrip);
    auto* centre = new QWidget(this);
    centre->setFixedSize(inside);
    Image5 = new PictureBox(PictureBox::Fit::TopLeft, centre);
    Image5->setObjectName(QStringLiteral("Image5"));
    Image5->setGeometry(QRect(QPoint(), inside));
    Image5->setPicture(TiledImage(background, inside));
    Image6 = new PictureBox(PictureBox::Fit::TopLeft, centre);
    Image6->setObjectName(QStringLiteral("Image6"));
    Image6->setCursor(Qt::PointingHandCursor);
    Image6->setPicture(logo);
    Image6->setGeometry(QRect(QPoint(12, 10), logo.size()));
    connect(Image5, &PictureBox::clicked, this, &ReaderAboutDialog::Image6Click);
    connect(Image6, &PictureBox::clicked, this, &ReaderAboutDialog::Image6Click);

    const int textLeft = 12 + logo.width() + 12;
    const struct {
        const char* name;
        const char* text;
        QRect place;
        bool bold;
        bool wrap;
    } labels[] = {
        {"Label1", kToolName, {textLeft, 14, inside.width() - textLeft - 8, 20}, true, false},
        {"Label2", kAuthorLine, {textLeft, 40, inside.width() - textLeft - 8, 18}, false, false},
        {"Label3", kSlogan, {textLeft, 62, inside.width() - textLeft - 8, 18}, false, false},
        {"Label4", kMotto, {12, 96, inside.width() - 24, 52}, false, true},
    };
    for (const auto& entry : labels) {
        auto* label = new ClickLabel(centre);
        label->setObjectName(QString::fromLatin1(entry.name));
        QFont font = SongTi(entry.bold ? 14 : 13);
        font.setBold(entry.bold);
        label->setFont(font);
        label->setWordWrap(entry.wrap);
        label->setText(QString::fromUtf8(entry.text));
        label->setGeometry(entry.place);
        connect(label, &ClickLabel::clicked, this, &ReaderAboutDialog::Image6Click);
    }
    const FrameStrips strips = LayFrame(this, centre, kSideStrip, kEndStrip);
    strips.left->setObjectName(QStringLiteral("Image1"));
    strips.top->setObjectName(QStringLiteral("Image2"));
    strips.right->setObjectName(QStringLiteral("Image3"));
    strips.bottom->setObjectName(QStringLiteral("Image4"));
    strips.setPicture(frame);
}

void ReaderAboutDialog::Image6Click() {
    accept();
}

} // namespace reader
