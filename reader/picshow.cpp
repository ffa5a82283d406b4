/*
 * A frameless splash-style window that shows one picture inside two nested one-pixel panel frames,
 * raised outside and sunken inside, placed at the centre of the primary screen. A left click on
 * the picture closes the window. Because delete-on-close is turned off, closing only hides it and
 * its owner keeps the object. paintNow lets a caller get it drawn without going back to the event
 * loop.
 */
#include "reader/picshow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace reader {

TPiCSee1::TPiCSee1(const QImage& logo, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("PiCSee1"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    auto* inner = new QFrame(panel);
    inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    inner->setLineWidth(1);
    Image1 = new PictureBox(PictureBox::Fit::Centre, inner);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setPicture(logo);
    for (QWidget* box : std::initializer_list<QWidget*>{this, panel, inner}) {
        auto* layout = new QVBoxLayout(box);
        // The window's own layout has no margin, so the raised panel fills it; each frame keeps
        // one pixel so its line stays visible around its child.
        layout->setContentsMargins(box == this ? 0 : 1, box == this ? 0 : 1, box == this ? 0 : 1,
                                   box == this ? 0 : 1);
    }
    layout()->addWidget(panel);
    panel->layout()->addWidget(inner);
    inner->layout()->addWidget(Image1);
    connect(Image1, &PictureBox::clicked, this, &TPiCSee1::Image1Click);
    adjustSize();
    // With no primary screen the window keeps the position Qt gave it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    }
}

// repaint draws at once, where update would wait for the event loop; a hidden window is left
// alone.
void TPiCSee1::paintNow() {
    if (isVisible()) {
        repaint();
    }
}

void TPiCSee1::Image1Click() {
    close();
}

} // namespace reader
