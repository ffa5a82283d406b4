/*
 * Builds the notice as a fixed 351x167 dialog. A single grid cell stacks the message label over a
 * picture box, so the text lies on the background, and LayFrame surrounds that centre with four
 * strips that carry the frame picture. Only a click on the label, which fills the centre, accepts
 * the dialog.
 */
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
    setObjectName(QStringLiteral("NoticeDialog"));
    setWindowTitle(caption);
    setFixedSize(kClientSize);
    auto* centre = new QWidget(this);
    m_background = new PictureBox(PictureBox::Fit::TopLeft, centre);
    m_background->setObjectName(QStringLiteral("Background"));
    m_message = new ClickLabel(centre);
    m_message->setObjectName(QStringLiteral("Message"));
    m_message->setFont(SongTi(13));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Plain text shows any markup in the start message as written.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setText(message);
    auto* stack = new QGridLayout(centre);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_background, 0, 0);
    // Added after the background in the same cell, so the label lies above it.
    stack->addWidget(m_message, 0, 0);
    const FrameStrips strips = LayFrame(this, centre, kSideStrip, kEndStrip);
    strips.left->setObjectName(QStringLiteral("LeftStrip"));
    strips.top->setObjectName(QStringLiteral("TopStrip"));
    strips.right->setObjectName(QStringLiteral("RightStrip"));
    strips.bottom->setObjectName(QStringLiteral("BottomStrip"));
    strips.setPicture(frame);
    m_background->setPicture(TiledImage(
        background, {kClientSize.width() - 2 * kSideStrip, kClientSize.height() - 2 * kEndStrip}));
    connect(m_message, &ClickLabel::clicked, this, &NoticeDialog::closeOnClick);
}

void NoticeDialog::closeOnClick() {
    accept();
}

} // namespace reader
