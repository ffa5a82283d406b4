#include "reader/splash.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace reader {

Splash::Splash(const QImage& logo, QWidget* parent)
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
        layout->setContentsMargins(box == this ? 0 : 1, box == this ? 0 : 1, box == this ? 0 : 1,
                                   box == this ? 0 : 1);
    }
    layout()->addWidget(panel);
    panel->layout()->addWidget(inner);
    inner->layout()->addWidget(Image1);
    connect(Image1, &PictureBox::clicked, this, &Splash::Image1Click);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    }
}

void Splash::paintNow() {
    if (isVisible()) {
        repaint();
    }
}

void Splash::Image1Click() {
    close();
}

} // namespace reader
