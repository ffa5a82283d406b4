#include "reader/noticedialog.h"

#include <QGridLayout>

namespace reader {
namespace {

constexpr QSize kClientSize(351, 167);
constexpr int kSideStrip = 8;
constexpr int kEndStrip = 24;

} // namespace

NoticeDialog::NoticeDialog(const QString& caption, const QString& message, const QImage& frame,
                           const QImage& background, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("ShenMing1"));
    setWindowTitle(caption);
    setFixedSize(kClientSize);
    auto* centre = new QWidget(this);
    Image5 = new PictureBox(PictureBox::Fit::TopLeft, centre);
    Image5->setObjectName(QStringLiteral("Image5"));
    Label1 = new ClickLabel(centre);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(SongTi(13));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setText(message);
    auto* stack = new QGridLayout(centre);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(Image5, 0, 0);
    stack->addWidget(Label1, 0, 0);
    const FrameStrips strips = LayFrame(this, centre, kSideStrip, kEndStrip);
    strips.left->setObjectName(QStringLiteral("Image1"));
    strips.top->setObjectName(QStringLiteral("Image2"));
    strips.right->setObjectName(QStringLiteral("Image3"));
    strips.bottom->setObjectName(QStringLiteral("Image4"));
    strips.setPicture(frame);
    Image5->setPicture(TiledImage(
        background, {kClientSize.width() - 2 * kSideStrip, kClientSize.height() - 2 * kEndStrip}));
    connect(Label1, &ClickLabel::clicked, this, &NoticeDialog::Label1Click);
}

void NoticeDialog::Label1Click() {
    accept();
}

} // namespace reader
